#include <zarvo/Window.h>

#include "EngineLog.h"
#include "Platform.h"
#include <zarvo/Data.h>
#include <zarvo/Scale.h>
#include <zarvo/ShapeBatch.h>

#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <vector>

namespace zarvo {

namespace {

struct StartUpStep {
    bool (*start)();
    const char* failure;
    bool audio; // left out for a game that plays no sound
};

const StartUpStep START_UP_STEPS[] = {
    {[] { return al_init(); }, "failed to initialize allegro!\n", false},
    {al_install_audio, "- Unable to install Audio ! \n", true},
    {al_install_keyboard, "- Unable to install Keyboard ! \n", false},
    {al_install_mouse, "- Unable to install Mouse ! \n", false},
    {al_install_joystick, "- Unable to install Joystick ! \n", false},
    {al_init_primitives_addon, "- Unable to init Primitives Addon ! \n", false},
    {al_init_image_addon, "- Unable to init Image Addon ! \n", false},
    {al_init_font_addon, "- Unable to init Font Addon ! \n", false},
    {al_init_ttf_addon, "- Unable to init TTF Addon ! \n", false},
    {al_init_acodec_addon, "- Unable to init ACODEC Addon ! \n", true},
    {[] { return al_reserve_samples(32); }, "- Unable to reserve samples", true},
};

const char* const FONT_NAME = "Vedra.ttf";

} // namespace

// The grid's lines, made again only when what they are made of changes, and kept in the
// renderer's memory where it offers vertex buffers: a frame then hands over one call and no
// vertices.
struct Window::GridLines {
    ShapeBatch lines;
    ALLEGRO_VERTEX_BUFFER* buffer = nullptr;
    // The spacing, the colour and the buffer's size they were made for (not a number, which
    // equals nothing, before they are made).
    using Made = std::array<float, 8>;
    Made madeFor{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};

    ~GridLines() { release(); }
    void release() {
        if (buffer)
            al_destroy_vertex_buffer(buffer);
        buffer = nullptr;
        madeFor.fill(NAN);
    }
};

Window::Window() : _gridLines(std::make_unique<GridLines>()) {}

Window::~Window() = default;

// The engine's failure line, kept as the reason init gives a game: without the line's dash, its
// closing " !" and its spaces and line break.
int Window::fail(const std::string& line) {
    _failure = line.substr(line.rfind("- ", 0) == 0 ? 2 : 0);
    while (!_failure.empty() &&
           (_failure.back() == ' ' || _failure.back() == '\n' || _failure.back() == '!'))
        _failure.pop_back();
    return engineFailure(1, line);
}

int Window::init(const char* name, int screenW, int screenH, int scaleWin, int scaleFull,
                 bool fullScreen) {
    _failure.clear();
    // Every factor is found by dividing by the buffer's sides.
    if (screenW < 1 || screenH < 1)
        return fail("- Unable to make a back buffer of " + std::to_string(screenW) + "x" +
                    std::to_string(screenH) + " pixels ! \n");
    _name = name;
    _screenW = screenW;
    _screenH = screenH;
    _scaleWin = scaleWin;
    _scaleFull = scaleFull;
    _isMaxScale = false;
    _isFullScreen = fullScreen;
    _currentMonitor = 0;

    // Without a display the library fails on a step that does not say why: say it. The display
    // is asked about only then, since a passing connection can make an idle X server reset.
    for (const StartUpStep& step : START_UP_STEPS)
        if ((_audio || !step.audio) && !step.start())
            return fail(platform::displayAvailable() ? step.failure
                                                     : "- Unable to open the display ! \n");
    platform::keepJoystickLibrariesLoaded();

    // A factor beyond the monitor's maximum asks for a window the window system refuses (the
    // process ends on its error): the window is created and shown at most at monitor 0's
    // maximum, as a scale change would limit it. The stored factors stay as configured, so that
    // the other mode still shows its own factor on a larger monitor.
    pollMonitor(_currentMonitor);
    const int windowedScale = scaleFor(-1, _scaleWin, getMaxScale(), false);
    const int fullScreenScale = scaleFor(-1, _scaleFull, getMaxScale(), true);

    // ALLEGRO_VSYNC: 1 waits for the vertical sync, 2 never waits.
    al_set_new_display_option(ALLEGRO_VSYNC, _vsync ? 1 : 2, ALLEGRO_SUGGEST);
    al_set_new_display_flags(platform::displayBackendFlags());
    if (_gameWindow)
        al_set_new_window_title(_title.c_str());
    _windowDisplay = al_create_display(_screenW * windowedScale, _screenH * windowedScale);
    if (!_windowDisplay)
        return fail("- Unable to create the display ! \n");
    _windowBuffer = al_create_bitmap(_screenW, _screenH);
    if (!_windowBuffer)
        return fail("- Unable to create the back buffer ! \n");
    setWindow(_windowDisplay, _currentMonitor, _isFullScreen,
              _isFullScreen ? fullScreenScale : windowedScale);
    // A game's font is in its data folder, the demo's in data/ where it was started.
    const std::string fontFile =
        _gameWindow ? gameDataFile(FONT_NAME) : std::string("data/") + FONT_NAME;
    _font = al_load_font(fontFile.c_str(), 8, _pixelFont ? ALLEGRO_TTF_MONOCHROME : 0);
    if (!_font)
        return fail("- Unable to load the font " + fontFile + " ! \n");
    return engineLog(0, "- init Window OK !\n");
}

int Window::done() {
    _gridLines->release();
    if (_font)
        al_destroy_font(_font);
    if (_windowBuffer)
        al_destroy_bitmap(_windowBuffer);
    if (_windowDisplay) {
        platform::keepLastPicture(_windowDisplay);
        al_destroy_display(_windowDisplay);
    }
    return engineLog(0, "- done Window OK \n");
}

void Window::beginRender() {
    al_set_target_bitmap(_windowBuffer);
    al_get_window_position(_windowDisplay, &_x, &_y);
}

void Window::endRender() {
    al_set_target_backbuffer(_windowDisplay);
    // The copy replaces the pixels it covers: over black, the default blender gave the buffer's
    // colours whatever their alpha, and that is what a plain copy writes, without reading the
    // display. In a window of the picture's size it covers everything, so nothing needs clearing;
    // in fullscreen the display is cleared to black for the borders. It is also cleared on the
    // first frame after its size changed: a new back buffer drawn over without a clear made the
    // renderer keep about 10 MB more for good.
    const int displayW = al_get_display_width(_windowDisplay);
    const int displayH = al_get_display_height(_windowDisplay);
    if (_isFullScreen || displayW != _presentedW || displayH != _presentedH)
        al_clear_to_color(al_map_rgb(0, 0, 0));
    _presentedW = displayW;
    _presentedH = displayH;
    ALLEGRO_STATE blending;
    al_store_state(&blending, ALLEGRO_STATE_BLENDER);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    if (_isFullScreen)
        al_draw_scaled_bitmap(_windowBuffer, 0, 0, _screenW, _screenH, _viewX, _viewY, _viewW,
                              _viewH, 0);
    else
        al_draw_scaled_bitmap(_windowBuffer, 0, 0, _screenW, _screenH, 0, 0, _screenW * _scaleWin,
                              _screenH * _scaleWin, 0);
    al_restore_state(&blending);
    al_flip_display();
}

void Window::toggleFullScreen(int scale) {
    _isFullScreen = !_isFullScreen;
    setScale(scale);
}

void Window::switchMonitor(int scale) {
    _currentMonitor += 1;
    if (_currentMonitor >= al_get_num_video_adapters())
        _currentMonitor = 0;
    setMonitor(_currentMonitor, scale);
}

// The scale argument is accepted and has no effect: a move to another monitor always takes the
// active mode's stored factor, so that a factor that was the largest on the monitor left stays the
// largest on the new one, and a smaller one stays where it fits.
void Window::setMonitor(int monitor, int /*scale*/) {
    _isMaxScale = storedScale() == scaleFor(0, storedScale(), getMaxScale(), _isFullScreen);
    _currentMonitor = monitor;
    pollMonitor(monitor);
    setWindow(_windowDisplay, _currentMonitor, _isFullScreen,
              scaleFor(_isMaxScale ? 0 : -1, storedScale(), getMaxScale(), _isFullScreen));
}

// The request is resolved on the monitor stored, and applied on the one the window is on now: they
// differ after the user has dragged the window to another monitor.
void Window::setScale(int scale) {
    pollMonitor(_currentMonitor);
    const int resolved = scaleFor(scale, storedScale(), getMaxScale(), _isFullScreen);
    setWindow(_windowDisplay, currentMonitor(_windowDisplay), _isFullScreen, resolved);
}

// A factor of 1 or more is applied as it is, beyond the monitor's largest too: the operations that
// take a user's request limit it first, and the window's size is exactly the factor asked for.
// `display` is the window's own display, the only one its callers pass: every step works on it.
void Window::setWindow(ALLEGRO_DISPLAY* display, int adapter, bool isFullScreen, int scale) {
    _isFullScreen = isFullScreen;
    _currentMonitor = adapter;
    al_set_display_flag(display, ALLEGRO_FRAMELESS, isFullScreen);
    pollMonitor(adapter);
    const int shown =
        scale > 0 ? scale : scaleFor(scale, storedScale(), getMaxScale(), isFullScreen);
    (isFullScreen ? _scaleFull : _scaleWin) = shown;
    setViewAtCenter(shown);
    if (isFullScreen) {
        platform::placeWindow(display, _currentMonitorX, _currentMonitorY, false);
        al_resize_display(display, _currentMonitorW, _currentMonitorH);
        platform::keepInFront(display);
    } else {
        if (_gameWindow)
            platform::stopKeepingInFront(display);
        platform::placeWindow(display, _currentMonitorX + _viewX, _currentMonitorY + _viewY, true);
        al_resize_display(display, _screenW * shown, _screenH * shown);
    }
}

void Window::setViewAtCenter(int scale) {
    _viewW = _screenW * scale;
    _viewH = _screenH * scale;
    _viewX = (_currentMonitorW - _viewW) / 2;
    _viewY = (_currentMonitorH - _viewH) / 2;
}

int Window::storedScale() const {
    return _isFullScreen ? _scaleFull : _scaleWin;
}

int Window::getMaxScale() {
    return fitsOn(_currentMonitorW, _currentMonitorH, _screenW, _screenH);
}

void Window::pollMonitor(int adapter) {
    ALLEGRO_MONITOR_INFO info{};
    platform::monitorInfo(adapter, &info);
    _currentMonitorX = info.x1;
    _currentMonitorY = info.y1;
    _currentMonitorW = info.x2 - info.x1;
    _currentMonitorH = info.y2 - info.y1;
}

int Window::currentMonitor(ALLEGRO_DISPLAY* display) {
    for (int i = 0; i < al_get_num_video_adapters(); ++i) {
        ALLEGRO_MONITOR_INFO info;
        platform::monitorInfo(i, &info);
        int xWin = 0, yWin = 0;
        al_get_window_position(display, &xWin, &yWin);
        if (info.x1 <= xWin && xWin < info.x2 && info.y1 <= yWin && yWin < info.y2) {
            _currentMonitor = i;
            return i;
        }
    }
    return 0;
}

void Window::pollMouse(ALLEGRO_MOUSE_STATE* mouseState) {
    toBuffer(mouseState->x, mouseState->y, _xMouse, _yMouse);
}

void Window::toBuffer(int displayX, int displayY, float& x, float& y) const {
    if (_isFullScreen) {
        x = (displayX - _viewX) / _scaleFull;
        y = (displayY - _viewY) / _scaleFull;
    } else {
        x = displayX / _scaleWin;
        y = displayY / _scaleWin;
    }
    x = std::clamp(x, 0.0f, static_cast<float>(_screenW - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(_screenH - 1));
}

void Window::setMousePos(int x, int y) {
    al_set_mouse_xy(_windowDisplay, x, y);
}

void Window::drawGrid(int sizeX, int sizeY, ALLEGRO_COLOR color) {
    if (sizeX <= 0 || sizeY <= 0)
        return;
    GridLines& grid = *_gridLines;
    const GridLines::Made wanted{static_cast<float>(sizeX),
                                 static_cast<float>(sizeY),
                                 color.r,
                                 color.g,
                                 color.b,
                                 color.a,
                                 static_cast<float>(_screenW),
                                 static_cast<float>(_screenH)};
    if (wanted != grid.madeFor)
        makeGrid(sizeX, sizeY, color);
    grid.madeFor = wanted;
    const std::vector<ALLEGRO_VERTEX>& lines = grid.lines.vertices();
    const int count = static_cast<int>(lines.size());
    if (grid.buffer)
        al_draw_vertex_buffer(grid.buffer, nullptr, 0, count, ALLEGRO_PRIM_LINE_LIST);
    else
        al_draw_prim(lines.data(), nullptr, nullptr, 0, count, ALLEGRO_PRIM_LINE_LIST);
}

void Window::makeGrid(int sizeX, int sizeY, ALLEGRO_COLOR color) {
    // One line list for the whole grid: the same hairlines in the same order as one
    // al_draw_line each, for a fraction of the cost.
    GridLines& grid = *_gridLines;
    grid.release();
    grid.lines = ShapeBatch();
    for (int i = 0; i < _screenW / sizeX; ++i) {
        const float x = i * sizeX + 0.5f;
        grid.lines.line(x, 0.5f, x, _screenH + 0.5f, color, 0);
    }
    for (int i = 0; i <= _screenH / sizeY; ++i) {
        const float y = i * sizeY + 0.5f;
        grid.lines.line(0.5f, y, _screenW + 0.5f, y, color, 0);
    }
    const std::vector<ALLEGRO_VERTEX>& lines = grid.lines.vertices();
    grid.buffer = al_create_vertex_buffer(nullptr, lines.data(), static_cast<int>(lines.size()),
                                          ALLEGRO_PRIM_BUFFER_STATIC);
}

void Window::showVideoAdapters() {
    for (int i = 0; i < al_get_num_video_adapters(); ++i) {
        ALLEGRO_MONITOR_INFO info;
        platform::monitorInfo(i, &info);
        std::cout << "- Adapter : " << i << "\n"
                  << "- pos X   : " << info.x1 << "\n"
                  << "- pos Y   : " << info.y1 << "\n"
                  << "- size W  : " << info.x2 - info.x1 << "\n"
                  << "- size H  : " << info.y2 - info.y1 << "\n";
    }
}

} // namespace zarvo
