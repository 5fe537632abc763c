/*
 * Runs a local web server and a headless Chromium as child processes, and turns each page action
 * into a DevTools request. A request goes through call to send, which writes it as JSON ended by a
 * zero byte and then sleeps on _changed. The reader thread takes everything the browser writes,
 * files answers by id in _replies, and turns events into console entries or load counts. _mutex
 * guards this shared state, so a caller holding it must not start another request. The reader has
 * to run before the first request and is joined before the socket is closed.
 */
#include "Browser.h"

#include "Ports.h"
#include "Wait.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

using namespace std::chrono_literals;
using nlohmann::json;

namespace zarvo::test {

namespace {

sockaddr_in localAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// One connection attempt, closed again at once; a refused connection is simply false, so this can
// be polled while a server is starting.
bool accepts(int port) {
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = localAddress(port);
    const bool connected =
        connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(client);
    return connected;
}

// Each character adds six bits, and a byte is taken off the top as soon as eight are waiting. For
// "TWFu", T is 19 and W is 22: bits becomes 19 * 64 + 22 = 1238 with 12 waiting, and 1238 >> 4
// gives 77, the letter M. The 4 bits left over begin the next byte. Older bits stay in the
// unsigned value, but the 0xff mask drops them.
std::string base64Decoded(const std::string& text) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const std::size_t value = alphabet.find(c);
        if (value == std::string::npos)
            continue; // padding
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xff);
        }
    }
    return bytes;
}

// What console.log printed for one call: its arguments' values, as the console shows them.
std::string consoleText(const json& arguments) {
    std::string text;
    for (const json& argument : arguments) {
        if (!text.empty())
            text += " ";
        // Strings are added bare and other values as JSON, so console.log("a", 1) gives "a 1". An
        // argument without a value, such as undefined, falls back to its description, then to its
        // type.
        if (argument.contains("value"))
            text += argument["value"].is_string() ? argument["value"].get<std::string>()
                                                  : argument["value"].dump();
        else
            text += argument.value("description", argument.value("type", ""));
    }
    return text;
}

} // namespace

StaticServer::StaticServer(const std::filesystem::path& folder) : _port(freePort(SOCK_STREAM)) {
    Process::Options options;
    options.command = {"python3", "-m",        "http.server", std::to_string(_port),
                       "--bind",  "127.0.0.1", "--directory", folder.string()};
    _process = std::make_unique<Process>(options);
    // The wait also ends when the server process dies, so a failed start is reported at once
    // rather than after 20 seconds. The second running check tells the two endings apart.
    if (!waitUntil([&] { return accepts(_port) || !_process->running(); }, 20s) ||
        !_process->running())
        throw std::runtime_error("the static server for " + folder.string() + " did not start");
}

std::string StaticServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + "/" + path;
}

Browser::Browser() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    _socket = ends[0];
    // Chromium reads the protocol from descriptor 3 and writes it to 4: one end of a socket
    // pair serves as both, handed over above them.
    const int browserEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    // The duplicate has a number of 10 or more, so pointing 3 and 4 at it in the shell below
    // cannot overwrite it, which could happen with the pair's original number.
    close(ends[1]);
    const std::string shared = std::to_string(browserEnd);
    Process::Options options;
    // bash takes the browser's path as $0 and the switches as $@. With descriptor 10 the
    // redirections read 3<&10 4>&10 10<&-, and exec then replaces the shell, so the process that
    // is watched and stopped is the browser itself.
    options.command = {
        "bash", "-c", "exec \"$0\" \"$@\" 3<&" + shared + " 4>&" + shared + " " + shared + "<&-",
        "/usr/bin/chromium", "--headless=new", "--disable-gpu", "--no-sandbox", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-quic",
        // WebGL on the CPU (SwiftShader), which Chromium no longer falls back to
        // by itself.
        "--enable-unsafe-swiftshader",
        // As a browser does for a page the user has not touched yet: no sound.
        "--autoplay-policy=user-gesture-required",
        "--user-data-dir=" + (_profile.path() / "profile").string(), "--remote-debugging-pipe"};
    options.errorFile = _profile.path() / "chromium.log";
    options.inheritedDescriptor = browserEnd;
    _process = std::make_unique<Process>(options);
    // While this process kept its copy of the browser's end open, the reader would never see the
    // end of the stream when the browser exits.
    close(browserEnd);
    _reader = std::thread([this] { readMessages(); });
    // A constructor that throws gets no destructor call, so the catch block must end the process
    // and join the thread itself; destroying a joinable std::thread would terminate the program.
    try {
        const std::string target =
            call("Target.createTarget", {{"url", "about:blank"}})["targetId"].get<std::string>();
        // _session is still empty for the first two requests, which therefore address the browser
        // as a whole. Once it is set, call adds it to every message, and the enable requests below
        // reach the page.
        _session =
            call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}})["sessionId"]
                .get<std::string>();
        call("Page.enable");
        call("Runtime.enable");
        call("Log.enable");
    } catch (const std::exception& error) {
        const std::string log = diagnostics();
        end();
        throw std::runtime_error(std::string("headless Chromium: ") + error.what() + "\n" + log);
    }
}

Browser::~Browser() {
    end();
}

// The order matters: shutdown wakes a reader still blocked in read, join waits until it has left
// its loop, and only then is the descriptor closed, so the reader never uses a closed one.
void Browser::end() {
    _process->stop(5s);
    shutdown(_socket, SHUT_RDWR);
    _reader.join();
    close(_socket);
}

json Browser::call(const std::string& method, const json& params,
                   std::chrono::milliseconds timeout) {
    json message{{"method", method}, {"params", params}};
    if (!_session.empty())
        message["sessionId"] = _session;
    return send(std::move(message), timeout);
}

// The lock is held from choosing the id until the wait releases it. An answer that is filed early
// is not lost, since the wait checks _replies before it sleeps.
json Browser::send(json message, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(_mutex);
    const int id = ++_lastId;
    message["id"] = id;
    const std::string text = message.dump() + '\0';
    // A stream socket may accept only part of the text, so the loop goes on from the first unsent
    // byte; an interrupted call adds nothing and is retried. MSG_NOSIGNAL makes a closed
    // connection an error here instead of a SIGPIPE that would kill the test program.
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t written =
            ::send(_socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno != EINTR)
            throw std::runtime_error(message["method"].get<std::string>() +
                                     ": the browser has ended");
        sent += written > 0 ? written : 0;
    }
    const std::string method = message["method"];
    if (!_changed.wait_for(lock, timeout, [&] { return _replies.count(id) || _closed; }))
        throw std::runtime_error(method + ": no answer from the browser");
    // The wait also ends when the stream closes. Looking for the answer first means that one which
    // arrived just before the closing still counts.
    if (!_replies.count(id))
        throw std::runtime_error(method + ": the browser has ended");
    const json reply = std::move(_replies[id]);
    _replies.erase(id);
    if (reply.contains("error"))
        throw std::runtime_error(method + ": " + reply["error"].dump());
    return reply["result"];
}

void Browser::readMessages() {
    std::string pending;
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(_socket, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        pending.append(buffer, count);
        // Reads do not follow message borders: after "A\0B\0C", A and B are handled and C stays in
        // pending until its zero byte arrives.
        for (std::size_t end; (end = pending.find('\0')) != std::string::npos;) {
            // With exceptions turned off, text that is not JSON gives a discarded value, which
            // contains neither key and is passed over, so it cannot end the thread.
            const json message = json::parse(pending.substr(0, end), nullptr, false);
            pending.erase(0, end + 1);
            std::lock_guard<std::mutex> lock(_mutex);
            if (message.contains("id"))
                _replies[message["id"].get<int>()] = message;
            else if (message.contains("method"))
                handleEvent(message);
            _changed.notify_all();
        }
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // Wakes waiting callers at once, so they report the browser's end instead of sitting out their
    // timeout.
    _closed = true;
    _changed.notify_all();
}

// Runs on the reader thread with _mutex already held. It must neither lock it again nor send a
// request, whose answer only this thread could deliver.
void Browser::handleEvent(const json& event) {
    const std::string method = event["method"];
    const json& params = event["params"];
    if (method == "Runtime.consoleAPICalled")
        _console.push_back({params["type"], consoleText(params["args"])});
    else if (method == "Runtime.exceptionThrown") {
        const json& details = params["exceptionDetails"];
        _console.push_back(
            {"exception", details.contains("exception")
                              ? details["exception"].value("description", details.value("text", ""))
                              : details.value("text", "")});
    } else if (method == "Log.entryAdded")
        _console.push_back(
            {"browser " + params["entry"].value("level", ""),
             params["entry"].value("text", "") + " " + params["entry"].value("url", "")});
    else if (method == "Page.loadEventFired")
        ++_loads;
}

void Browser::setSize(int width, int height, int screenWidth, int screenHeight) {
    call("Emulation.setDeviceMetricsOverride", {{"width", width},
                                                {"height", height},
                                                {"deviceScaleFactor", 1},
                                                {"mobile", false},
                                                {"screenWidth", screenWidth},
                                                {"screenHeight", screenHeight}});
}

void Browser::addScriptBeforeLoad(const std::string& source) {
    call("Page.addScriptToEvaluateOnNewDocument", {{"source", source}});
}

void Browser::open(const std::string& url, std::chrono::milliseconds timeout) {
    int loadsBefore;
    {
        // The count is taken before navigating because the load event may come in before the wait
        // below begins; with 1 load so far, the wait is for a second. The block releases the
        // mutex, which call needs to lock itself.
        std::lock_guard<std::mutex> lock(_mutex);
        loadsBefore = _loads;
    }
    const json result = call("Page.navigate", {{"url", url}});
    // An address that cannot be reached still gets a normal answer, with the reason in errorText,
    // so send does not throw for it.
    if (result.contains("errorText"))
        throw std::runtime_error(url + ": " + result["errorText"].get<std::string>());
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_changed.wait_for(lock, timeout, [&] { return _loads > loadsBefore || _closed; }) ||
        _closed)
        throw std::runtime_error(url + " did not load");
}

void Browser::dispatchKey(const std::string& type, const WebKey& key) {
    call("Input.dispatchKeyEvent", {{"type", type},
                                    {"key", key.key},
                                    {"code", key.code},
                                    {"windowsVirtualKeyCode", key.keyCode},
                                    {"nativeVirtualKeyCode", key.keyCode}});
}

void Browser::keyDown(const WebKey& key) {
    dispatchKey("rawKeyDown", key);
}

void Browser::keyUp(const WebKey& key) {
    dispatchKey("keyUp", key);
}

void Browser::moveMouse(double x, double y) {
    call("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", x}, {"y", y}});
}

void Browser::mouseButton(double x, double y, bool down, const std::string& button) {
    call("Input.dispatchMouseEvent", {{"type", down ? "mousePressed" : "mouseReleased"},
                                      {"x", x},
                                      {"y", y},
                                      {"button", button},
                                      {"buttons", down ? 1 : 0},
                                      {"clickCount", 1}});
}

Image Browser::screenshot() {
    const json result = call("Page.captureScreenshot", {{"format", "png"}});
    return decodePng(base64Decoded(result["data"].get<std::string>()));
}

json Browser::evaluate(const std::string& expression) {
    const json result =
        call("Runtime.evaluate",
             {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    // A script that throws is also a successful answer to the protocol, so its exception has to be
    // looked for here.
    if (result.contains("exceptionDetails"))
        throw std::runtime_error(expression + ": " + result["exceptionDetails"].dump());
    // A result without a value, such as undefined, comes back as JSON null.
    return result["result"].value("value", json());
}

std::vector<std::string> Browser::consoleLog() {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> lines;
    for (const ConsoleMessage& message : _console)
        if (message.type == "log")
            lines.push_back(message.text);
    return lines;
}

std::string Browser::diagnostics() {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> lines;
    for (const ConsoleMessage& message : _console)
        if (message.type != "log")
            lines.push_back(message.type + ": " + message.text + "\n");
    const std::size_t shown = 30;
    // Keeps the last 30 entries: with 42, first is 12 and a line of dots stands for the entries
    // left out.
    const std::size_t first = lines.size() > shown ? lines.size() - shown : 0;
    std::string text = first > 0 ? "...\n" : "";
    for (std::size_t i = first; i < lines.size(); ++i)
        text += lines[i];
    return text + fileTail(_profile.path() / "chromium.log", 10);
}

} // namespace zarvo::test
