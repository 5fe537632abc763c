#pragma once

#include "Files.h"
#include "Process.h"

#include <memory>
#include <string>

namespace zarvo::test {

// An X server of its own for one test, on a free display number, stopped by the destructor.
// Failing to start throws with the server's log tail.
class XServer {
public:
    struct Monitor {
        int width;
        int height;
    };

    // Xvfb: one monitor.
    static std::unique_ptr<XServer> startXvfb(int width = 1920, int height = 1080);
    // Xorg with the dummy driver: `left` at (0, 0) and `right` beside it, tops aligned.
    static std::unique_ptr<XServer> startDualXorg(Monitor left = {1920, 1080},
                                                  Monitor right = {1280, 1024});

    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N"
    const std::string& display() const { return _display; }
    Environment environment() const { return {{"DISPLAY", _display}}; }
    // Starts openbox on this server and waits until it manages the screen; it is stopped with
    // the server.
    void startWindowManager();
    // The tail of the server's log and error output.
    std::string diagnostics() const;

private:
    XServer() = default;
    // Starts the server program with its own arguments on a free display and waits until it
    // accepts clients.
    void launch(const std::vector<std::string>& serverCommand);
    void run(const std::vector<std::string>& command);

    TempDirectory _files{"zarvo-xserver"};
    std::unique_ptr<Process> _server;
    std::unique_ptr<Process> _windowManager;
    std::string _display;
};

} // namespace zarvo::test
