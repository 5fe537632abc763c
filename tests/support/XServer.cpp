/*
 * Starts a private X server as a child process and builds the text that explains a failed start.
 * Both factories create an XServer and pass a command line to launch(), which tries display
 * numbers until a server reports through a pipe that it is ready, and only then sets _display. The
 * other calls that talk to the server read _display, so they need a successful launch() first.
 * Configuration, logs and error output go into the object's temporary directory, where
 * diagnostics() looks for them.
 */
#include "XServer.h"

#include "Wait.h"
#include "XClient.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace zarvo::test {

namespace {

using namespace std::chrono_literals;

// Numbers 90 to 189 are candidates. Numbers already in use are skipped without counting towards
// the ten attempts.
constexpr int firstDisplayNumber = 90;
constexpr int displayNumbersToTry = 100;
constexpr int startAttempts = 10;
constexpr auto startTimeout = 15s;

// The modeline, the configuration's Modes entry and the xrandr calls must all name a mode
// identically, so each takes the name from here.
std::string modeName(XServer::Monitor monitor) {
    return std::to_string(monitor.width) + "x" + std::to_string(monitor.height);
}

// A 60 Hz mode with reduced blanking (which the monitor section allows), keeping the pixel clock
// low; the dummy driver only checks the clock and the sync rates against the monitor.
std::string modeline(XServer::Monitor monitor) {
    const int w = monitor.width;
    const int h = monitor.height;
    std::ostringstream line;
    // Clock in MHz, then four horizontal and four vertical timings. 1920x1080 gives 2080 * 1110 *
    // 60 / 1e6 = 138.528, then 1920 1968 2000 2080 and 1080 1083 1088 1110. The product is an int
    // until the division, so the total area must stay below about 35.7 million pixels.
    line << "    Modeline \"" << modeName(monitor) << "\" " << (w + 160) * (h + 30) * 60 / 1e6
         << " " << w << " " << w + 48 << " " << w + 80 << " " << w + 160 << " " << h << " " << h + 3
         << " " << h + 8 << " " << h + 30 << " +hsync +vsync\n";
    return line.str();
}

// One dummy screen wide enough for both monitors; xrandr then lights the second output.
const char* const dummyConfigTemplate = R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 512000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Option "ReducedBlanking"
@MODELINES@EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual @VIRTUAL@
        Modes "@FIRST_MODE@"
    EndSubSection
EndSection
)";

std::string dummyConfig(XServer::Monitor left, XServer::Monitor right) {
    // Monitors of equal size share one modeline, as their mode names would be the same. For
    // 1920x1080 beside 1280x1024 the virtual size is "3200 1080": widths add up, the taller height
    // wins.
    const std::pair<std::string, std::string> fields[] = {
        {"@MODELINES@",
         modeline(left) + (modeName(right) == modeName(left) ? "" : modeline(right))},
        {"@VIRTUAL@", std::to_string(left.width + right.width) + " " +
                          std::to_string(std::max(left.height, right.height))},
        {"@FIRST_MODE@", modeName(left)}};
    std::string config = dummyConfigTemplate;
    // Replaces one occurrence per placeholder, so the template must contain each exactly once; a
    // missing one makes replace() throw.
    for (const auto& [placeholder, value] : fields)
        config.replace(config.find(placeholder), placeholder.size(), value);
    return config;
}

// Either trace of a server is enough, so a lock file left behind by a dead one also rules its
// number out.
bool displayInUse(int number) {
    const std::string n = std::to_string(number);
    return std::filesystem::exists("/tmp/.X" + n + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + n);
}

// Died lets launch() go on to the next number; TimedOut makes it give up.
enum class Start { Ready, Died, TimedOut };

// The server writes its display number and a line break to the -displayfd pipe once it accepts
// clients; the pipe reaches end-of-file without them if the server dies first. The whole line is
// read before the pipe is closed, as a write to a closed pipe would kill the server.
Start awaitReady(int readyFd, Process& server) {
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{readyFd, POLLIN, 0};
        // The 100 ms limit lets the loop recheck the process and the deadline while the pipe is
        // silent. End-of-file also wakes poll, and read then returns 0.
        if (poll(&ready, 1, 100) > 0) {
            char last;
            // The digits are dropped, since launch() chose the number itself; only the line break
            // matters.
            if (read(readyFd, &last, 1) <= 0)
                return Start::Died;
            if (last == '\n')
                return Start::Ready;
        } else if (!server.running()) {
            return Start::Died;
        }
    }
    return Start::TimedOut;
}

} // namespace

std::unique_ptr<XServer> XServer::startXvfb(int width, int height) {
    std::unique_ptr<XServer> server(new XServer);
    server->launch(
        {"Xvfb", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24"});
    return server;
}

std::unique_ptr<XServer> XServer::startDualXorg(Monitor left, Monitor right) {
    std::unique_ptr<XServer> server(new XServer);
    // The file has to be complete before launch(), because the server reads it while starting.
    const std::filesystem::path config = server->_files.path() / "xorg.conf";
    writeFile(config, dummyConfig(left, right));
    server->launch({"Xorg", "-config", config.string(), "-logfile",
                    (server->_files.path() / "server.log").string()});
    // xrandr accepts only modes on an output's own list, so the right mode is added to DUMMY1
    // before the next command selects it.
    server->run({"xrandr", "--addmode", "DUMMY1", modeName(right)});
    server->run({"xrandr", "--output", "DUMMY0", "--mode", modeName(left), "--pos", "0x0",
                 "--output", "DUMMY1", "--mode", modeName(right), "--right-of", "DUMMY0"});
    return server;
}

void XServer::launch(const std::vector<std::string>& serverCommand) {
    std::string failures;
    int attempts = 0;
    for (int number = firstDisplayNumber;
         number < firstDisplayNumber + displayNumbersToTry && attempts < startAttempts; ++number) {
        // Another test may take the same number between this check and the server's own; the
        // loser's server then exits and the next number is tried.
        if (displayInUse(number))
            continue;
        ++attempts;
        const std::string display = ":" + std::to_string(number);
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe2");
        Process::Options options;
        options.command = serverCommand;
        // The display goes right after the program name, giving for example "Xvfb :90 -screen 0
        // ...".
        options.command.insert(options.command.begin() + 1, display);
        // Without -noreset the server would reset when its last client leaves, as after each
        // xrandr call.
        options.command.insert(options.command.end(), {"-nolisten", "tcp", "-noreset", "-displayfd",
                                                       std::to_string(pipeFds[1])});
        options.errorFile = _files.path() / "server.err";
        options.inheritedDescriptor = pipeFds[1];
        _server = std::make_unique<Process>(options);
        // The parent's copy of the write end must go before waiting; while it is open, a dead
        // server would never produce end-of-file.
        close(pipeFds[1]);
        const Start outcome = awaitReady(pipeFds[0], *_server);
        close(pipeFds[0]);
        if (outcome == Start::Ready) {
            _display = display;
            return;
        }
        if (outcome == Start::TimedOut) {
            _server->kill();
            throw std::runtime_error(serverCommand[0] + " on " + display +
                                     " did not become ready\n" + diagnostics());
        }
        // The output is collected now because the next attempt uses the same error file.
        failures += serverCommand[0] + " on " + display + " exited\n" + diagnostics();
    }
    _server.reset();
    throw std::runtime_error("no X server could be started\n" + failures);
}

void XServer::run(const std::vector<std::string>& command) {
    std::string errors;
    // Any non-zero exit status becomes an exception carrying the command's own error text.
    if (runCommand(command, environment(), 10s, &errors) != 0)
        throw std::runtime_error(command[0] + " failed on " + _display + ":\n" + errors +
                                 diagnostics());
}

void XServer::startWindowManager() {
    Process::Options options;
    options.command = {"openbox", "--sm-disable"};
    options.environment = environment();
    // Keeps openbox from using files in the home directory of whoever runs the test.
    options.environment["HOME"] = _files.path().string();
    options.errorFile = _files.path() / "openbox.err";
    _windowManager = std::make_unique<Process>(options);
    XClient client(_display);
    // A running process is not yet a working window manager; this root window property is how one
    // announces that it has taken over.
    if (!waitUntil([&] { return client.hasProperty(client.root(), "_NET_SUPPORTING_WM_CHECK"); },
                   10s))
        throw std::runtime_error("openbox did not start on " + _display + "\n" +
                                 fileTail(options.errorFile));
}

std::string XServer::diagnostics() const {
    std::string text;
    // Which files exist depends on what was started: only Xorg is told to write server.log, and
    // openbox.err belongs to startWindowManager(). Absent ones are skipped.
    for (const char* name : {"server.log", "server.err", "openbox.err"}) {
        const std::filesystem::path file = _files.path() / name;
        if (std::filesystem::exists(file))
            text += "--- " + std::string(name) + " (tail)\n" + fileTail(file);
    }
    return text;
}

XServer::~XServer() {
    // The window manager is a client of the server, so it stops first, while its connection still
    // works. Either pointer may be null, as after a failed launch().
    if (_windowManager)
        _windowManager->stop();
    if (_server)
        _server->stop();
}

} // namespace zarvo::test
