#include <zarvo/Window.h>

#include "EngineLog.h"
#include "FileContent.h"
#include "Parts.h"
#include "Platform.h"
#include "Scale.h"
#include <zarvo/Data.h>

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace zarvo {

Parts& parts() {
    static Parts table;
    return table;
}

const char* whyNoImageFiles() {
    if (!parts().initImageAddon)
        return "the game's build does not name the images part (ZarvoEngine::images)";
    if (!al_is_system_installed())
        return "images are read once the game's window is open (in init)";
    return nullptr;
}

namespace {

// Which start-ups take a step.
enum class Takes { EVERY_START, AUDIO, GAME };

struct StartUpStep {
    bool (*start)();
    const char* failure;
    Takes takes;
    // Where it fails, a game goes on silent, its failure the reason (the demo ends).
    bool gameGoesOnSilent = false;
};

// Allegro's "three finger exit" (Ctrl+Alt+End or Ctrl+Alt+Delete sends the process SIGTERM) would
// end a game without its done, and lose a recording under way. Read when the keyboard starts.
bool noThreeFingerExit() {
    al_set_config_value(al_get_system_config(), "keyboard", "enable_three_finger_exit", "false");
    return true;
}

// A part's step: taken in a game that links the part, passed over in one that does not.
template <bool (*Parts::*step)()> bool partStep() {
    return !(parts().*step) || (parts().*step)();
}

const StartUpStep START_UP_STEPS[] = {
    {[] { return al_init(); }, "failed to initialize allegro!\n", Takes::EVERY_START},
    {partStep<&Parts::installAudio>, "- Unable to install Audio ! \n", Takes::AUDIO, true},
    {noThreeFingerExit, "", Takes::GAME},
    {al_install_keyboard, "- Unable to install Keyboard ! \n", Takes::EVERY_START},
    {al_install_mouse, "- Unable to install Mouse ! \n", Takes::EVERY_START},
    {al_install_joystick, "- Unable to install Joystick ! \n", Takes::EVERY_START},
    {al_init_primitives_addon, "- Unable to init Primitives Addon ! \n", Takes::EVERY_START},
    {partStep<&Parts::initImageAddon>, "- Unable to init Image Addon ! \n", Takes::EVERY_START},
    {al_init_font_addon, "- Unable to init Font Addon ! \n", Takes::EVERY_START},
    {partStep<&Parts::initTtfAddon>, "- Unable to init TTF Addon ! \n", Takes::EVERY_START},
    {partStep<&Parts::initAcodecAddon>, "- Unable to init ACODEC Addon ! \n", Takes::AUDIO, true},
    {partStep<&Parts::reserveSamples>, "- Unable to reserve samples", Takes::AUDIO, true},
};

const char* const FONT_NAME = "Vedra.ttf";
// Far above any font's size; the library reads what it needs of the file as it draws.
const std::size_t FONT_FILE_LIMIT = 64 << 20;

// Why `file` cannot be the window's font, found before the library opens it (which would wait
// for ever on a FIFO); empty for a regular file of a font's size.
std::string fontFileFault(const std::string& file) {
    std::string why;
    const int descriptor = openRegularFile(file, FONT_FILE_LIMIT, why);
    if (descriptor >= 0)
        close(descriptor);
    return why;
}

} // namespace

Window::Window() = default;

Window::~Window() = default;

namespace {

// An engine's failure line as a reason a game can print: without the line's dash, its closing
// " !" and its spaces and line break.
std::string reasonOf(const std::string& line) {
    std::string reason = line.substr(line.rfind("- ", 0) == 0 ? 2 : 0);
    while (!reason.empty() &&
           (reason.back() == ' ' || reason.back() == '\n' || reason.back() == '!'))
        reason.pop_back();
    return reason;
}

} // namespace

int Window::fail(const std::string& line) {
    _failure = reasonOf(line);
    return engineFailure(1, line);
}

int Window::init(const char* name, int screenW, int screenH, int scaleWin, int scaleFull,
                 bool fullScreen) {
    _failure.clear();
    // A second display would leave the first one open with nothing to close it.
    if (_windowDisplay)
        return fail("- Unable to make a second window: this one is open ! \n");
    _closed = false;
    // Every factor is found by dividing by the buffer's sides.
    if (screenW < 1 || screenH < 1)
        return fail("- Unable to make a back buffer of " + std::to_string(screenW) + "x" +
                    std::to_string(screenH) + " pixels ! \n");
    _name = name ? name : "";
    _screenW = screenW;
    _screenH = screenH;
    _scaleWin = scaleWin;
    _scaleFull = scaleFull;
    _isMaxScale = false;
    _isFullScreen = fullScreen;
    _currentMonitor = 0;

    // Without a display the library fails on a step that does not say why: say it. The display
    // is asked about only then, since a passing connection can make an idle X server reset.
    std::string soundOff = _audio ? "" : "the game turned its audio off";
    const auto taken = [&](Takes takes) {
        return takes == Takes::EVERY_START || (takes == Takes::AUDIO && soundOff.empty()) ||
               (takes == Takes::GAME && _gameWindow);
    };
    for (const StartUpStep& step : START_UP_STEPS) {
        if (!taken(step.takes) || step.start())
            continue;
        if (step.gameGoesOnSilent && _gameWindow) {
            soundOff = reasonOf(step.failure);
            engineLog(0, "- " + soundOff + ": the game goes on silent ! \n");
            continue;
        }
        return fail(platform::displayAvailable() ? step.failure
                                                 : "- Unable to open the display ! \n");
    }
    if (parts().soundStarted)
        parts().soundStarted(soundOff);
    platform::keepJoystickLibrariesLoaded();

    // A factor beyond the monitor's maximum asks for a window the window system refuses (the
    // process ends on its error): the window is created and shown at most at monitor 0's
    // maximum, as a scale change would limit it. The stored factors stay as configured, so that
    // the other mode still shows its own factor on a larger monitor.
    pollMonitor(_currentMonitor);
    const int windowedScale = scaleFor(-1, _scaleWin, monitorFits(), false);
    const int fullScreenScale = scaleFor(-1, _scaleFull, monitorFits(), true);

    // ALLEGRO_VSYNC: 1 waits for the vertical sync, 2 never waits.
    al_set_new_display_option(ALLEGRO_VSYNC, _vsync ? 1 : 2, ALLEGRO_SUGGEST);
    al_set_new_display_flags(platform::displayBackendFlags());
    if (_gameWindow)
        al_set_new_window_title(_title.c_str());
    _windowDisplay = al_create_display(_screenW * windowedScale, _screenH * windowedScale);
    if (!_windowDisplay)
        return fail("- Unable to create the display ! \n");
    // A driver may not give the vertical sync asked for (Mesa's software renderer does not): then
    // the frames are paced by the timer, not left to run as fast as they can.
    if (_vsync && al_get_display_option(_windowDisplay, ALLEGRO_VSYNC) != 1)
        _vsync = false;
    _windowBuffer = al_create_bitmap(_screenW, _screenH);
    if (!_windowBuffer)
        return fail("- Unable to create the back buffer ! \n");
    setWindow(_windowDisplay, _currentMonitor, _isFullScreen,
              _isFullScreen ? fullScreenScale : windowedScale);
    // With the ttf part, a game's font is in its data folder, the demo's in data/ where it was
    // started; without it, the font is Allegro's built-in one.
    if (parts().loadFont && !_builtInFont) {
        const std::string fontFile =
            _gameWindow ? gameDataFile(FONT_NAME) : std::string("data/") + FONT_NAME;
        std::string fault = fontFileFault(fontFile);
        if (fault.empty()) {
            _font = parts().loadFont(fontFile.c_str(), 8, _pixelFont);
            if (!_font)
                fault = "it is not a font the library reads";
        }
        // The demo's line names the file only; a game's says what is wrong with it too.
        if (!_font)
            return fail("- Unable to load the font " + fontFile +
                        (_gameWindow ? ": " + fault : std::string()) + " ! \n");
    } else {
        _font = al_create_builtin_font();
        if (!_font)
            return fail("- Unable to create the built-in font ! \n");
    }
    return engineLog(0, "- init Window OK !\n");
}

bool Window::ready(const char* call) const {
    if (_windowDisplay)
        return true;
    _failure = std::string("No window for ") + call +
               (_closed ? ": done has closed it" : ": init has not made one");
    return false;
}

int Window::done() {
    if (!ready("done"))
        return 1;
    if (_font)
        al_destroy_font(_font);
    if (_windowBuffer)
        al_destroy_bitmap(_windowBuffer);
    platform::keepLastPicture(_windowDisplay);
    platform::forgetWindow(_windowDisplay);
    al_destroy_display(_windowDisplay);
    _font = nullptr;
    _windowBuffer = nullptr;
    _windowDisplay = nullptr;
    _closed = true;
    // A display opened again has presented nothing yet.
    _presentedW = _presentedH = 0;
    return engineLog(0, "- done Window OK \n");
}

void Window::beginRender() {
    if (!ready("beginRender"))
        return;
    platform::followFrame(_windowDisplay);
    al_set_target_bitmap(_windowBuffer);
    al_get_window_position(_windowDisplay, &_x, &_y);
}

void Window::endRender() {
    if (!ready("endRender"))
        return;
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
    if (!ready("toggleFullScreen"))
        return;
    _isFullScreen = !_isFullScreen;
    setScale(scale);
}

void Window::switchMonitor(int scale) {
    if (!ready("switchMonitor"))
        return;
    _currentMonitor += 1;
    if (_currentMonitor >= al_get_num_video_adapters())
        _currentMonitor = 0;
    setMonitor(_currentMonitor, scale);
}

// The scale argument is accepted and has no effect: a move to another monitor always takes the
// active mode's stored factor, so that a factor that was the largest on the monitor left stays the
// largest on the new one, and a smaller one stays where it fits.
void Window::setMonitor(int monitor, int /*scale*/) {
    if (!ready("setMonitor"))
        return;
    _isMaxScale = storedScale() == scaleFor(0, storedScale(), getMaxScale(), _isFullScreen);
    _currentMonitor = monitor;
    pollMonitor(monitor);
    setWindow(_windowDisplay, _currentMonitor, _isFullScreen,
              scaleFor(_isMaxScale ? 0 : -1, storedScale(), getMaxScale(), _isFullScreen));
}

// The request is resolved on the monitor stored, and applied on the one the window is on now: they
// differ after the user has dragged the window to another monitor.
void Window::setScale(int scale) {
    if (!ready("setScale"))
        return;
    pollMonitor(_currentMonitor);
    const int resolved = scaleFor(scale, storedScale(), getMaxScale(), _isFullScreen);
    setWindow(_windowDisplay, currentMonitor(_windowDisplay), _isFullScreen, resolved);
}

// A factor of 1 or more is applied as it is, beyond the monitor's largest too: the operations that
// take a user's request limit it first, and the window's size is exactly the factor asked for.
// `display` is the window's own display, the only one its callers pass: every step works on it.
void Window::setWindow(ALLEGRO_DISPLAY* display, int adapter, bool isFullScreen, int scale) {
    if (!ready("setWindow"))
        return;
    _isFullScreen = isFullScreen;
    _currentMonitor = adapter;
    pollMonitor(adapter);
    const int shown =
        scale > 0 ? scale : scaleFor(scale, storedScale(), getMaxScale(), isFullScreen);
    (isFullScreen ? _scaleFull : _scaleWin) = shown;
    setViewAtCenter(shown);
    const int x = _currentMonitorX + (isFullScreen ? 0 : _viewX);
    const int y = _currentMonitorY + (isFullScreen ? 0 : _viewY);
    const int width = isFullScreen ? _currentMonitorW : _screenW * shown;
    const int height = isFullScreen ? _currentMonitorH : _screenH * shown;
    if (_gameWindow) {
        // A game's frames go on while the window manager changes the frame. Allegro's resize
        // waits for the window's next configure event, and tries again a third of a second later
        // unless that event has the new size: the window is resized before the frame changes and
        // the window moves, whose events would come first.
        if (!isFullScreen)
            platform::stopKeepingInFront(display);
        al_resize_display(display, width, height);
        al_set_display_flag(display, ALLEGRO_FRAMELESS, isFullScreen);
        platform::placeWindow(display, x, y, !isFullScreen, /*waitForFrame=*/false);
    } else {
        al_set_display_flag(display, ALLEGRO_FRAMELESS, isFullScreen);
        platform::placeWindow(display, x, y, !isFullScreen, /*waitForFrame=*/true);
        al_resize_display(display, width, height);
    }
    if (isFullScreen)
        platform::keepInFront(display);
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
    return ready("getMaxScale") ? monitorFits() : 1;
}

int Window::monitorFits() const {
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

void Window::toBuffer(int displayX, int displayY, float& x, float& y) const {
    if (!ready("toBuffer"))
        return;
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
    if (!ready("setMousePos"))
        return;
    al_set_mouse_xy(_windowDisplay, x, y);
}

void Window::showVideoAdapters() {
    for (int i = 0; i < al_get_num_video_adapters(); ++i) {
        ALLEGRO_MONITOR_INFO info;
        platform::monitorInfo(i, &info);
        std::printf(
            "- Adapter : %d\n- pos X   : %d\n- pos Y   : %d\n- size W  : %d\n- size H  : %d\n", i,
            info.x1, info.y1, info.x2 - info.x1, info.y2 - info.y1);
    }
}

} // namespace zarvo
