#ifndef ZARVO_WINDOW_H
#define ZARVO_WINDOW_H

#include <allegro5/allegro.h>

#include <memory>
#include <string>

struct ALLEGRO_FONT;

namespace zarvo {

// The display and the low-resolution back buffer every frame is drawn into. The buffer is shown
// enlarged by a whole-number factor: in a framed window centred on its monitor, or in a
// frameless window covering the monitor with the picture centred on black. Each mode keeps its
// own factor. A factor argument of 0 means the mode's largest; -1 the mode's stored factor (the
// rule is scaleFor, in src/Scale.h).
//
// Its calls work on the window from the init that made it until done closes it. Without one
// (before init, after an init that failed, after done) a call that acts on the window does
// nothing, or gives 1 where it gives a number (done, getMaxScale), and failure() says why;
// nothing is printed, since such a call may come every frame. font(), display() and buffer() are
// then null.
class Window {
public:
    Window();
    virtual ~Window();

    // Starts the library with all its subsystems, creates the display, the buffer and the font,
    // and places the window on monitor 0. 0 on success, 1 after printing what failed.
    // A buffer side below 1 is refused before anything starts, and so is a second window while
    // this one is open (done it first). A null name is an empty one.
    int init(const char* name, int screenW, int screenH, int scaleWin, int scaleFull,
             bool fullScreen);
    // Why the last init failed, or the last call that found no window, as a line a game can
    // print, also with the engine's lines off ("Unable to create the display", "No window for
    // setScale: done has closed it"); empty after an init that succeeded.
    const std::string& failure() const { return _failure; }
    // Whether the window is there for `call`; if not, failure() says so, naming `call`.
    bool ready(const char* call) const;
    // Closes the window; init may open it again.
    int done();
    // Before init: whether init starts the audio system, its codecs and 32 samples in a game
    // that links the audio part (it does unless told otherwise). Where they cannot start (no
    // sound output), a game's window starts silent (soundOffReason() in <zarvo/Sound.h> says
    // why), the demo's not at all.
    void setAudio(bool audio) { _audio = audio; }
    // Before init: the window as a game has it (ZarvoGame::startWindow does this): titled
    // `title`, kept in front of the other windows only while it is fullscreen, and without
    // Allegro's "three finger exit" (Ctrl+Alt+End ending the process at once, without the game's
    // done). Otherwise the window has the library's default title (the program's name) and, once
    // it has been fullscreen, stays in front of the others.
    void setGameWindow(const std::string& title) {
        _gameWindow = true;
        _title = title;
    }
    // Before init: whether each frame shown waits for the display's vertical sync (off unless
    // asked for). After init, vsync() says whether the display gave it: where the driver does
    // not, a game's frames wait for the frame timer instead.
    void setVsync(bool vsync) { _vsync = vsync; }
    // Before init: a font() drawn without anti-aliasing, so that text enlarged by the window's
    // factor has no grey fringes (off unless asked for). With the ttf part: without it, font() is
    // Allegro's built-in pixel font.
    void setPixelFont(bool pixelFont) { _pixelFont = pixelFont; }
    // Before init: font() is the built-in pixel font (include/zarvo/Text.h) also with the ttf part.
    void setBuiltInFont(bool builtInFont) { _builtInFont = builtInFont; }
    bool vsync() const { return _vsync; }
    void beginRender();
    void endRender();

    void toggleFullScreen(int scale);
    void switchMonitor(int scale);
    void setMonitor(int monitor, int scale);
    void setScale(int scale);
    int getMaxScale();

    bool isFullScreen() const { return _isFullScreen; }
    ALLEGRO_DISPLAY* display() { return _windowDisplay; }
    ALLEGRO_BITMAP* buffer() { return _windowBuffer; }
    // The name init was given.
    const std::string& name() const { return _name; }
    int screenW() const { return _screenW; }
    int screenH() const { return _screenH; }
    int centerX() const { return _screenW / 2; }
    int centerY() const { return _screenH / 2; }
    int scaleWin() const { return _scaleWin; }
    int scaleFull() const { return _scaleFull; }
    int viewX() const { return _viewX; }
    int viewY() const { return _viewY; }
    int viewW() const { return _viewW; }
    int viewH() const { return _viewH; }
    // The monitor holding the window's top-left corner; 0, and no change, when none does.
    int currentMonitor(ALLEGRO_DISPLAY* display);
    int currentMonitor() const { return _currentMonitor; }
    int currentMonitorX() const { return _currentMonitorX; }
    int currentMonitorY() const { return _currentMonitorY; }
    int currentMonitorW() const { return _currentMonitorW; }
    int currentMonitorH() const { return _currentMonitorH; }
    // The point (displayX, displayY) of the display as a point of the buffer, clamped to it.
    void toBuffer(int displayX, int displayY, float& x, float& y) const;
    void setMousePos(int x, int y);
    void showVideoAdapters();
    // The window's font: data/Vedra.ttf at size 8 with the ttf part, the built-in pixel font
    // without it or when setBuiltInFont asked for it.
    ALLEGRO_FONT* font() { return _font; }
    int x() const { return _x; }
    int y() const { return _y; }

protected:
    // Shows the window in mode `isFullScreen` on monitor `adapter`, the buffer enlarged `scale`
    // times, and places it (the mode changes above come down to this).
    void setWindow(ALLEGRO_DISPLAY* display, int adapter, bool isFullScreen, int scale);
    void setViewAtCenter(int scale);
    void pollMonitor(int adapter);

private:
    std::string _name;
    int _screenW = 0;
    int _screenH = 0;
    int _scaleWin = 0;
    int _x = 0;
    int _y = 0;
    int _scaleFull = 0;
    int _viewW = 0;
    int _viewH = 0;
    int _viewX = 0;
    int _viewY = 0;
    int _currentMonitor = 0;
    int _currentMonitorX = 0;
    int _currentMonitorY = 0;
    int _currentMonitorW = 0;
    int _currentMonitorH = 0;
    bool _isFullScreen = false;
    bool _isMaxScale = false;
    bool _audio = true;
    bool _gameWindow = false; // see setGameWindow
    std::string _title;
    bool _vsync = false;
    bool _pixelFont = false;
    bool _builtInFont = false;

    // Prints the engine's failure `line`, keeps it as failure(), and gives init's 1.
    int fail(const std::string& line);
    // The active mode's factor.
    int storedScale() const;
    // getMaxScale's answer, for init before the window is there.
    int monitorFits() const;

    ALLEGRO_DISPLAY* _windowDisplay = nullptr;
    ALLEGRO_BITMAP* _windowBuffer = nullptr;
    ALLEGRO_FONT* _font = nullptr;
    // Set by done: which way ready() finds no window.
    bool _closed = false;
    // Also set by the queries that find no window.
    mutable std::string _failure;
    // The display's size at the latest frame presented.
    int _presentedW = 0;
    int _presentedH = 0;
};

} // namespace zarvo

#endif
