#pragma once

#include "Files.h"
#include "Process.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::test {

// The variables of `base` with those of `extra` added (and winning), e.g.
// combined(server->environment(), pad.environment()).
Environment combined(Environment base, const Environment& extra);

// Whether the machine has a sound card (ALSA lists one in /proc/asound/cards). Without one, and
// without a sound server, Allegro's audio cannot start unless OpenAL is given its null output.
bool machineHasSoundCard();

// A working directory for one run of the program: data/ copied from the repository.
class Sandbox {
public:
    Sandbox();

    const std::filesystem::path& directory() const { return _directory.path(); }
    std::filesystem::path dataPath(const std::string& name) const;

    void writeConfig(const std::string& text) { writeDataFile("config.json", text); }
    void writeDataFile(const std::string& name, const std::string& content);
    std::string readDataFile(const std::string& name) const;
    void removeDataFile(const std::string& name);

private:
    TempDirectory _directory{"zarvo-sandbox"};
};

struct Launch;

// The program under test (by default the real zarvo) running in a sandbox, with its standard
// output and error captured apart. Its standard output is line-buffered (coreutils' stdbuf
// preload) so that lines can be awaited while it runs. The destructor kills it if it still runs.
class Program {
public:
    // The zarvo program built with the tests.
    static std::string defaultBinary();

    // `identity`: the user and group to run the program as; by default the test's own.
    explicit Program(const Sandbox& sandbox, const Environment& environment = {},
                     const std::string& binary = defaultBinary(),
                     const std::vector<std::string>& arguments = {},
                     const std::optional<Identity>& identity = std::nullopt);
    // The program `launch` names, with `environment` and the launch's own variables.
    Program(const Sandbox& sandbox, const Environment& environment, const Launch& launch);
    ~Program();
    Program(Program&&) = default;

    pid_t pid() const { return _process->pid(); }
    bool running() { return _process->running(); }

    // True once the standard output holds `text`; false after `timeout` or when the program
    // has ended without printing it.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    std::string output() const;
    // How many times the standard output holds `text` so far.
    std::size_t timesPrinted(const std::string& text) const;
    std::string errorOutput() const;

    // Waits for the program to end and returns its exit status (128 + signal for a killed
    // one). A program still running after `timeout` is killed, the test fails, and -1 is
    // returned.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void kill() { _process->kill(); }

private:
    TempDirectory _logs{"zarvo-program"};
    std::unique_ptr<Process> _process;
    std::function<void(const Program&)> _ended;
};

// How to start the program under test: the Linux build by default; Wine::launch() gives the
// Windows one.
struct Launch {
    std::string binary = Program::defaultBinary();
    std::vector<std::string> arguments;
    Environment environment;
    // Whether its output can be read while it runs. A Windows program buffers its standard
    // output to a file until it ends, so a test waits for its window instead.
    bool printsWhileRunning = true;
    // Called with the program when it goes away, ended or killed, its output whole: Wine's
    // launches look there for a fault that ended it.
    std::function<void(const Program&)> ended;
};

} // namespace zarvo::test
