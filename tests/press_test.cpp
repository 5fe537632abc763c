// Presses shorter than a frame: a game that asks the engine whether a key or a pad button was
// pressed since its last update (tests/programs/press_probe.cpp) sees each tap exactly once, from
// real key events (XTest) on a real X server and from the virtual gamepad.
#include "Program.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"

#include <functional>
#include <gtest/gtest.h>
#include <linux/input.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

const std::size_t TAPS = 5;

struct TapCase {
    std::string name;
    // Presses and releases the input at once: both reach the program well within a frame.
    std::function<void(XClient&, VirtualPad&)> tap;
    std::string seen; // the probe's line for the press
};

void PrintTo(const TapCase& tap, std::ostream* out) {
    *out << tap.name;
}

const TapCase tapCases[] = {
    {"Key", [](XClient& keys, VirtualPad&) { keys.tap(XK_space); }, "pressed space\n"},
    {"PadButton",
     [](XClient&, VirtualPad& pad) {
         pad.setButton(BTN_SOUTH, true);
         pad.setButton(BTN_SOUTH, false);
     },
     "pressed A\n"},
    {"PadDirection",
     [](XClient&, VirtualPad& pad) {
         pad.setAxis(ABS_HAT0Y, -1);
         pad.setAxis(ABS_HAT0Y, 0);
     },
     "pressed up\n"},
};

class PressTest : public XvfbSuite<::testing::TestWithParam<TapCase>> {
protected:
    Sandbox sandbox;
    VirtualPad pad;
};

TEST_P(PressTest, EachTapShorterThanAFrameIsSeenInExactlyOneUpdate) {
    const TapCase& tap = GetParam();
    Program probe(sandbox, combined(server->environment(), pad.environment()), PRESS_PROBE);
    ASSERT_TRUE(probe.waitForOutput("ready\n", 30s)) << probe.output() << probe.errorOutput();
    XClient client(server->display());
    client.focus(client.waitForWindow(probe.pid()));

    // Each tap waits for the one before to be seen, so that a tap seen twice shows as one more.
    for (std::size_t count = 1; count <= TAPS; ++count) {
        tap.tap(client, pad);
        ASSERT_TRUE(waitUntil([&] { return probe.timesPrinted(tap.seen) >= count; }, 10s))
            << "tap " << count << " not seen:\n"
            << probe.output();
    }
    client.tap(XK_Escape);
    EXPECT_EQ(probe.wait(30s), 0) << probe.output();
    std::string seenOnceEach = "ready\n";
    for (std::size_t count = 0; count < TAPS; ++count)
        seenOnceEach += tap.seen;
    EXPECT_EQ(probe.output(), seenOnceEach);
}

INSTANTIATE_TEST_SUITE_P(Taps, PressTest, ::testing::ValuesIn(tapCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
