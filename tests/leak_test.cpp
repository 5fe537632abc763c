// A whole run of the real program, from start to Escape, in the sanitizer build with
// LeakSanitizer on: the run goes through both modes, a scale change, the controller listing, a
// full assignment pass and pad input, and no leak may be reported at exit but those that
// lsan.supp lets pass (the graphics driver, the X libraries, one-time library allocations).
#include "Demo.h"
#include "Program.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"

#include <gtest/gtest.h>
#include <linux/input.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

// LeakSanitizer on, with the suppressions; the preloaded line-buffering and pad libraries come
// before the sanitizer's runtime. Mesa's software driver is preloaded too: the GL library loads
// it and unloads it again when the display goes, and what the driver still held then would be
// reported from an unknown module that no suppression can name.
Environment leakChecks(const Environment& pad) {
    return {
        {"ASAN_OPTIONS", "detect_leaks=1:verify_asan_link_order=0"},
        {"LSAN_OPTIONS", std::string("suppressions=") + LSAN_SUPPRESSIONS},
        {"LD_PRELOAD", pad.at("LD_PRELOAD") + " " + MESA_SOFTWARE_DRIVER},
    };
}

// The sanitized program, its software rendering and a busy machine can make a frame slow.
const auto slowFrame = 30s;

class LeakTest : public ::testing::Test {
protected:
    // The pointer rests in the middle of the screen, over the window in every mode.
    void SetUp() override {
        ASSERT_TRUE(program.waitForOutput("- init ZarvoEngine OK !\n", 60s))
            << program.output() << program.errorOutput();
        window = client.waitForWindow(program.pid());
        client.focus(window);
        client.moveTo(960, 540);
    }

    // Holds `key` until the window's width is `width`. The program acts once per press, so the
    // release must be seen by a frame before the key may be pressed again.
    void switchTo(KeySymbol key, int width) {
        client.keyDown(key);
        EXPECT_TRUE(waitUntil([&] { return client.geometry(window).width == width; }, slowFrame))
            << client.geometry(window);
        client.keyUp(key);
        EXPECT_TRUE(awaitFrames(program, client, 1, slowFrame));
    }

    std::size_t printed(const std::string& text) const { return program.timesPrinted(text); }

    std::unique_ptr<XServer> server = XServer::startXvfb();
    VirtualPad pad;
    Sandbox sandbox; // the shipped settings: windowed at factor 2
    Program program{sandbox, combined(combined(server->environment(), pad.environment()),
                                      leakChecks(pad.environment()))};
    XClient client{server->display()};
    WindowId window = 0;
};

TEST_F(LeakTest, ARunFromStartToEscapeLeaksNothing) {
    switchTo(XK_space, 1920);
    switchTo(XK_space, 1280);
    switchTo(XK_KP_1, 640);

    client.buttonDown(3);
    EXPECT_TRUE(program.waitForOutput("*--- ASSIGN CONTROLLER ---*\n", slowFrame));
    client.buttonUp(3);
    // Four directions of each player: keys for the first, the pad for the second.
    const KeySymbol keys[] = {XK_i, XK_k, XK_j, XK_l};
    for (int answer = 0; answer < 8; ++answer) {
        const auto hold = [&](bool down) {
            if (answer < 4)
                down ? client.keyDown(keys[answer]) : client.keyUp(keys[answer]);
            else
                pad.setButton(BTN_SOUTH + answer, down);
        };
        hold(true);
        EXPECT_TRUE(
            waitUntil([&] { return printed(" * OK * \n") > std::size_t(answer); }, slowFrame));
        hold(false);
    }
    pad.setAxis(ABS_HAT0X, 1);
    client.holdKey(XK_Up, 200ms);
    pad.setAxis(ABS_HAT0X, 0);

    client.keyDown(XK_Escape);
    EXPECT_EQ(program.wait(60s), 0) << program.errorOutput();
    client.keyUp(XK_Escape);
    EXPECT_EQ(program.errorOutput().find("LeakSanitizer"), std::string::npos)
        << program.errorOutput();
}

} // namespace
