// `make run` on a machine with a display: scripts/run starts the real program from the
// repository root, and where there is no sound output it hands the program OpenAL's null output,
// so that the audio start-up does not end the demo before it begins.
#include "Program.h"
#include "XClient.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

const std::string nullOutputLine = "make run: no sound output found; starting the demo with "
                                   "OpenAL's null output (ALSOFT_DRIVERS=null)\n";

struct SoundCase {
    std::string name;
    Environment environment;
    bool nullOutput;
};

// OpenAL's own driver list, given as "alsa", fails here: only the script's null output lets the
// audio start. A PulseAudio server named in the environment counts as a sound output, and the
// program then gets the environment as it is (the test harness's null output).
const SoundCase soundCases[] = {
    {"NoSoundOutput", {{"ALSOFT_DRIVERS", "alsa"}}, true},
    {"PulseAudioServerNamed", {{"PULSE_SERVER", "unix:/nonexistent"}}, false},
};

void PrintTo(const SoundCase& sound, std::ostream* out) {
    *out << sound.name;
}

class RunScriptTest : public XvfbSuite<::testing::TestWithParam<SoundCase>> {
protected:
    Sandbox sandbox;
    TempDirectory runtime{"zarvo-runtime"}; // no sound server's socket in it
};

TEST_P(RunScriptTest, StartsTheDemoAndSaysWhenItGivesItTheNullSoundOutput) {
    const SoundCase& sound = GetParam();
    if (sound.nullOutput && machineHasSoundCard())
        GTEST_SKIP() << "this machine has a sound card";
    const std::string buildDirectory = std::filesystem::path(ZARVO_BINARY).parent_path();
    Environment environment = combined(server->environment(), sound.environment);
    environment["XDG_RUNTIME_DIR"] = runtime.path();
    Program run(sandbox, environment, std::string(ZARVO_SOURCE_DIR) + "/scripts/run",
                {buildDirectory});

    ASSERT_TRUE(run.waitForOutput("- init ZarvoEngine OK !\n", 30s))
        << run.output() << run.errorOutput();
    XClient client(server->display());
    client.focus(client.waitForWindow(run.pid()));
    client.keyDown(XK_Escape);
    EXPECT_EQ(run.wait(30s), 0) << run.output();
    client.keyUp(XK_Escape);

    const std::string output = run.output();
    EXPECT_EQ(output.find("make run:"), sound.nullOutput ? 0 : std::string::npos) << output;
    EXPECT_EQ(output.find(nullOutputLine) == 0, sound.nullOutput) << output;
    EXPECT_NE(output.find("- Program terminated OK !\n"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Sound, RunScriptTest, ::testing::ValuesIn(soundCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
