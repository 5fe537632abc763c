#ifndef ZARVO_DEMO_DEMOWINDOW_H
#define ZARVO_DEMO_DEMOWINDOW_H

#include <zarvo/ShapeBatch.h>
#include <zarvo/Window.h>

#include <allegro5/allegro.h>

#include <array>
#include <cmath>

namespace zarvo {

// The demo's window: the engine's, with the mouse polled into buffer pixels, the background grid,
// and the placement steps that the demo's tests call one by one.
class DemoWindow : public Window {
public:
    ~DemoWindow() override;

    // As Window::done, the grid's lines first: they live in the display's memory.
    int done();

    // Converts a mouse position in display pixels into buffer pixels, clamped to the buffer.
    void pollMouse(ALLEGRO_MOUSE_STATE* mouseState);
    int xMouse() const { return static_cast<int>(_xMouse); }
    int yMouse() const { return static_cast<int>(_yMouse); }
    // Hairlines every `sizeX` and `sizeY` buffer pixels over the whole buffer.
    void drawGrid(int sizeX, int sizeY, ALLEGRO_COLOR color);

    using Window::pollMonitor;
    using Window::setViewAtCenter;
    using Window::setWindow;

private:
    void makeGrid(int sizeX, int sizeY, ALLEGRO_COLOR color);
    void releaseGrid();

    float _xMouse = 0;
    float _yMouse = 0;
    // The grid's lines, made again only when what they are made of changes, and kept in the
    // renderer's memory where it offers vertex buffers: a frame then hands over one call and no
    // vertices.
    ShapeBatch _gridLines;
    ALLEGRO_VERTEX_BUFFER* _gridBuffer = nullptr;
    // The spacing, the colour and the buffer's size they were made for (not a number, which
    // equals nothing, before they are made).
    using GridMade = std::array<float, 8>;
    GridMade _gridMadeFor{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
};

} // namespace zarvo

#endif
