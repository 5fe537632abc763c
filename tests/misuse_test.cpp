// Calls a game makes on a window that is not there (before init, after done), a second window, a
// game whose init made none, and keys that are none: each answers, never ends the program on a
// signal. Each case runs in a window driver of its own (programs/window_driver.cpp, "misuse"
// mode) on Xvfb, since the crash it guards against would take the test program with it.
#include "Program.h"
#include "XvfbSuite.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zarvo::test;

namespace {

struct MisuseCase {
    std::string name; // the driver's misuse
    // What it prints, in this order, each at the end of a line.
    std::vector<std::string> lines;
    int exitStatus = 0;
};

void PrintTo(const MisuseCase& misuse, std::ostream* out) {
    *out << misuse.name;
}

std::string beforeInit(const std::string& call) {
    return "failure: No window for " + call + ": init has not made one";
}

std::string afterDone(const std::string& call) {
    return "failure: No window for " + call + ": done has closed it";
}

const std::string SECOND_WINDOW = "failure: Unable to make a second window: this one is open";

const MisuseCase misuseCases[] = {
    {"setScale-before-init", {beforeInit("setScale")}},
    {"getMaxScale-before-init", {"getMaxScale 1", beforeInit("getMaxScale")}},
    {"toggleFullScreen-before-init", {"fullscreen 0", beforeInit("toggleFullScreen")}},
    {"switchMonitor-before-init", {beforeInit("switchMonitor")}},
    {"setWindow-before-init", {beforeInit("setWindow")}},
    // x and y are left as they were.
    {"toBuffer-before-init", {"toBuffer -1 -1", beforeInit("toBuffer")}},
    {"setMousePos-before-init", {beforeInit("setMousePos")}},
    {"drawGrid-before-init", {beforeInit("drawGrid")}},
    {"endRender-before-init", {beforeInit("endRender")}},
    {"done-twice", {"done 1", afterDone("done")}},
    {"beginRender-after-done", {afterDone("beginRender")}},
    {"endRender-after-done", {afterDone("endRender")}},
    {"drawGrid-after-done", {afterDone("drawGrid")}},
    {"setScale-after-done", {afterDone("setScale")}},
    {"setMonitor-after-done", {afterDone("setMonitor")}},
    {"setMousePos-after-done", {afterDone("setMousePos")}},
    {"font-after-done", {"font null"}},
    // The second is refused; the first goes on, presents a frame and is closed.
    {"init-twice", {"init 1", SECOND_WINDOW, "- done Window OK "}},
    {"init-after-done", {"init 0", "- done Window OK ", "failure: "}},
    // The name was a temporary's: the window keeps its own copy.
    {"temporary-name", {"name a name made for init"}},
    {"getKey-out-of-range",
     {"getKey -1 0", "getKey 227 0", "getKey 1048576 0", "getKey 1073741824 0"}},
    // getButton of both mappings, then with states, then four Input queries.
    {"mapping-key-out-of-range", {"getButton 0 0 0", "input 0000"}},
    {"getButton-null-states", {"getButton 0 0"}},
    {"game-without-window",
     {"- No window for run: init has not made one ! ", "run 1",
      "failure: No window for run: init has not made one"},
     1},
    // An untitled window, and the game runs.
    {"startWindow-null-title", {"startWindow 0", "run 0"}},
    {"startWindow-twice", {"startWindow 1", "run 0", SECOND_WINDOW}},
};

class MisuseTest : public XvfbSuite<::testing::TestWithParam<MisuseCase>> {};

TEST_P(MisuseTest, AnswersAndEndsWithoutASignal) {
    const MisuseCase& misuse = GetParam();
    Sandbox sandbox;
    Program driver(sandbox, server->environment(), WINDOW_DRIVER, {"misuse", misuse.name});
    EXPECT_EQ(driver.wait(), misuse.exitStatus) << driver.errorOutput();
    const std::string output = driver.output();
    std::size_t from = 0;
    for (const std::string& line : misuse.lines) {
        const std::size_t at = output.find(line + "\n", from);
        ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" after what came before in:\n"
                                         << output << driver.errorOutput();
        from = at + line.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Window, MisuseTest, ::testing::ValuesIn(misuseCases),
                         [](const ::testing::TestParamInfo<MisuseCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
