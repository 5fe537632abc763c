// The sync test (ZarvoGame::syncTest) on real programs on a real X server: a deterministic game
// passes it, one whose steps read the clock is caught at its first step, one that saves no state
// is told so, and pong and the platformer pass it while played with real keys
// (tests/programs/sync_game.cpp, examples/pong, examples/platformer).
#include "Pong.h"
#include "Program.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

#include <regex>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

class SyncTest : public XvfbSuite<> {
protected:
    Sandbox sandbox;
};

TEST_F(SyncTest, CatchesTheFirstStepThatIsNotDeterministic) {
    const struct {
        const char* argument;
        int status;
        std::string output;
    } cases[] = {
        {"", 0, "sync game: at \\d+ after 120 steps\n"},
        {"clock", 4,
         "sync test: step 0 gives another state when run again \\(checksum [0-9a-f]{8}, then "
         "[0-9a-f]{8}\\)\nsync game: at \\d+ after 1 steps\n"},
        {"stateless", 4,
         "sync test: the game saves no state \\(saveState\\)\nsync game: at 0 after 0 steps\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.argument);
        Program game(sandbox, server->environment(), SYNC_GAME,
                     *row.argument ? std::vector<std::string>{row.argument}
                                   : std::vector<std::string>{});
        EXPECT_EQ(game.wait(60s), row.status) << game.errorOutput();
        EXPECT_TRUE(std::regex_match(game.output(), std::regex(row.output))) << game.output();
    }
}

// pong's paddles, its ball and its serves (random) go back and run again every step while both
// players press their keys: no step differs, and pong ends on Escape with its final line.
TEST_F(SyncTest, PongPassesWhilePlayed) {
    Program pong(sandbox, server->environment(), PONG, {"--sync-test"});
    XClient client(server->display());
    const WindowId window = client.waitForWindow(pong.pid(), 30s);
    client.focus(window);
    // Where the ball is: it moves every step.
    const auto ball = [&] { return pongBall(client.readPixels(window)); };
    // Each key held while the ball moves 30 times.
    for (const auto key : {XK_w, XK_Down, XK_s, XK_Up}) {
        client.keyDown(key);
        for (int moves = 0; moves < 30; ++moves) {
            const int before = ball();
            ASSERT_TRUE(waitUntil([&] { return ball() != before; }, 10s)) << pong.output();
        }
        client.keyUp(key);
    }
    client.tap(XK_Escape);
    EXPECT_EQ(pong.wait(30s), 0) << pong.output() << pong.errorOutput();
    EXPECT_EQ(pong.output().find("sync test:"), std::string::npos) << pong.output();
    EXPECT_NE(pong.output().find("pong: score "), std::string::npos) << pong.output();
}

// The platformer's body, speeds, coins, camera and animations go back and run again every step
// while its player runs right and jumps: no step differs, each coin is printed once, and Escape
// ends it with its final line.
TEST_F(SyncTest, ThePlatformerPassesWhilePlayed) {
    Program game(sandbox, server->environment(), PLATFORMER, {"--sync-test"});
    XClient client(server->display());
    const WindowId window = client.waitForWindow(game.pid(), 30s);
    client.focus(window);
    // Keys held before the game takes its events would not be seen: it has once it has drawn.
    const Rgb sky{110, 180, 240};
    ASSERT_TRUE(waitUntil([&] { return client.readPixels(window).count(sky) > 0; }, 10s));
    client.keyDown(XK_Right);
    ASSERT_TRUE(game.waitForOutput("platformer: coin 1 of 18\n", 30s)) << game.output();
    for (int jump = 0; jump < 3; ++jump)
        client.tap(XK_space);
    client.keyUp(XK_Right);
    client.tap(XK_Escape);
    EXPECT_EQ(game.wait(30s), 0) << game.output() << game.errorOutput();
    EXPECT_EQ(game.output().find("sync test:"), std::string::npos) << game.output();
    EXPECT_EQ(game.timesPrinted("platformer: coin 1 of 18\n"), 1u) << game.output();
    EXPECT_NE(game.output().find("platformer: at "), std::string::npos) << game.output();
}

} // namespace
