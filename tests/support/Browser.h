#pragma once

// A web page run in headless Chromium and driven through the DevTools protocol, served from a
// folder on 127.0.0.1: its console, keys, mouse, screen size and pixels.
#include "Files.h"
#include "Image.h"
#include "Process.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvo::test {

// A folder served over HTTP on 127.0.0.1, on a free port, for as long as the object lives
// (Python's http.server: static files, no special headers).
class StaticServer {
public:
    explicit StaticServer(const std::filesystem::path& folder);

    // The address of a file of the folder, e.g. url("index.html").
    std::string url(const std::string& path) const;

private:
    int _port;
    std::unique_ptr<Process> _process;
};

// A key as the browser's keyboard events name it.
struct WebKey {
    std::string key;  // KeyboardEvent.key
    std::string code; // KeyboardEvent.code: the physical key
    int keyCode;      // KeyboardEvent.keyCode (Windows' virtual key code)
};

namespace webkey {
const WebKey escape{"Escape", "Escape", 27};
const WebKey space{" ", "Space", 32};
const WebKey tab{"Tab", "Tab", 9};
const WebKey up{"ArrowUp", "ArrowUp", 38};
const WebKey down{"ArrowDown", "ArrowDown", 40};
const WebKey left{"ArrowLeft", "ArrowLeft", 37};
const WebKey right{"ArrowRight", "ArrowRight", 39};
const WebKey w{"w", "KeyW", 87};
const WebKey z{"z", "KeyZ", 90};
const WebKey q{"q", "KeyQ", 81};
const WebKey s{"s", "KeyS", 83};
const WebKey d{"d", "KeyD", 68};
const WebKey i{"i", "KeyI", 73};
const WebKey k{"k", "KeyK", 75};
const WebKey f1{"F1", "F1", 112};
} // namespace webkey

// One page in a fresh headless Chromium (a new profile each time), ended with the object.
// Console messages are collected from the start; every call waits for the browser's answer.
class Browser {
public:
    Browser();
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // The page's size in CSS pixels (one device pixel each), and the screen's that it reports.
    void setSize(int width, int height, int screenWidth, int screenHeight);
    // Runs `source` in every document the page opens from now on, before the document's own
    // scripts.
    void addScriptBeforeLoad(const std::string& source);
    // Goes to `url` and returns once its load event has fired.
    void open(const std::string& url, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    void keyDown(const WebKey& key);
    void keyUp(const WebKey& key);
    // The mouse to a point of the page; `button`: "none", "left", "right".
    void moveMouse(double x, double y);
    void mouseButton(double x, double y, bool down, const std::string& button = "left");

    // The page as shown, one pixel per CSS pixel.
    Image screenshot();
    // The value of a JavaScript expression (awaited when it is a promise); throws when it throws.
    nlohmann::json evaluate(const std::string& expression);

    // The text of every console.log call so far, in order.
    std::vector<std::string> consoleLog();
    // The last of the console's warnings and errors, of the page's uncaught exceptions and of
    // the browser's own error output, for failure messages.
    std::string diagnostics();

private:
    struct ConsoleMessage {
        std::string type;
        std::string text;
    };

    nlohmann::json call(const std::string& method,
                        const nlohmann::json& params = nlohmann::json::object(),
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));
    nlohmann::json send(nlohmann::json message, std::chrono::milliseconds timeout);
    void end();
    void readMessages();
    void handleEvent(const nlohmann::json& event);
    void dispatchKey(const std::string& type, const WebKey& key);

    TempDirectory _profile{"zarvo-chromium"};
    std::unique_ptr<Process> _process;
    int _socket = -1;
    std::thread _reader;
    std::string _session;

    std::mutex _mutex;
    std::condition_variable _changed;
    int _lastId = 0;
    std::map<int, nlohmann::json> _replies;
    std::vector<ConsoleMessage> _console;
    int _loads = 0;
    bool _closed = false;
};

} // namespace zarvo::test
