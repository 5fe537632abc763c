// Presses shorter than a frame: a game that asks the engine whether a key was pressed since its
// last update (tests/programs/press_probe.cpp) sees each tap exactly once, from real key events
// (XTest) on a real X server.
#include "Program.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

const std::size_t TAPS = 5;

class PressTest : public XvfbSuite<> {
protected:
    Sandbox sandbox;
};

TEST_F(PressTest, EachKeyTapShorterThanAFrameIsSeenInExactlyOneUpdate) {
    Program probe(sandbox, server->environment(), PRESS_PROBE);
    ASSERT_TRUE(probe.waitForOutput("ready\n", 30s)) << probe.output() << probe.errorOutput();
    XClient client(server->display());
    client.focus(client.waitForWindow(probe.pid()));

    // Each tap waits for the one before to be seen, so that a tap seen twice shows as one more.
    for (std::size_t tap = 1; tap <= TAPS; ++tap) {
        client.tap(XK_space);
        ASSERT_TRUE(waitUntil([&] { return probe.timesPrinted("pressed space\n") >= tap; }, 10s))
            << "tap " << tap << " not seen:\n"
            << probe.output();
    }
    client.tap(XK_Escape);
    EXPECT_EQ(probe.wait(30s), 0) << probe.output();
    std::string seenOnceEach = "ready\n";
    for (std::size_t tap = 0; tap < TAPS; ++tap)
        seenOnceEach += "pressed space\n";
    EXPECT_EQ(probe.output(), seenOnceEach);
}

} // namespace
