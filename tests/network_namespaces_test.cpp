// Two peers over an impaired emulated wire, each in a network namespace of its own: UDP datagrams
// sent with socat each way, through delay, loss and a partition, everything gone with the link,
// and a game program run inside a namespace with its window on the tests' Xvfb.
#include "NetworkNamespaces.h"
#include "Process.h"
#include "Program.h"
#include "Trace.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;
using Side = ImpairedLink::Side;

namespace {

constexpr int port = 5000;
const char* const portInHex = ":1388 "; // as /proc/net/udp writes port 5000
constexpr int burstSize = 200;
const std::string marker = "end\n";

Side otherSide(Side side) {
    return side == Side::A ? Side::B : Side::A;
}

// `count` datagrams of one length, "tag 0001\n" and on, in the order they are sent.
std::vector<std::string> burst(const std::string& tag, int count = burstSize) {
    std::vector<std::string> datagrams;
    for (int number = 1; number <= count; ++number) {
        char text[16];
        std::snprintf(text, sizeof text, " %04d\n", number);
        datagrams.push_back(tag + text);
    }
    return datagrams;
}

// The lines of `text` that start with `tag`, in their order.
std::vector<std::string> linesTagged(const std::string& text, const std::string& tag) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        if (text.compare(start, tag.size(), tag) == 0)
            lines.push_back(text.substr(start, end - start + 1));
    }
    return lines;
}

// socat in one side's namespace, writing every datagram it receives on `port` to a file.
class Receiver {
public:
    Receiver(const ImpairedLink& link, Side side) {
        Process::Options options;
        options.command =
            link.inNamespace(side, {"socat", "-u", "UDP4-RECV:" + std::to_string(port), "-"});
        options.outputFile = _file;
        writeFile(_file, "");
        _socat = std::make_unique<Process>(options);
        // /proc/PID/net is the process's own namespace's.
        const auto udp = "/proc/" + std::to_string(_socat->pid()) + "/net/udp";
        const bool bound = waitUntil(
            [&] { return _socat->running() && readFile(udp).find(portInHex) != std::string::npos; },
            10s);
        if (!bound)
            throw std::runtime_error("socat did not bind port " + std::to_string(port));
    }

    std::string received() const { return readFile(_file); }
    std::vector<std::string> tagged(const std::string& tag) const {
        return linesTagged(received(), tag);
    }

private:
    TempDirectory _directory{"zarvo-receiver"};
    std::filesystem::path _file = _directory.path() / "received";
    std::unique_ptr<Process> _socat;
};

// Sends each of `datagrams` (all of one length) as a datagram of its own, from `from` to the
// other side: socat reads its file one datagram's length at a time.
void send(const ImpairedLink& link, Side from, const std::vector<std::string>& datagrams) {
    TempDirectory directory("zarvo-sender");
    std::string all;
    for (const std::string& datagram : datagrams)
        all += datagram;
    writeFile(directory.path() / "datagrams", all);
    const std::string target = link.address(otherSide(from)) + ":" + std::to_string(port);
    std::string errors;
    ASSERT_EQ(runCommand(link.inNamespace(
                             from, {"socat", "-u", "-b", std::to_string(datagrams.front().size()),
                                    "OPEN:" + (directory.path() / "datagrams").string(),
                                    "UDP4-SENDTO:" + target}),
                         {}, 10s, &errors),
              0)
        << errors;
}

// Sends markers until one arrives. The wire keeps its frames in order, so every datagram sent
// before has then arrived or been lost.
void flush(const ImpairedLink& link, Side from, const Receiver& receiver) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        send(link, from, {marker});
        if (waitUntil([&] { return !receiver.tagged(marker).empty(); }, 1s))
            return;
    }
    FAIL() << "no marker passed in 50";
}

// A network namespace is known by its file's inode; 0 where there is none.
ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

ino_t namespaceOf(pid_t pid) {
    return inodeOf("/proc/" + std::to_string(pid) + "/ns/net");
}

ino_t namedNamespace(const std::string& name) {
    return inodeOf("/run/netns/" + name);
}

// The processes in the named network namespace.
std::vector<pid_t> processesIn(const std::string& name) {
    const ino_t wanted = namedNamespace(name);
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const pid_t pid = std::atoi(entry.path().filename().c_str()); // 0 for "self" and others
        if (pid > 0 && namespaceOf(pid) == wanted)
            found.push_back(pid);
    }
    return found;
}

class NetworkNamespacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root, to make network namespaces";
    }
};

struct WireCase {
    std::string name;
    ImpairedLink::Options wire;
    bool setWhileRunning; // through setWay() after the start, rather than at the start
};

const WireCase wireCases[] = {
    {"Plain", {}, false},
    {"DelayedWithJitter", {{20, 10, 0}, {30, 15, 0}}, true},
    {"LossyFromAToB", {{0, 0, 30}, {}}, false},
    {"LossyFromBToA", {{}, {0, 0, 30}}, true},
};

class WireTest : public NetworkNamespacesTest, public ::testing::WithParamInterface<WireCase> {};

// Each way, a burst of datagrams: without loss they all arrive, in order, delayed or not; with
// 30 % loss some are lost, the others arrive in order.
TEST_P(WireTest, CarriesEachWayAsSet) {
    const WireCase& c = GetParam();
    ImpairedLink link(c.setWhileRunning ? ImpairedLink::Options{} : c.wire);
    if (c.setWhileRunning) {
        link.setWay(Side::A, c.wire.aToB);
        link.setWay(Side::B, c.wire.bToA);
    }
    for (Side from : {Side::A, Side::B}) {
        SCOPED_TRACE(from == Side::A ? "from A to B" : "from B to A");
        const WireWay& way = from == Side::A ? c.wire.aToB : c.wire.bToA;
        Receiver receiver(link, otherSide(from));
        const std::vector<std::string> sent = burst("data");
        send(link, from, sent);
        flush(link, from, receiver);
        const std::vector<std::string> arrived = receiver.tagged("data");
        if (way.lossPercent == 0) {
            EXPECT_EQ(arrived, sent);
            continue;
        }
        // 60 lost expected; fewer than 20 or more than 120 is nine standard deviations off.
        const int lost = burstSize - static_cast<int>(arrived.size());
        EXPECT_GE(lost, 20);
        EXPECT_LE(lost, 120);
        EXPECT_TRUE(std::is_sorted(arrived.begin(), arrived.end()));
        EXPECT_EQ(std::adjacent_find(arrived.begin(), arrived.end()), arrived.end())
            << "a datagram arrived twice";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, WireTest, ::testing::ValuesIn(wireCases),
                         [](const auto& info) { return info.param.name; });

// While partitioned nothing passes either way; once healed everything does again, and nothing
// sent during the partition turns up late. Partitioning or healing twice changes nothing.
TEST_F(NetworkNamespacesTest, APartitionDropsEverythingUntilItHeals) {
    ImpairedLink link;
    Receiver atA(link, Side::A);
    Receiver atB(link, Side::B);
    link.partition();
    link.partition();
    send(link, Side::A, burst("cut"));
    send(link, Side::B, burst("cut"));
    // Counted as they meet the partition: then they can no longer arrive.
    EXPECT_TRUE(waitUntil(
        [&] {
            return link.droppedByPartition(Side::A) >= burstSize &&
                   link.droppedByPartition(Side::B) >= burstSize;
        },
        10s));
    EXPECT_EQ(atA.received(), "");
    EXPECT_EQ(atB.received(), "");

    link.heal();
    link.heal();
    for (Side from : {Side::A, Side::B}) {
        const Receiver& receiver = from == Side::A ? atB : atA;
        send(link, from, burst("healed"));
        flush(link, from, receiver);
        EXPECT_EQ(receiver.tagged("healed"), burst("healed"));
        EXPECT_EQ(receiver.tagged("cut"), std::vector<std::string>{});
    }
}

// After the link goes, its namespaces are gone, and so is every process that was in them.
TEST_F(NetworkNamespacesTest, NothingIsLeftOnceTheLinkGoes) {
    std::vector<std::string> names;
    std::vector<pid_t> processes;
    {
        ImpairedLink link({{10, 5, 5}, {10, 5, 5}});
        link.partition();
        for (Side side : {Side::A, Side::B}) {
            names.push_back(link.namespaceName(side));
            const std::vector<pid_t> inside = processesIn(link.namespaceName(side));
            EXPECT_FALSE(inside.empty()) << "no daemon in " << link.namespaceName(side);
            processes.insert(processes.end(), inside.begin(), inside.end());
        }
    }
    for (const std::string& name : names)
        EXPECT_EQ(namedNamespace(name), 0u) << name << " is still listed";
    for (pid_t pid : processes)
        EXPECT_TRUE(goneOrZombie(pid)) << "process " << pid << " still runs";
}

class ProgramInNamespaceTest : public XvfbSuite<NetworkNamespacesTest> {};

// The real program run inside side A: its lines are read while it runs, its window is on the
// tests' Xvfb outside the namespace, and it ends by Escape as anywhere.
TEST_F(ProgramInNamespaceTest, RunsWithItsWindowOutsideAndItsOutputRead) {
    ImpairedLink link;
    Sandbox sandbox;
    Program program(sandbox, server->environment(), link.launchInNamespace(Side::A, Launch{}));
    ASSERT_TRUE(program.waitForOutput("- init ZarvoEngine OK !\n", 20s))
        << program.output() << program.errorOutput();
    EXPECT_EQ(namespaceOf(program.pid()), namedNamespace(link.namespaceName(Side::A)));
    XClient client(server->display());
    const WindowId window = client.waitForWindow(program.pid());
    client.focus(window);
    client.keyDown(XK_Escape);
    EXPECT_EQ(program.wait(), 0);
    client.keyUp(XK_Escape);
    EXPECT_NE(program.output().find(demoShutdownTrace), std::string::npos) << program.output();
}

} // namespace
