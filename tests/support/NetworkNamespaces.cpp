#include "NetworkNamespaces.h"

#include "Process.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace zarvo::test {

namespace {

using namespace std::chrono_literals;

constexpr auto commandTimeout = 10s;
constexpr auto startTimeout = 10s;
constexpr auto endTimeout = 5s;
// The nftables table of a partition, in each namespace.
const std::string partitionTable = "ip zarvo_partition";

std::string joined(const std::vector<std::string>& words, const std::string& separator = " ") {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : separator) + word;
    return text;
}

// Runs a helper command to its end and returns its standard output; throws with its error output
// unless it succeeds.
std::string run(const std::vector<std::string>& command) {
    TempDirectory logs("zarvo-command");
    Process::Options options;
    options.command = command;
    options.outputFile = logs.path() / "stdout";
    options.errorFile = logs.path() / "stderr";
    Process process(options);
    if (!process.waitForExit(commandTimeout) || *process.exitStatus() != 0)
        throw std::runtime_error(joined(command) + " failed:\n" + fileTail(options.errorFile));
    return readFile(options.outputFile);
}

bool succeeds(const std::vector<std::string>& command) {
    return runCommand(command, {}, commandTimeout) == 0;
}

pid_t readPid(const std::filesystem::path& file) {
    std::ifstream in(file);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

// wirefilter's settings for one way, each a command of its own: LR is from its first plug (the
// hub, side A) to its tap (side B).
std::vector<std::string> wayCommands(ImpairedLink::Side from, const WireWay& way) {
    const std::string direction = from == ImpairedLink::Side::A ? "LR" : "RL";
    std::ostringstream loss;
    loss << way.lossPercent;
    return {"delay " + direction + std::to_string(way.delayMs) + "+" + std::to_string(way.jitterMs),
            "loss " + direction + loss.str()};
}

std::atomic<int> linksMade{0};

} // namespace

bool goneOrZombie(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // "pid (name) S ...": the name may hold spaces and parentheses, the state follows the last ')'.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos || line.size() < nameEnd + 3)
        return false;
    const char state = line[nameEnd + 2];
    return state == 'Z' || state == 'X';
}

ImpairedLink::ImpairedLink(const Options& options) {
    const std::string name =
        "zarvo-" + std::to_string(getpid()) + "-" + std::to_string(++linksMade);
    // Interface names belong to their namespace: the taps need no unique names.
    _ends[0] = {name + "-a", "10.77.0.1", "wire-a", "02:7a:00:00:00:01"};
    _ends[1] = {name + "-b", "10.77.0.2", "wire-b", "02:7a:00:00:00:02"};
    try {
        start(options);
    } catch (...) {
        stop();
        throw;
    }
}

ImpairedLink::~ImpairedLink() {
    stop();
}

void ImpairedLink::start(const Options& options) {
    for (const End& end : _ends) {
        run({"ip", "netns", "add", end.namespaceName});
        _namespacesMade.push_back(end.namespaceName);
    }
    const std::filesystem::path hub = _directory.path() / "hub";
    // A one-port hub owns side A's tap. Its socket folder is a path, which reaches across
    // namespaces: wirefilter, in side B's, plugs into it and owns side B's tap.
    _daemons.push_back(startDaemon(
        Side::A, {"vde_switch", "--hub", "--tap", at(Side::A).tap, "--sock", hub.string()},
        _directory.path() / "hub.pid"));
    if (!waitUntil([&] { return std::filesystem::exists(hub / "ctl"); }, startTimeout))
        throw std::runtime_error("vde_switch made no " + (hub / "ctl").string());
    const End& b = at(Side::B);
    _daemons.push_back(startDaemon(
        Side::B,
        {"wirefilter", "-M", managementSocket().string(), "-v", hub.string() + ":tap://" + b.tap},
        _directory.path() / "wire.pid"));
    const auto ready = [&] {
        return std::filesystem::exists(managementSocket()) &&
               succeeds({"ip", "-n", b.namespaceName, "link", "show", b.tap});
    };
    if (!waitUntil(ready, startTimeout))
        throw std::runtime_error("wirefilter made no tap " + b.tap + " or management socket");
    setWay(Side::A, options.aToB);
    setWay(Side::B, options.bToA);
    configureEnd(Side::A);
    configureEnd(Side::B);
}

pid_t ImpairedLink::startDaemon(Side side, std::vector<std::string> command,
                                const std::filesystem::path& pidFile) {
    command.insert(command.end(), {"--daemon", "--pidfile", pidFile.string()});
    // The daemon forks off its start command, whose process group is killed once the command
    // ends: setsid puts it in a group of its own first.
    std::vector<std::string> started = {"setsid", "--wait"};
    const std::vector<std::string> inside = inNamespace(side, command);
    started.insert(started.end(), inside.begin(), inside.end());
    run(started);
    pid_t pid = 0;
    if (!waitUntil([&] { return (pid = readPid(pidFile)) > 0; }, startTimeout))
        throw std::runtime_error(command.front() + " wrote no pid to " + pidFile.string());
    return pid;
}

void ImpairedLink::configureEnd(Side side) {
    const End& end = at(side);
    const std::vector<std::string> ip = {"ip", "-n", end.namespaceName};
    const std::vector<std::vector<std::string>> steps = {
        {"link", "set", end.tap, "address", end.hardwareAddress},
        {"address", "add", end.address + "/24", "dev", end.tap},
        {"link", "set", end.tap, "up"},
        {"link", "set", "lo", "up"},
        // Static: the wire's loss would drop ARP's frames too.
        {"neighbour", "replace", other(side).address, "lladdr", other(side).hardwareAddress, "dev",
         end.tap, "nud", "permanent"}};
    // Before the tap is up, so that it sends no IPv6 frames at all.
    run(inNamespace(side, {"sysctl", "-qw", "net.ipv6.conf." + end.tap + ".disable_ipv6=1"}));
    for (std::vector<std::string> step : steps) {
        step.insert(step.begin(), ip.begin(), ip.end());
        run(step);
    }
}

void ImpairedLink::stop() {
    // The daemons delete their pid files as they end: their pids were read at the start.
    for (pid_t pid : _daemons)
        ::kill(pid, SIGTERM);
    for (pid_t pid : _daemons) {
        const auto ended = [pid] { return goneOrZombie(pid); };
        if (waitUntil(ended, endTimeout))
            continue;
        ::kill(pid, SIGKILL);
        if (!waitUntil(ended, endTimeout))
            ADD_FAILURE() << "the link's daemon " << pid << " did not end";
    }
    for (const std::string& name : _namespacesMade) {
        try {
            run({"ip", "netns", "delete", name});
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

std::vector<std::string> ImpairedLink::inNamespace(Side side,
                                                   const std::vector<std::string>& command) const {
    std::vector<std::string> wrapped = {"ip", "netns", "exec", namespaceName(side)};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

Launch ImpairedLink::launchInNamespace(Side side, Launch launch) const {
    std::vector<std::string> command = inNamespace(side, {launch.binary});
    command.insert(command.end(), launch.arguments.begin(), launch.arguments.end());
    launch.binary = command.front();
    launch.arguments.assign(command.begin() + 1, command.end());
    return launch;
}

void ImpairedLink::setWay(Side from, const WireWay& way) {
    const std::filesystem::path request = _directory.path() / "request";
    for (const std::string& command : wayCommands(from, way)) {
        // wirefilter takes one command per connection, answers it and hangs up.
        writeFile(request, command + "\n");
        const std::string reply = run({"socat", "-t1", "OPEN:" + request.string() + "!!STDOUT",
                                       "UNIX-CONNECT:" + managementSocket().string()});
        if (reply.find("1000 Success") == std::string::npos)
            throw std::runtime_error("wirefilter refused '" + command + "':\n" + reply);
    }
}

void ImpairedLink::partition() {
    // Each side's table made anew in one transaction: partitioning twice changes nothing.
    const std::string& table = partitionTable;
    for (Side side : {Side::A, Side::B}) {
        const std::vector<std::string> commands = {
            "add table " + table, "flush table " + table,
            "add chain " + table + " input { type filter hook input priority 0; }",
            "add rule " + table + " input ip saddr " + other(side).address + " counter drop"};
        run(inNamespace(side, {"nft", joined(commands, "; ")}));
    }
    _partitioned = true;
}

void ImpairedLink::heal() {
    // Added first, so that a side without the table heals too.
    for (Side side : {Side::A, Side::B})
        run(inNamespace(
            side, {"nft", "add table " + partitionTable + "; delete table " + partitionTable}));
    _partitioned = false;
}

unsigned long ImpairedLink::droppedByPartition(Side side) const {
    if (!_partitioned)
        return 0;
    const std::string table = run(inNamespace(side, {"nft", "list table " + partitionTable}));
    std::smatch counter;
    if (!std::regex_search(table, counter, std::regex("counter packets ([0-9]+)")))
        throw std::runtime_error("no counter in the partition's table:\n" + table);
    return std::stoul(counter[1]);
}

} // namespace zarvo::test
