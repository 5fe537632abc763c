#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zarvo::test {

// Variables set for a child process on top of the inherited environment.
using Environment = std::map<std::string, std::string>;

// A user and group to run a child process as.
struct Identity {
    uid_t user;
    gid_t group;
};

// A child process in its own process group, its standard output and error written to files.
// The destructor kills the whole group if it still runs.
class Process {
public:
    struct Options {
        std::vector<std::string> command; // command[0] is looked up in PATH
        Environment environment;
        std::filesystem::path workingDirectory; // empty: the current one
        std::filesystem::path outputFile = "/dev/null";
        std::filesystem::path errorFile = "/dev/null";
        int inheritedDescriptor = -1; // one more descriptor the child keeps open
        // Run the child as this user and group instead of the caller's (needs root): file
        // permissions only stop a process that is not root.
        std::optional<Identity> identity;
    };

    explicit Process(const Options& options);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return _pid; }
    bool running();
    // True once the process has ended within `timeout`; its status is then in exitStatus().
    bool waitForExit(std::chrono::milliseconds timeout);
    // The exit code, or 128 + the signal number for a process killed by a signal (as a shell
    // reports it); empty while it runs.
    std::optional<int> exitStatus() const { return _status; }
    // SIGTERM, then SIGKILL if the group has not ended after `grace`.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    void kill();

private:
    void reap(int waitFlags);

    pid_t _pid = -1;
    std::optional<int> _status;
};

// Runs a short helper command to its end and returns its exit status; throws with its error
// output if it fails to end within `timeout`.
int runCommand(const std::vector<std::string>& command, const Environment& environment,
               std::chrono::milliseconds timeout = std::chrono::seconds(10),
               std::string* errorOutput = nullptr);

} // namespace zarvo::test
