/*
 * Starts a child process in a group of its own, watches it and ends it together with whatever it
 * started. The constructor prepares everything that needs memory, forks, and leaves the rest to
 * execChild. Afterwards every question about the child goes through reap, the one place that
 * collects it and sets the status. Once that status is set the process id may belong to someone
 * else, so no further signal is sent to it.
 */
#include "Process.h"

#include "Files.h"
#include "Wait.h"

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace zarvo::test {

namespace {

// Overrides win over inherited variables of the same name. Entries are split at the first '=', so
// "A=b=c" gives A the value "b=c".
std::vector<std::string> mergedEnvironment(const Environment& overrides) {
    Environment merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : overrides)
        merged[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : merged)
        result.push_back(name + "=" + value);
    return result;
}

// The pointers refer into `strings`, which must stay alive and unchanged until exec has used them.
// The closing null is what exec needs to find the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void execChild(const Process::Options& options, char* const* argv, char* const* envp) {
    setpgid(0, 0);
    // Comes before the files are opened, so relative output paths are resolved against the new
    // directory.
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
        _exit(127);
    int out = open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = open(options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || err < 0 || in < 0)
        _exit(127);
    // The copies made by dup2 do not carry the close-on-exec flag, so the three standard streams
    // survive exec while the descriptors they came from are closed.
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (options.inheritedDescriptor >= 0)
        fcntl(options.inheritedDescriptor, F_SETFD, 0);
    // After the output files are open: they lie in the caller's directories.
    if (options.identity && (setgroups(0, nullptr) != 0 || setgid(options.identity->group) != 0 ||
                             setuid(options.identity->user) != 0))
        _exit(127);
    // Returns only if the program could not be started; the child then ends with 127, as a shell
    // reports a command it cannot find.
    execvpe(argv[0], argv, envp);
    static const char message[] = "exec failed\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
}

} // namespace

Process::Process(const Options& options) {
    if (options.command.empty())
        throw std::invalid_argument("Process: empty command");
    // Built before the fork, because allocating memory in the child is not async-signal-safe.
    std::vector<std::string> arguments = options.command;
    std::vector<std::string> variables = mergedEnvironment(options.environment);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(variables);

    _pid = fork();
    if (_pid < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (_pid == 0)
        execChild(options, argv.data(), envp.data());
    // Also set here so that a kill of the group right after fork cannot miss the child.
    setpgid(_pid, _pid);
}

Process::~Process() {
    kill();
}

// With WNOHANG this returns at once if the child still runs; with 0 it blocks until the child has
// ended.
void Process::reap(int waitFlags) {
    if (_status)
        return;
    siginfo_t info{};
    int result;
    do
        result = waitid(P_PID, _pid, &info, WEXITED | WNOWAIT | waitFlags);
    while (result < 0 && errno == EINTR);
    // While the child still runs, a WNOHANG call succeeds but leaves si_pid at 0, so the status
    // stays unset.
    if (result < 0 || info.si_pid != _pid)
        return;
    // While the ended leader is not yet reaped its group id cannot be reused, so whatever it
    // left behind in the group can safely go with it.
    ::kill(-_pid, SIGKILL);
    int status = 0;
    while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit code of 3 stays 3; death by SIGKILL, signal 9, becomes 137.
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Not a mere query: the call that first finds the child ended also reaps it and kills what is left
// of its group.
bool Process::running() {
    reap(WNOHANG);
    return !_status;
}

bool Process::waitForExit(std::chrono::milliseconds timeout) {
    return waitUntil([this] { return !running(); }, timeout, std::chrono::milliseconds(5));
}

// The grace period is for the group's leader: as soon as it ends, reap sends SIGKILL to the
// members that remain.
void Process::stop(std::chrono::milliseconds grace) {
    if (!running())
        return;
    ::kill(-_pid, SIGTERM);
    if (!waitForExit(grace))
        kill();
}

void Process::kill() {
    if (!running())
        return;
    ::kill(-_pid, SIGKILL);
    // Blocks until the killed child is collected, so exitStatus() has a value when kill returns.
    reap(0);
}

int runCommand(const std::vector<std::string>& command, const Environment& environment,
               std::chrono::milliseconds timeout, std::string* errorOutput) {
    // Declared before the process, so that when the timeout throws, the child is killed before its
    // log directory is removed.
    TempDirectory logs("zarvo-command");
    Process::Options options;
    options.command = command;
    options.environment = environment;
    options.errorFile = logs.path() / "stderr";
    Process process(options);
    bool ended = process.waitForExit(timeout);
    std::string errors = fileTail(options.errorFile);
    if (!ended)
        throw std::runtime_error(command[0] + " did not end in time:\n" + errors);
    if (errorOutput)
        *errorOutput = errors;
    return *process.exitStatus();
}

} // namespace zarvo::test
