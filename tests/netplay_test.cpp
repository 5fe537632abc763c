// Netplay on the real pong, two peers on one X server over the loopback: the waiting host drops
// junk on its port and refuses a peer of another game, version or step rate, and waits on; a real
// joiner then plays with it to an Escape, which ends both after the same step; a peer killed is
// reported silent; and a stranger's datagrams and join while two play harm neither
// (tests/programs/netplay_probe.cpp).
#include "Pong.h"
#include "Ports.h"
#include "Program.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <regex>
#include <set>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

const std::string JUNK_SENT = "netplay probe: 300 junk datagrams sent\n";

class NetplayTest : public XvfbSuite<> {
protected:
    NetplayTest() : port(std::to_string(freePort(SOCK_DGRAM))) {}

    // pong hosting on `port`, once it waits for a peer.
    void startHost() {
        host.emplace(hostSandbox, server->environment(), PONG,
                     std::vector<std::string>{"--host", port});
        ASSERT_TRUE(host->waitForOutput("netplay: waiting for a peer on port " + port + "\n", 30s))
            << host->output() << host->errorOutput();
    }
    // pong joining the host, once both play: each one's window opens and its ball moves on
    // further than the steps a peer runs ahead of what it has heard.
    void startJoiner() {
        joiner.emplace(joinerSandbox, server->environment(), PONG,
                       std::vector<std::string>{"--join", "127.0.0.1:" + port});
        hostWindow = client.waitForWindow(host->pid(), 30s);
        joinerWindow = client.waitForWindow(joiner->pid(), 30s);
        ASSERT_NO_FATAL_FAILURE(waitForPlay());
    }
    void waitForPlay() {
        for (const WindowId window : {hostWindow, joinerWindow}) {
            std::set<int> places;
            ASSERT_TRUE(waitUntil(
                [&] {
                    places.insert(pongBall(client.readPixels(window)));
                    return places.size() > 12;
                },
                30s))
                << host->output() << joiner->output();
        }
    }
    // Runs the probe with `arguments` and gives its output; it fails with `status`.
    std::string probe(const std::vector<std::string>& arguments, int status) {
        Program probe(probeSandbox, {}, NETPLAY_PROBE, arguments);
        EXPECT_EQ(probe.wait(30s), status) << probe.output() << probe.errorOutput();
        return probe.output();
    }
    // Escape in the joiner's window: both end after the same step, on the same final line.
    void endWithEscape() {
        client.focus(joinerWindow);
        client.holdKey(XK_Escape);
        for (Program* pong : {&*host, &*joiner})
            EXPECT_EQ(pong->wait(30s), 0) << pong->output() << pong->errorOutput();
        expectFinalLines(*host);
        expectFinalLines(*joiner);
        EXPECT_EQ(lastLine(host->output(), "pong: score "),
                  lastLine(joiner->output(), "pong: score "));
    }
    // The game's final line and the netplay figures.
    static void expectFinalLines(const Program& pong) {
        EXPECT_NE(lastLine(pong.output(), "pong: score "), "") << pong.output();
        EXPECT_TRUE(
            std::regex_match(lastLine(pong.output(), "netplay: "),
                             std::regex("netplay: \\d+ steps, \\d+ rollbacks, the deepest "
                                        "\\d+ steps, \\d+ steps waited, round trip \\d+ ms")))
            << pong.output();
    }

    const std::string port;
    Sandbox hostSandbox, joinerSandbox, probeSandbox;
    XClient client{server->display()};
    std::optional<Program> host, joiner;
    WindowId hostWindow{}, joinerWindow{};
};

// The first one comes after junk on the port, which the waiting host drops.
TEST_F(NetplayTest, TheHostRefusesAnotherGameThenPlaysPong) {
    ASSERT_NO_FATAL_FAILURE(startHost());
    const struct {
        bool junk;
        std::vector<std::string> hello;
        std::string reason;
    } refused[] = {
        {true, {"catch", PONG_VERSION, "60"}, "the host plays pong, not catch"},
        {false,
         {"pong", "9.9", "60"},
         std::string("the host plays pong ") + PONG_VERSION + ", not 9.9"},
        {false, {"pong", PONG_VERSION, "30"}, "the host steps 60 times a second, not 30"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.reason);
        std::vector<std::string> arguments = {"127.0.0.1", port};
        arguments.insert(arguments.end(), row.hello.begin(), row.hello.end());
        if (row.junk)
            arguments.insert(arguments.begin(), "--junk");
        EXPECT_EQ(probe(arguments, 1), (row.junk ? JUNK_SENT : "") +
                                           "netplay probe: the host refused: " + row.reason + "\n");
        EXPECT_TRUE(host->waitForOutput("netplay: a peer was refused: " + row.reason + "\n", 10s))
            << host->output();
    }
    ASSERT_NO_FATAL_FAILURE(startJoiner());
    endWithEscape();
}

TEST_F(NetplayTest, TheHostReportsAPeerKilled) {
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NO_FATAL_FAILURE(startJoiner());
    joiner->kill();
    EXPECT_TRUE(host->waitForOutput("netplay: the peer has been silent for 3 seconds\n", 30s))
        << host->output();
    EXPECT_EQ(host->wait(30s), 0) << host->output() << host->errorOutput();
    expectFinalLines(*host);
}

// Junk datagrams on the host's port, then a third peer that joins: turned away, and the two
// play on.
TEST_F(NetplayTest, AStrangerHarmsNoGame) {
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NO_FATAL_FAILURE(startJoiner());
    EXPECT_EQ(probe({"--junk", "127.0.0.1", port, "pong", PONG_VERSION, "60"}, 1),
              JUNK_SENT + "netplay probe: the host did not answer\n");
    ASSERT_NO_FATAL_FAILURE(waitForPlay());
    endWithEscape();
}

} // namespace
