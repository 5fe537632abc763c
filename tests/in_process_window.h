#pragma once

#include "DemoWindow.h"
#include "Image.h"
#include "Program.h"
#include "XServer.h"
#include "stdout_capture.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zarvo::test {

// A Window started in the test process itself, for tests that draw into its buffer and read the
// pixels back: on an Xvfb server of its own, with a sandbox holding the repository's data/ as the
// working directory (the window loads its font from there) for as long as it lives.
class InProcessWindow {
public:
    InProcessWindow(const char* name, int bufferW, int bufferH)
        : _server(XServer::startXvfb(1280, 720)) {
        setenv("DISPLAY", _server->display().c_str(), 1);
        // No sound card here: the window's audio start-up gets OpenAL's null output.
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::filesystem::current_path(_sandbox.directory());
        StdoutCapture capture;
        if (window->init(name, bufferW, bufferH, 1, 1, false) != 0)
            startUp = capture.take() + _server->diagnostics();
    }

    ~InProcessWindow() {
        {
            StdoutCapture capture;
            window->done();
        }
        window.reset();
        // Before the server goes: the library would talk to it when the process ends.
        al_uninstall_system();
        std::filesystem::current_path(_previousDirectory);
    }

    InProcessWindow(const InProcessWindow&) = delete;
    InProcessWindow& operator=(const InProcessWindow&) = delete;

    // The buffer after `draw` ran on it cleared to white.
    Image render(const std::function<void()>& draw) {
        ALLEGRO_BITMAP* buffer = window->buffer();
        al_set_target_bitmap(buffer);
        al_clear_to_color(al_map_rgb(255, 255, 255));
        draw();
        ALLEGRO_LOCKED_REGION* region =
            al_lock_bitmap(buffer, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
        Image image(al_get_bitmap_width(buffer), al_get_bitmap_height(buffer));
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = static_cast<const std::uint8_t*>(region->data) + y * region->pitch;
            for (int x = 0; x < image.width(); ++x)
                image.set(x, y, {row[4 * x], row[4 * x + 1], row[4 * x + 2]});
        }
        al_unlock_bitmap(buffer);
        return image;
    }

    std::shared_ptr<DemoWindow> window = std::make_shared<DemoWindow>();
    // Empty when the window started; otherwise what it printed and the server's diagnostics.
    std::string startUp;

private:
    std::unique_ptr<XServer> _server;
    Sandbox _sandbox;
    const std::filesystem::path _previousDirectory = std::filesystem::current_path();
};

} // namespace zarvo::test
