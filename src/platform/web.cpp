// Platform code for the web (WebAssembly in a browser page, Allegro on SDL): the page stands for
// the one monitor, fullscreen is the browser's where it allows it, and the page (index.html)
// keeps the last picture and shows failures. Left to Allegro and SDL: the canvas, its WebGL
// context, keys, mouse, pads (the Gamepad API) and sound. Memory reuse is left to the C library.

#include "Platform.h"

#include <emscripten.h>

void platform::keepFreedMemory() {}

// The page checks for WebGL before it starts the program.
bool platform::displayAvailable() {
    return true;
}

// SDL has one back end in a browser, WebGL.
int platform::displayBackendFlags() {
    return 0;
}

// The page centres the canvas; in fullscreen the canvas is as large as the page. A window with a
// frame is the page outside the browser's fullscreen.
void platform::placeWindow(ALLEGRO_DISPLAY*, int, int, bool framed) {
    if (framed)
        EM_ASM({
            if (document.fullscreenElement)
                document.exitFullscreen().catch(function(){});
        });
}

// The browser allows fullscreen shortly after a key press only, and not in every frame of a page:
// where it refuses, the canvas covers the page instead.
void platform::keepInFront(ALLEGRO_DISPLAY*) {
    EM_ASM({
        if (!document.fullscreenElement && document.documentElement.requestFullscreen)
            document.documentElement.requestFullscreen().catch(function(){});
    });
}

void platform::monitorInfo(int, ALLEGRO_MONITOR_INFO* info) {
    info->x1 = 0;
    info->y1 = 0;
    info->x2 = EM_ASM_INT({ return document.documentElement.clientWidth; });
    info->y2 = EM_ASM_INT({ return document.documentElement.clientHeight; });
}

// SDL empties the canvas when it destroys the display: the page shows a copy of the picture in
// its place.
void platform::keepLastPicture(ALLEGRO_DISPLAY*) {
    EM_ASM({ Module.keepLastPicture(); });
}

void platform::showFailure(const std::string& line) {
    EM_ASM({ Module.showFailure(UTF8ToString($0)); }, line.c_str());
}
