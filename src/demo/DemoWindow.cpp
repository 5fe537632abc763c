/*
 * Draws a grid of hairlines over the window and keeps its geometry between frames. drawGrid
 * compares the cell size, color and screen size with those of the last grid and calls makeGrid
 * only when one of them differs. The vertex buffer is released before the window closes.
 */
#include "DemoWindow.h"

#include <allegro5/allegro_primitives.h>

#include <vector>

namespace zarvo {

DemoWindow::~DemoWindow() {
    releaseGrid();
}

int DemoWindow::done() {
    releaseGrid();
    return Window::done();
}

void DemoWindow::pollMouse(ALLEGRO_MOUSE_STATE* mouseState) {
    toBuffer(mouseState->x, mouseState->y, _xMouse, _yMouse);
}

void DemoWindow::drawGrid(int sizeX, int sizeY, ALLEGRO_COLOR color) {
    // The size check also keeps makeGrid from dividing by zero.
    if (!ready("drawGrid") || sizeX <= 0 || sizeY <= 0)
        return;
    const GridMade wanted{static_cast<float>(sizeX),
                          static_cast<float>(sizeY),
                          color.r,
                          color.g,
                          color.b,
                          color.a,
                          static_cast<float>(screenW()),
                          static_cast<float>(screenH())};
    if (wanted != _gridMadeFor)
        makeGrid(sizeX, sizeY, color);
    // Set after makeGrid, because releaseGrid inside it wipes the key.
    _gridMadeFor = wanted;
    const std::vector<ALLEGRO_VERTEX>& lines = _gridLines.vertices();
    const int count = static_cast<int>(lines.size());
    // If the buffer could not be created, the same vertices are drawn from memory.
    if (_gridBuffer)
        al_draw_vertex_buffer(_gridBuffer, nullptr, 0, count, ALLEGRO_PRIM_LINE_LIST);
    else
        al_draw_prim(lines.data(), nullptr, nullptr, 0, count, ALLEGRO_PRIM_LINE_LIST);
}

void DemoWindow::makeGrid(int sizeX, int sizeY, ALLEGRO_COLOR color) {
    // One line list for the whole grid: the same hairlines in the same order as one
    // al_draw_line each, for a fraction of the cost.
    releaseGrid();
    _gridLines = ShapeBatch();
    for (int i = 0; i < screenW() / sizeX; ++i) {
        // The half pixel puts the line on pixel centers: cells 16 wide give 0.5, 16.5, 32.5.
        const float x = i * sizeX + 0.5f;
        _gridLines.line(x, 0.5f, x, screenH() + 0.5f, color, 0);
    }
    for (int i = 0; i <= screenH() / sizeY; ++i) {
        const float y = i * sizeY + 0.5f;
        _gridLines.line(0.5f, y, screenW() + 0.5f, y, color, 0);
    }
    const std::vector<ALLEGRO_VERTEX>& lines = _gridLines.vertices();
    _gridBuffer = al_create_vertex_buffer(nullptr, lines.data(), static_cast<int>(lines.size()),
                                          ALLEGRO_PRIM_BUFFER_STATIC);
}

void DemoWindow::releaseGrid() {
    if (_gridBuffer)
        al_destroy_vertex_buffer(_gridBuffer);
    _gridBuffer = nullptr;
    // NaN is unequal even to itself, so the next drawGrid is bound to rebuild.
    _gridMadeFor.fill(NAN);
}

} // namespace zarvo
