// The example game, built as a user builds a game on the engine (against the installed package,
// and with the engine as a subdirectory: tests/consumer/build_example.cmake), played on a real X
// server: the keys move the paddles, and Escape ends it with status 0.
#include "Program.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"
#include "pixel_bounds.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <nlohmann/json.hpp>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

struct Build {
    std::string name;
    std::string binary;
};

const Build builds[] = {
    {"InstalledPackage", EXAMPLE_BUILDS "/installed/pong"},
    {"Subdirectory", EXAMPLE_BUILDS "/subdirectory/pong/pong"},
};

void PrintTo(const Build& build, std::ostream* out) {
    *out << build.name;
}

const Rgb leftPaddle{0, 200, 255};
const Rgb rightPaddle{255, 200, 0};

class ExampleTest : public XvfbSuite<::testing::TestWithParam<Build>> {
protected:
    // The top edge of a paddle in the window's picture.
    int paddleTop(Rgb colour) {
        const Image picture = client.readPixels(window);
        const auto paddle = extent(
            picture, [&](Rgb pixel) { return pixel == colour; },
            Box{0, 0, picture.width() - 1, picture.height() - 1});
        return paddle ? paddle->top : -1;
    }

    // Holds an input until the paddle's top has moved the way `moved` wants from where it was.
    void holdUntilMoved(const std::function<void(bool)>& hold, Rgb colour,
                        const std::function<bool(int, int)>& moved) {
        int before = -1;
        ASSERT_TRUE(waitUntil([&] { return (before = paddleTop(colour)) >= 0; }, 10s))
            << "no paddle drawn";
        hold(true);
        EXPECT_TRUE(waitUntil([&] { return moved(before, paddleTop(colour)); }, 10s));
        hold(false);
    }
    void holdUntilMoved(KeySymbol key, Rgb colour, const std::function<bool(int, int)>& moved) {
        holdUntilMoved([&](bool down) { down ? client.keyDown(key) : client.keyUp(key); }, colour,
                       moved);
    }

    int quit(Program& game) {
        client.keyDown(XK_Escape);
        const int status = game.wait(30s);
        client.keyUp(XK_Escape);
        return status;
    }

    Sandbox sandbox;
    XClient client{server->display()};
    WindowId window = 0;
};

TEST_P(ExampleTest, KeysMoveThePaddlesAndEscapeEndsTheGame) {
    Program game(sandbox, server->environment(), GetParam().binary);
    window = client.waitForWindow(game.pid(), 30s);
    client.focus(window);

    holdUntilMoved(XK_w, leftPaddle, [](int before, int now) { return now >= 0 && now < before; });
    holdUntilMoved(XK_Down, rightPaddle, [](int before, int now) { return now > before; });

    client.keyDown(XK_Escape);
    EXPECT_EQ(game.wait(30s), 0) << game.output() << game.errorOutput();
    client.keyUp(XK_Escape);
}

// Each player's pad is laid out by position: its d-pad moves the paddle. The bindings saved at the
// end bring each pad back to its player in the next game, although the pads are listed the other
// way round then.
TEST_P(ExampleTest, EachPadKeepsItsPaddleFromOneGameToTheNext) {
    const PadDescription alpha = PadDescription::standard("Zarvo Pad Alpha");
    const PadDescription beta = PadDescription::standard("Zarvo Pad Beta");
    const auto up = [](int before, int now) { return now >= 0 && now < before; };
    {
        VirtualPad pads({alpha, beta});
        Program game(sandbox, combined(server->environment(), pads.environment()),
                     GetParam().binary);
        window = client.waitForWindow(game.pid(), 30s);
        client.focus(window);
        holdUntilMoved([&](bool down) { pads.setAxis(ABS_HAT0Y, down ? -1 : 0, 0); }, leftPaddle,
                       up);
        holdUntilMoved([&](bool down) { pads.setAxis(ABS_HAT0Y, down ? -1 : 0, 1); }, rightPaddle,
                       up);
        EXPECT_EQ(quit(game), 0) << game.output() << game.errorOutput();
    }
    const nlohmann::json saved = nlohmann::json::parse(sandbox.readDataFile("bindings.json"));
    EXPECT_EQ(saved.at("Right").at("PAD_UP"),
              nlohmann::json::parse(R"({"key": "UP", "pad": "Zarvo Pad Beta", "seat": 0,
                                        "stick": 2, "axis": 1, "direction": -1})"));

    VirtualPad pads({beta, alpha});
    Program game(sandbox, combined(server->environment(), pads.environment()), GetParam().binary);
    window = client.waitForWindow(game.pid(), 30s);
    client.focus(window);
    holdUntilMoved([&](bool down) { pads.setAxis(ABS_HAT0Y, down ? -1 : 0, 0); }, rightPaddle, up);
    holdUntilMoved([&](bool down) { pads.setAxis(ABS_HAT0Y, down ? -1 : 0, 1); }, leftPaddle, up);
    EXPECT_EQ(quit(game), 0) << game.output() << game.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Builds, ExampleTest, ::testing::ValuesIn(builds),
                         [](const auto& info) { return info.param.name; });

} // namespace
