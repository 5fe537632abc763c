// What the engine tells a netplay game, on two real peers on this machine (over the loopback) on
// a real X server: a desync named with its step, a lost peer, and a game that plays on alone
// (tests/programs/netplay_game.cpp).
#include "Ports.h"
#include "Program.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <regex>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

class NetplayGameTest : public XvfbSuite<> {
protected:
    // The host, waiting, then the joiner, each with `extra` and its own words.
    void start(const std::vector<std::string>& extra,
               const std::vector<std::string>& hostOnly = {}) {
        const std::string port = std::to_string(freePort(SOCK_DGRAM));
        std::vector<std::string> hostArguments{"--host", port};
        std::vector<std::string> joinArguments{"--join", port};
        hostArguments.insert(hostArguments.end(), extra.begin(), extra.end());
        hostArguments.insert(hostArguments.end(), hostOnly.begin(), hostOnly.end());
        joinArguments.insert(joinArguments.end(), extra.begin(), extra.end());
        host.emplace(sandbox, server->environment(), NETPLAY_GAME, hostArguments);
        ASSERT_TRUE(host->waitForOutput("netplay: waiting for a peer on port " + port + "\n", 30s))
            << host->output() << host->errorOutput();
        joiner.emplace(sandbox, server->environment(), NETPLAY_GAME, joinArguments);
    }

    Sandbox sandbox;
    std::optional<Program> host;
    std::optional<Program> joiner;
};

// Each peer adds its own player's number at step 25: the state before step 30, the first
// checksum after it, differs. Both peers say so in one line naming that step, play on to the
// end, and end with status 4.
TEST_F(NetplayGameTest, ADesyncIsNamedWithItsStepOnBothPeers) {
    start({"diverge"});
    const std::regex desync("netplay: desync at step 30 \\(checksum [0-9a-f]{8} here, "
                            "[0-9a-f]{8} on the peer\\)\n");
    for (Program* peer : {&*host, &*joiner}) {
        EXPECT_EQ(peer->wait(60s), 4) << peer->output() << peer->errorOutput();
        EXPECT_TRUE(std::regex_search(peer->output(), desync)) << peer->output();
        EXPECT_EQ(peer->timesPrinted("netplay: desync"), 1u) << peer->output();
        EXPECT_NE(peer->output().find("after 240 steps\n"), std::string::npos) << peer->output();
    }
}

// The same game without its divergence: no desync, status 0 on both, the same final line.
TEST_F(NetplayGameTest, TwoPeersOfADeterministicGameEndAlike) {
    start({});
    ASSERT_EQ(host->wait(60s), 0) << host->output() << host->errorOutput();
    ASSERT_EQ(joiner->wait(60s), 0) << joiner->output() << joiner->errorOutput();
    const std::regex last("netplay game: at \\d+ after 240 steps\n$");
    EXPECT_TRUE(std::regex_search(host->output(), last)) << host->output();
    EXPECT_EQ(host->output().substr(host->output().rfind("netplay game: at")),
              joiner->output().substr(joiner->output().rfind("netplay game: at")));
    EXPECT_EQ(host->output().find("desync"), std::string::npos) << host->output();
}

// A peer killed is lost after the silence: by default the game ends there; a game that plays on
// alone (peerLost) reaches its own end.
TEST_F(NetplayGameTest, ALostPeerEndsTheGameOrLeavesItAlone) {
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "alone" : "ends");
        start(alone ? std::vector<std::string>{"alone"} : std::vector<std::string>{});
        ASSERT_TRUE(joiner->waitForOutput("netplay game: step 10\n", 30s)) << joiner->output();
        joiner->kill();
        EXPECT_TRUE(host->waitForOutput("netplay: the peer has been silent for 3 seconds\n", 30s))
            << host->output();
        EXPECT_EQ(host->wait(30s), 0) << host->output() << host->errorOutput();
        const bool reachedTheEnd = host->output().find("after 240 steps\n") != std::string::npos;
        EXPECT_EQ(reachedTheEnd, alone) << host->output();
    }
}

// A game whose init sets up no netplay cannot be played online: run says why and gives 1, and
// the peer is told at once that it left, which ends its game.
TEST_F(NetplayGameTest, AGameThatSetsUpNoNetplayEndsAtItsStart) {
    start({}, {"unset"});
    EXPECT_EQ(host->wait(30s), 1) << host->output();
    EXPECT_NE(host->output().find("netplay: the game sets up no netplay (setUpNetplay)\n"),
              std::string::npos)
        << host->output();
    EXPECT_EQ(joiner->wait(30s), 0) << joiner->output();
    EXPECT_NE(joiner->output().find("netplay: the peer has left\n"), std::string::npos)
        << joiner->output();
}

} // namespace
