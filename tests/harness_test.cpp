// Checks the test harness itself: real X servers, a real Allegro program driven through XTest,
// pixels and geometry read back, and the virtual gamepad seen by Allegro's joystick driver.
#include "Program.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <nlohmann/json.hpp>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

// Starts real X servers and runs a probe program on them, then compares the lines the probe
// prints, and the pixels and properties read over a second X connection, with what was set up or
// sent. In the window and pad tests the order is fixed: server, program with that server's
// environment, the wait for "display ready", and only then input. Reactions are asynchronous, so
// they are awaited with a time limit rather than read once. The last group needs no X server and
// runs small shell scripts to check output capture, exit statuses and time-outs.
const Rgb probeColour{40, 160, 220};

// The probe program prints what Allegro sees; a test waits for one of its lines.
Program startProbe(const Sandbox& sandbox, const Environment& environment) {
    // EXPECT, not ASSERT, because a function that returns a value cannot use ASSERT. After a
    // time-out the probe is still returned and the test goes on, already marked as failed.
    Program probe(sandbox, environment, HARNESS_PROBE);
    EXPECT_TRUE(probe.waitForOutput("display ready\n", 20s))
        << probe.output() << probe.errorOutput();
    return probe;
}

// `start` is a function rather than a server because the cases are built at static initialization;
// a server runs only when a test calls it.
struct ServerCase {
    std::string name;
    std::function<std::unique_ptr<XServer>()> start;
    std::string expectedMonitors; // as the probe prints them
};

std::string caseName(const ::testing::TestParamInfo<ServerCase>& info) {
    return info.param.name;
}

// Each monitor line gives an index and then corners, not a size: "1920 0 3200 1024" is a monitor
// 3200 - 1920 = 1280 wide and 1024 high, to the right of the first.
const ServerCase serverCases[] = {
    {"Xvfb", [] { return XServer::startXvfb(); }, "adapters 1\nmonitor 0 0 0 1920 1080\n"},
    {"DualXorg", [] { return XServer::startDualXorg(); },
     "adapters 2\nmonitor 0 0 0 1920 1080\nmonitor 1 1920 0 3200 1024\n"},
    {"DualXorgLarge",
     [] {
         return XServer::startDualXorg({2560, 1440}, {1920, 1080});
     },
     "adapters 2\nmonitor 0 0 0 2560 1440\nmonitor 1 2560 0 4480 1080\n"},
};

// Each test gets a fresh server and probe. The member order matters: the probe and the client are
// built from the running server, and reverse destruction ends both before the server goes.
class ProbeTest : public ::testing::TestWithParam<ServerCase> {
protected:
    std::unique_ptr<XServer> server = GetParam().start();
    Sandbox sandbox;
    Program probe{sandbox, server->environment(), HARNESS_PROBE};
    XClient client{server->display()};
    WindowId window = 0;

    // The window shows up before the probe takes its first input state; input sent earlier would
    // be missed.
    void SetUp() override {
        ASSERT_TRUE(probe.waitForOutput("display ready\n", 20s)) << probe.errorOutput();
        window = client.waitForWindow(probe.pid());
    }

    // The line end is part of the match, so "mouse 10 20" is not satisfied by "mouse 10 200".
    bool printed(const std::string& line) { return probe.waitForOutput(line + "\n", 5s); }
};

TEST_P(ProbeTest, SeesTheMonitorsAndFindsTheWindowWithItsGeometryAndTitle) {
    // Read without a further wait: this relies on the probe printing its monitors before "display
    // ready", which SetUp has awaited.
    EXPECT_NE(probe.output().find(GetParam().expectedMonitors), std::string::npos)
        << probe.output() << server->diagnostics();
    const Geometry geometry = client.geometry(window);
    EXPECT_EQ(geometry.width, 320);
    EXPECT_EQ(geometry.height, 200);
    EXPECT_EQ(client.title(window), "harness probe");
}

TEST_P(ProbeTest, ReadsTheWindowPixels) {
    Image image;
    // The window can exist before its first frame is drawn, so it is read again until all 64000
    // pixels match. `image` lives outside the lambda so that a failure can show the last one read.
    EXPECT_TRUE(waitUntil(
        [&] {
            image = client.readPixels(window);
            return image.count(probeColour) == 320 * 200;
        },
        5s))
        << "corner " << image.at(0, 0) << ", centre " << image.at(160, 100);
    const Geometry geometry = client.geometry(window);
    // A strip of the root one pixel wider than the window: x = 319 must still be the window's
    // colour and x = 320 must not, which checks the reported position and width against the
    // screen.
    const Image around = client.readRoot(geometry.x, geometry.y, geometry.width + 1, 1);
    EXPECT_EQ(around.at(geometry.width - 1, 0), probeColour);
    EXPECT_NE(around.at(geometry.width, 0), probeColour);
}

TEST_P(ProbeTest, KeysReachTheFocusedWindowAndEscapeEndsIt) {
    client.focus(window);
    client.holdKey(XK_z);
    EXPECT_TRUE(printed("key z down")) << probe.output();
    EXPECT_TRUE(printed("key z up")) << probe.output();

    client.holdKey(XK_Escape);
    EXPECT_EQ(probe.wait(10s), 0);
    EXPECT_NE(probe.output().find("bye\n"), std::string::npos) << probe.output();
}

TEST_P(ProbeTest, PointerMovesAndClicksInWindowCoordinates) {
    const Geometry geometry = client.geometry(window);
    // The pointer is moved in root coordinates, so the window's origin is added; the probe must
    // report the offset alone.
    client.moveTo(geometry.x + 10, geometry.y + 20);
    EXPECT_TRUE(printed("mouse 10 20")) << probe.output();
    client.buttonDown(1);
    EXPECT_TRUE(printed("mouse buttons 1")) << probe.output();
    client.buttonUp(1);
    EXPECT_TRUE(printed("mouse buttons 0")) << probe.output();
}

INSTANTIATE_TEST_SUITE_P(Servers, ProbeTest, ::testing::ValuesIn(serverCases), caseName);

TEST(XServerTest, ParallelServersGetTheirOwnDisplaysAndReleaseThem) {
    // Kept outside the block, since the servers and their display names are gone when the lock
    // file is checked.
    std::string firstDisplay;
    {
        auto first = XServer::startXvfb(800, 600);
        auto second = XServer::startXvfb(640, 480);
        firstDisplay = first->display();
        EXPECT_NE(first->display(), second->display());
        XClient toFirst(first->display());
        XClient toSecond(second->display());
        // The two widths differ so that each connection proves it reached its own server.
        EXPECT_EQ(DisplayWidth(toFirst.connection(), 0), 800);
        EXPECT_EQ(DisplayWidth(toSecond.connection(), 0), 640);
    }
    // Dropping the colon turns display ":5" into "/tmp/.X5-lock", the file an X server holds while
    // it uses that number.
    EXPECT_FALSE(std::filesystem::exists("/tmp/.X" + firstDisplay.substr(1) + "-lock"));
}

TEST(WindowManagerTest, OpenboxManagesTheWindowAndReportsItsState) {
    auto server = XServer::startXvfb();
    // Started before the probe, so that openbox is there when the window appears.
    server->startWindowManager();
    Sandbox sandbox;
    Program probe = startProbe(sandbox, server->environment());
    XClient client(server->display());
    const WindowId window = client.waitForWindow(probe.pid());

    // Ask for "above" the way a pager does; openbox then lists it in _NET_WM_STATE.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(client.connection(), "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1; // add
    request.xclient.data.l[1] = XInternAtom(client.connection(), "_NET_WM_STATE_ABOVE", False);
    request.xclient.data.l[3] = 2; // from a pager
    // Sent to the root window, where the window manager listens with these masks; the window meant
    // is named inside the message.
    XSendEvent(client.connection(), client.root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(client.connection());

    std::vector<std::string> state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = client.atomProperty(window, "_NET_WM_STATE");
            return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
        },
        5s))
        << ::testing::PrintToString(state);
}

class VirtualPadTest : public ::testing::Test {
protected:
    std::unique_ptr<XServer> server = XServer::startXvfb(640, 480);
    Sandbox sandbox;
};

// `type` chooses between setAxis and setButton; for a button, any value but 0 means pressed.
struct PadEvent {
    int type;
    int code;
    int value;
    std::string expectedLine;
};

TEST_F(VirtualPadTest, AllegroSeesThePadAndItsEvents) {
    VirtualPad pad;
    Program probe = startProbe(sandbox, combined(server->environment(), pad.environment()));
    EXPECT_NE(probe.output().find("joysticks 1\njoystick 0 name=Zarvo Virtual Pad sticks=3 "
                                  "buttons=15\n"),
              std::string::npos)
        << probe.output() << probe.errorOutput();

    // The hat's -1 and 1 and the sticks' -32768 and 32767 must all arrive as -1.000 and 1.000.
    // BTN_SOUTH is released last, after its press has been seen.
    const PadEvent events[] = {
        {EV_ABS, ABS_HAT0Y, -1, "joystick 0 stick 2 axis 1 -1.000"},
        {EV_ABS, ABS_HAT0X, 1, "joystick 0 stick 2 axis 0 1.000"},
        {EV_ABS, ABS_X, -32768, "joystick 0 stick 0 axis 0 -1.000"},
        {EV_ABS, ABS_RY, 32767, "joystick 0 stick 1 axis 1 1.000"},
        {EV_KEY, BTN_SOUTH, 1, "joystick 0 button 0 32767"},
        {EV_KEY, BTN_THUMBR, 1, "joystick 0 button 14 32767"},
        {EV_KEY, BTN_SOUTH, 0, "joystick 0 button 0 0"},
    };
    for (const PadEvent& event : events) {
        if (event.type == EV_ABS)
            pad.setAxis(event.code, event.value);
        else
            pad.setButton(event.code, event.value != 0);
        EXPECT_TRUE(probe.waitForOutput(event.expectedLine + "\n", 5s))
            << event.expectedLine << "\n"
            << probe.output();
    }

    // Once the writer is closed, sending throws, and the probe must survive losing its pad.
    pad.closeWriter();
    EXPECT_THROW(pad.setAxis(ABS_X, 0), std::logic_error);
    EXPECT_TRUE(probe.running());
}

TEST_F(VirtualPadTest, TwoPadsBecomeTwoJoysticks) {
    PadDescription second = PadDescription::standard();
    second.name = "Second Pad";
    VirtualPad pads({PadDescription::standard(), second});
    Program probe = startProbe(sandbox, combined(server->environment(), pads.environment()));
    EXPECT_NE(probe.output().find("joysticks 2\n"), std::string::npos) << probe.output();
    EXPECT_NE(probe.output().find("joystick 1 name=Second Pad sticks=3 buttons=15\n"),
              std::string::npos)
        << probe.output();

    // The last argument is the pad's index, in the order of the descriptions given above.
    pads.setButton(BTN_EAST, true, 1);
    EXPECT_TRUE(probe.waitForOutput("joystick 1 button 1 32767\n", 5s)) << probe.output();
    // Checked only after the press has arrived, so that finding nothing for joystick 0 means
    // something.
    EXPECT_EQ(probe.output().find("joystick 0 button"), std::string::npos) << probe.output();
}

class ProgramTest : public ::testing::Test {
protected:
    Sandbox sandbox;

    Program shell(const std::string& script, const Environment& environment = {}) {
        return Program(sandbox, environment, "/bin/sh", {"-c", script});
    }
};

TEST_F(ProgramTest, RunsInTheSandboxWithItsDataFiles) {
    sandbox.writeConfig("{\"scale\": 2}");
    sandbox.writeDataFile("extra.txt", "extra");
    sandbox.removeDataFile("extra.txt");
    Program program = shell("cat data/config.json; ls data");
    // The script's status is that of `ls`; a failing `cat` shows up only in the output check
    // below.
    EXPECT_EQ(program.wait(), 0);
    EXPECT_NE(program.output().find("{\"scale\": 2}"), std::string::npos);
    EXPECT_EQ(program.output().find("extra.txt"), std::string::npos);
    EXPECT_EQ(sandbox.readDataFile("config.json"), "{\"scale\": 2}");
}

TEST_F(ProgramTest, CapturesOutputAndErrorApartWithTheGivenEnvironment) {
    Program program = shell("echo \"out $ZARVO_HARNESS_VALUE\"; echo err >&2; exit 3",
                            {{"ZARVO_HARNESS_VALUE", "set"}});
    EXPECT_EQ(program.wait(), 3);
    EXPECT_EQ(program.output(), "out set\n");
    EXPECT_EQ(program.errorOutput(), "err\n");
}

TEST_F(ProgramTest, ReportsAKilledProgramAndFailsOnATimeOut) {
    // `exec` replaces the shell with sleep, so the process being waited for is sleep itself and no
    // child is left behind.
    Program sleeper = shell("exec sleep 60");
    EXPECT_FALSE(sleeper.waitForOutput("never", 100ms));
    int status = 0;
    // The time-out is reported as a test failure, which this macro catches and requires. The wait
    // must then give -1 and leave the program no longer running.
    EXPECT_NONFATAL_FAILURE(status = sleeper.wait(100ms), "did not end");
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(sleeper.running());

    Program crashing = shell("kill -SEGV $$");
    // Death by a signal is reported the way a shell does it: 128 + 11 = 139 for SIGSEGV on Linux.
    EXPECT_EQ(crashing.wait(), 128 + SIGSEGV);
}

} // namespace
