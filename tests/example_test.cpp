// The example game, built as a user builds a game on the engine (against the installed package,
// and with the engine as a subdirectory: tests/consumer/build_example.cmake), played on a real X
// server: the keys move the paddles, and Escape ends it with status 0.
#include "Program.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"
#include "pixel_bounds.h"

#include <gtest/gtest.h>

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

    // Holds `key` until the paddle's top has moved the way `moved` wants from where it was.
    void holdUntilMoved(KeySymbol key, Rgb colour, const std::function<bool(int, int)>& moved) {
        int before = -1;
        ASSERT_TRUE(waitUntil([&] { return (before = paddleTop(colour)) >= 0; }, 10s))
            << "no paddle drawn";
        client.keyDown(key);
        EXPECT_TRUE(waitUntil([&] { return moved(before, paddleTop(colour)); }, 10s));
        client.keyUp(key);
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

INSTANTIATE_TEST_SUITE_P(Builds, ExampleTest, ::testing::ValuesIn(builds),
                         [](const auto& info) { return info.param.name; });

} // namespace
