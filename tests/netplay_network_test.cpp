// pong played online by two peers over an impaired emulated wire, each in a network namespace of
// its own (the host in side A, the joiner in side B), their windows on the tests' Xvfb: through
// delay, jitter and loss, and a delay past the rollback's reach, both end on the same final state
// with rollbacks no deeper than the limit; a partition that heals is played through; a killed
// peer is reported silent and the other ends; and the netplay game one peer records replays
// offline to the same final state. A peer's player is played by a recording of one paddle
// (tests/assets/netplay): the host's ends with Escape, which ends both peers after the same step.
#include "NetworkNamespaces.h"
#include "Pong.h"
#include "Program.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <regex>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;
using Side = ImpairedLink::Side;

namespace {

constexpr int port = 7000;
const std::string hostRecording = NETPLAY_RECORDINGS "/host.zrec";
const std::string joinerRecording = NETPLAY_RECORDINGS "/joiner.zrec";
// The rollback's limit (docs/engine.md, "Two players online").
constexpr long long mostStepsRunAgain = 8;
// Each way of a link across a continent on a bad day: the guesses of the other's input are often
// wrong.
const WireWay roughWay{50, 10, 5};

// pong's executable and its data folder, copied so that a test can change its settings. Its
// attract mode would start after a fifth of a second without input, were it not off online.
class PongCopy {
public:
    explicit PongCopy(const nlohmann::json& settingsChanged = nlohmann::json::object()) {
        std::filesystem::copy_file(PONG, binary());
        std::filesystem::copy(PONG_DATA, _directory.path() / "data",
                              std::filesystem::copy_options::recursive);
        const std::filesystem::path settingsFile = _directory.path() / "data" / "pong.json";
        nlohmann::json settings = nlohmann::json::parse(readFile(settingsFile));
        settings["attractSeconds"] = 0.2;
        settings.merge_patch(settingsChanged);
        writeFile(settingsFile, settings.dump());
    }

    std::string binary() const { return (_directory.path() / "pong").string(); }
    Launch launch(const std::vector<std::string>& arguments) const {
        Launch started;
        started.binary = binary();
        started.arguments = arguments;
        return started;
    }

private:
    TempDirectory _directory{"zarvo-pong"};
};

// A peer's line at its end: "netplay: N steps, R rollbacks, the deepest D steps, ...".
struct Figures {
    long long steps;
    long long rollbacks;
    long long deepest;
};

std::optional<Figures> figuresIn(const std::string& output) {
    std::smatch match;
    if (!std::regex_search(output, match,
                           std::regex("netplay: (\\d+) steps, (\\d+) rollbacks, the deepest (\\d+) "
                                      "steps, \\d+ steps waited, round trip \\d+ ms\n")))
        return std::nullopt;
    return Figures{std::stoll(match[1]), std::stoll(match[2]), std::stoll(match[3])};
}

std::string outputs(const Program& host, const Program& joiner) {
    return "--- the host's output:\n" + host.output() + host.errorOutput() +
           "--- the joiner's output:\n" + joiner.output() + joiner.errorOutput();
}

class NetplayNetworkTest : public XvfbSuite<> {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root, to make network namespaces";
    }

    // The host in side A, waiting for a peer once this returns.
    std::unique_ptr<Program> startHost(const ImpairedLink& link, const PongCopy& pong,
                                       std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--host", std::to_string(port)});
        auto host =
            std::make_unique<Program>(sandbox, server->environment(),
                                      link.launchInNamespace(Side::A, pong.launch(arguments)));
        EXPECT_TRUE(host->waitForOutput(
            "netplay: waiting for a peer on port " + std::to_string(port) + "\n", 30s))
            << host->output() << host->errorOutput();
        return host;
    }

    // The joiner in side B, joining the host's address.
    std::unique_ptr<Program> startJoiner(const ImpairedLink& link, const PongCopy& pong,
                                         std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(),
                         {"--join", link.address(Side::A) + ":" + std::to_string(port)});
        return std::make_unique<Program>(sandbox, server->environment(),
                                         link.launchInNamespace(Side::B, pong.launch(arguments)));
    }

    // Waits until the ball has moved `moves` times in the joiner's window. A peer runs at most
    // 8 steps past the last input it has of the other's, so more moves than that in one
    // window show both peers playing.
    void waitForPlay(const Program& host, const Program& joiner, int moves = 60) {
        client.waitForWindow(host.pid(), 30s);
        const WindowId window = client.waitForWindow(joiner.pid(), 30s);
        // Both windows lie in the middle of the screen, whose pixels are read: the joiner's on
        // top. No window manager runs to restack them.
        XRaiseWindow(client.connection(), window);
        XSync(client.connection(), False);
        int seen = 0;
        for (int before = pongBall(client.readPixels(window)); seen < moves; ++seen) {
            if (!waitUntil([&] { return pongBall(client.readPixels(window)) != before; }, 10s))
                break;
            before = pongBall(client.readPixels(window));
        }
        EXPECT_EQ(seen, moves) << "the ball stopped in the joiner's window";
    }

    Sandbox sandbox;
    XClient client{server->display()};
};

// Both peers ended with status 0 after the same step on the same final state, neither saw a
// desync nor lost the other, and neither ran steps again deeper than the limit; returns their
// figures.
std::pair<Figures, Figures> expectTheSameEnd(Program& host, Program& joiner) {
    EXPECT_EQ(host.wait(60s), 0) << outputs(host, joiner);
    EXPECT_EQ(joiner.wait(30s), 0) << outputs(host, joiner);
    EXPECT_NE(lastLine(host.output(), "pong: score"), "") << outputs(host, joiner);
    EXPECT_EQ(lastLine(host.output(), "pong: score"), lastLine(joiner.output(), "pong: score"))
        << outputs(host, joiner);
    for (const Program* peer : {&host, &joiner})
        for (const char* line : {"netplay: desync", "netplay: the peer has"})
            EXPECT_EQ(peer->timesPrinted(line), 0u) << outputs(host, joiner);
    const std::optional<Figures> atHost = figuresIn(host.output());
    const std::optional<Figures> atJoiner = figuresIn(joiner.output());
    if (!atHost || !atJoiner) {
        ADD_FAILURE() << "no figures\n" << outputs(host, joiner);
        return {};
    }
    EXPECT_EQ(atHost->steps, atJoiner->steps) << outputs(host, joiner);
    for (const Figures& figures : {*atHost, *atJoiner})
        EXPECT_LE(figures.deepest, mostStepsRunAgain) << outputs(host, joiner);
    return {*atHost, *atJoiner};
}

struct WireCase {
    std::string name;
    WireWay eachWay;
};

const WireCase wireCases[] = {
    {"DelayJitterAndLoss", roughWay},
    // So slow that the steps to run again would pass the limit (10 deep without it, 9 steps
    // each way): the peers wait at it instead.
    {"BeyondTheRollbacksReach", {150, 0, 0}},
};

void PrintTo(const WireCase& wire, std::ostream* out) {
    *out << wire.name;
}

class WireTest : public NetplayNetworkTest, public ::testing::WithParamInterface<WireCase> {};

// The steps are run again, never deeper than the limit, and both peers end on the same state.
TEST_P(WireTest, BothPeersEndAlike) {
    ImpairedLink link({GetParam().eachWay, GetParam().eachWay});
    PongCopy pong;
    const auto host = startHost(link, pong, {"--replay", hostRecording});
    const auto joiner = startJoiner(link, pong, {"--replay", joinerRecording});
    const auto [atHost, atJoiner] = expectTheSameEnd(*host, *joiner);
    EXPECT_GT(atHost.rollbacks + atJoiner.rollbacks, 0) << outputs(*host, *joiner);
}

INSTANTIATE_TEST_SUITE_P(Wires, WireTest, ::testing::ValuesIn(wireCases),
                         [](const auto& info) { return info.param.name; });

// A partition of 3 s, shorter than the silence that loses a peer, stops both peers until it
// heals; then they play on to the same end.
TEST_F(NetplayNetworkTest, APartitionThatHealsIsPlayedThrough) {
    ImpairedLink link;
    PongCopy pong(nlohmann::json{{"peerSilentSeconds", 10}});
    const auto host = startHost(link, pong, {"--replay", hostRecording});
    const auto joiner = startJoiner(link, pong, {"--replay", joinerRecording});
    waitForPlay(*host, *joiner);
    link.partition();
    // The partition's length is the scenario itself.
    std::this_thread::sleep_for(3s);
    EXPECT_GT(link.droppedByPartition(Side::A), 0u);
    EXPECT_GT(link.droppedByPartition(Side::B), 0u);
    link.heal();
    expectTheSameEnd(*host, *joiner);
}

// The joiner killed while playing says nothing more: the host reports it silent after
// "peerSilentSeconds" (3 by default) and ends on its final line. The host plays live and idle
// all along, which offline would start the attract mode: online it has none.
TEST_F(NetplayNetworkTest, APeerKilledIsReportedSilent) {
    ImpairedLink link;
    PongCopy pong;
    const auto host = startHost(link, pong, {});
    const auto joiner = startJoiner(link, pong, {"--replay", joinerRecording});
    waitForPlay(*host, *joiner);
    joiner->kill();
    EXPECT_TRUE(host->waitForOutput("netplay: the peer has been silent for 3 seconds\n", 20s))
        << host->output();
    EXPECT_EQ(host->wait(20s), 0) << host->output() << host->errorOutput();
    EXPECT_NE(lastLine(host->output(), "pong: score"), "") << host->output();
    EXPECT_EQ(host->timesPrinted("netplay: the peer has left"), 0u) << host->output();
    EXPECT_EQ((host->output() + host->errorOutput()).find("attract mode"), std::string::npos)
        << host->output() << host->errorOutput();
}

// The joiner records the game while its player stays idle and the host's recording plays the
// other paddle, over the rough wire; Escape on the joiner's window ends both. The recording holds
// the host's inputs each step was final with, not the joiner's guesses of them, so it replays
// offline to the same end. (The host's recorded paddle returns the ball, so a step of it recorded
// as guessed changes where the ball goes; joiner.zrec's paddle hardly ever meets the ball, which
// is why the joiner records rather than the host.)
TEST_F(NetplayNetworkTest, ARecordedGameReplaysOfflineToTheSameEnd) {
    TempDirectory files("zarvo-netplay-recording");
    const std::string recording = (files.path() / "game.zrec").string();
    PongCopy pong;
    std::string peersEnd;
    {
        ImpairedLink link({roughWay, roughWay});
        const auto host = startHost(link, pong, {"--replay", hostRecording});
        const auto joiner = startJoiner(link, pong, {"--record", recording});
        // Before the host's recording ends the game, after several of its paddle's moves.
        waitForPlay(*host, *joiner, 480);
        client.focus(client.waitForWindow(joiner->pid()));
        client.tap(XK_Escape);
        const auto [atHost, atJoiner] = expectTheSameEnd(*host, *joiner);
        EXPECT_GT(atJoiner.rollbacks, 0) << joiner->output();
        peersEnd = lastLine(joiner->output(), "pong: score");
    }
    Program replay(sandbox, server->environment(), pong.binary(), {"--replay", recording});
    EXPECT_EQ(replay.wait(90s), 0) << replay.output() << replay.errorOutput();
    EXPECT_EQ(lastLine(replay.output(), "pong: score"), peersEnd) << replay.output();
}

} // namespace
