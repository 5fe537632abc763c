// The settings file through the real program. A file the program cannot start with ends the run
// with one readable line naming data/config.json and the problem, the engine's two error lines
// and exit status 1, before any window opens. Settings that only look wrong (scales out of
// reach, unknown keys) start the program, which shows its buffer at a factor it can show and
// ends normally by Escape.
#include "Files.h"
#include "Program.h"
#include "Settings.h"
#include "Trace.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <pwd.h>
#include <random>
#include <unistd.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

const std::string clearLineStart = "- Bad settings in data/config.json : ";
// A message is read on a terminal: longer than this it no longer reads as one line.
const std::size_t longestClearLine = 400;

// The default settings with the JSON text `value` for `key` (appended when it is not one of
// them), or without `key` when there is no value.
std::string settingsWith(const std::string& key, const std::optional<std::string>& value) {
    return settingsText({{key, value}});
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string randomBytes(std::size_t size) {
    std::mt19937 generator(20240607);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

std::string wholeNumberProblem(const std::string& key, const std::string& range) {
    return "\"" + key + "\" must be a whole number from " + range;
}

const std::string tooDeep = "arrays and objects nest deeper than 64 levels";
const std::string bufferSide = "1 to 8192";
const std::string positive = "1 to 2147483647";
const std::string anyInt = "-2147483648 to 2147483647";

// A settings file the program must refuse: its text, and the words of the problem that the
// clear line must carry.
struct BadCase {
    std::string name;
    std::string text;
    std::string problem;
};

std::string caseName(const ::testing::TestParamInfo<BadCase>& info) {
    return info.param.name;
}

// A failing case is shown by its name, not by its text (ten megabytes for some).
void PrintTo(const BadCase& badCase, std::ostream* out) {
    *out << badCase.name;
}

std::vector<BadCase> badCases() {
    const std::string goodText = settingsText();
    // Nearly as large as a settings file may be (1 MiB).
    const std::size_t megabyte = 1000000;
    const std::size_t deep = 100000;
    std::vector<BadCase> cases = {
        {"Empty", "", "unexpected end of input"},
        {"WhiteSpaceOnly", " \t\n  \r\n\n   ", "unexpected end of input"},
        {"Truncated", goodText.substr(0, goodText.size() / 2), "parse error"},
        {"TopLevelArray", "[false, 640, 360]", "cannot use at() with array"},
        {"TopLevelNumber", "640", "cannot use at() with number"},
        // What a missing file reads as, were it not told apart.
        {"TopLevelZero", "0", "cannot use at() with number"},
        {"TopLevelString", "\"fullscreen\"", "cannot use at() with string"},
        {"TopLevelNull", "null", "cannot use at() with null"},
        {"WidthZero", settingsWith("width", "0"), wholeNumberProblem("width", bufferSide)},
        {"WidthNegative", settingsWith("width", "-640"), wholeNumberProblem("width", bufferSide)},
        {"WidthTooLargeForABitmap", settingsWith("width", "100000"),
         wholeNumberProblem("width", bufferSide)},
        {"HeightZero", settingsWith("height", "0"), wholeNumberProblem("height", bufferSide)},
        {"HeightNegative", settingsWith("height", "-1"), wholeNumberProblem("height", bufferSide)},
        {"HeightTooLargeForABitmap", settingsWith("height", "100000"),
         wholeNumberProblem("height", bufferSide)},
        {"GridWZero", settingsWith("gridW", "0"), wholeNumberProblem("gridW", positive)},
        {"GridWNegative", settingsWith("gridW", "-16"), wholeNumberProblem("gridW", positive)},
        {"GridHZero", settingsWith("gridH", "0"), wholeNumberProblem("gridH", positive)},
        {"GridHFractionBelowOne", settingsWith("gridH", "0.9"),
         wholeNumberProblem("gridH", positive)},
        {"GridHNegative", settingsWith("gridH", "-1"), wholeNumberProblem("gridH", positive)},
        // 2^32 + 640: cut to 32 bits it would read as a good width.
        {"WidthBeyond32Bits", settingsWith("width", "4294967936"),
         wholeNumberProblem("width", bufferSide)},
        {"ScaleWinBeyond32Bits", settingsWith("scaleWin", "2147483648"),
         wholeNumberProblem("scaleWin", anyInt)},
        {"ScaleFullBelow32Bits", settingsWith("scaleFull", "-2147483649"),
         wholeNumberProblem("scaleFull", anyInt)},
        {"GridWBeyond64Bits", settingsWith("gridW", "18446744073709551616"),
         wholeNumberProblem("gridW", positive)},
        {"HeightBeyondADouble", settingsWith("height", "1e400"), "number overflow"},
        {"MegabyteString", settingsWith("width", "\"" + std::string(megabyte, '6') + "\""),
         "\"width\": type must be number, but is string"},
        // The parser quotes the token it stopped in: here the rest of the file.
        {"MegabyteStringNeverClosed",
         settingsWith("width", "\"" + std::string(megabyte, '6')).substr(0, megabyte),
         "missing closing quote"},
        {"BinaryGarbage", randomBytes(64 << 10), "parse error"},
        {"NestedArrays500000Deep", settingsWith("width", nestedArrays(500000)), tooDeep},
        {"NestedObjects100000DeepNeverClosed", repeated("{\"a\": ", deep), tooDeep},
        {"InvalidUtf8InAValue", settingsWith("title", "\"Zarvo \xff\xfe\""), "UTF-8"},
        {"InvalidUtf8InAKey", settingsWith("\xc3\x28", "1"), "UTF-8"},
        // Read as written: joined to the line before, these would read as 640 and "ZarvoEngine".
        {"NumberSplitOverTwoLines", settingsWith("width", "64\n0"),
         "parse error at line 2, column 1"},
        {"LineBreakInAString", settingsWith("title", "\"Zarvo\nEngine\""),
         "parse error at line 2, column 0"},
    };

    // Each key missing, and each key holding every JSON type it does not accept.
    for (const Setting& member : defaultSettings) {
        cases.push_back({"Without_" + member.key, settingsWith(member.key, std::nullopt),
                         "key '" + member.key + "' not found"});
        const bool flag = member.key == "fullscreen";
        const std::string expected = flag ? "boolean" : "number";
        const std::vector<std::pair<std::string, std::string>> wrongValues = {
            {"string", flag ? "\"false\"" : "\"" + *member.value + "\""},
            {flag ? "number" : "boolean", flag ? "0" : "true"},
            {"null", "null"},
            {"array", "[" + *member.value + "]"},
            {"object", "{\"value\": " + *member.value + "}"},
        };
        for (const auto& [type, value] : wrongValues)
            cases.push_back(
                {member.key + "_As_" + type, settingsWith(member.key, value),
                 "\"" + member.key + "\": type must be " + expected + ", but is " + type});
    }
    return cases;
}

bool printable(const std::string& text) {
    for (char c : text)
        if (c != '\n' && (c < ' ' || c > '~'))
            return false;
    return true;
}

class SettingsTest : public XvfbSuite<> {
protected:
    // The program ran into `problem` with its settings and said so in one readable line,
    // followed by the engine's error lines, and ended with status 1 (no crash, no hang).
    static void expectRefused(Program& program, const std::string& problem) {
        EXPECT_EQ(program.wait(), 1);
        const std::string output = program.output();
        const std::size_t start = output.find(clearLineStart);
        ASSERT_NE(start, std::string::npos) << output.substr(0, 2000);
        const std::size_t end = output.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string clearLine = output.substr(start, end - start);
        EXPECT_NE(clearLine.find(problem), std::string::npos) << clearLine.substr(0, 2000);
        EXPECT_LE(clearLine.size(), longestClearLine) << clearLine.substr(0, 2000);
        EXPECT_EQ(clearLine.substr(clearLine.size() - 2), " !");
        EXPECT_EQ(output.substr(end + 1), demoFailedStartEnd) << output.substr(start, 2000);
        EXPECT_TRUE(printable(output)) << "the output holds raw bytes of the file";
        EXPECT_EQ(output.find("- init Window OK"), std::string::npos);
        EXPECT_EQ(program.errorOutput(), "");
    }

    // The file was reported as not found, then as missing or unreadable in the clear line.
    static void expectNotFound(Program& program) {
        expectRefused(program, "the file is missing or cannot be read");
        EXPECT_NE(program.output().find("JSON file not found ! \n" + clearLineStart),
                  std::string::npos)
            << program.output();
    }

    Program run() { return Program(sandbox, server->environment()); }

    Sandbox sandbox;
};

class BadSettingsTest : public SettingsTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSettingsTest, EndsWithOneClearLineAndStatusOne) {
    sandbox.writeConfig(GetParam().text);
    Program program = run();
    expectRefused(program, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsTest, ::testing::ValuesIn(badCases()), caseName);

TEST_F(SettingsTest, AMissingFileIsReportedAsNotFound) {
    sandbox.removeDataFile("config.json");
    Program program = run();
    expectNotFound(program);
}

class UnreadableSettingsTest : public SettingsTest,
                               public ::testing::WithParamInterface<UnreadableFile> {};

// Refused before it is read whole or waited on.
TEST_P(UnreadableSettingsTest, IsReportedAsNotFound) {
    sandbox.removeDataFile("config.json");
    GetParam().arrange(sandbox.dataPath("config.json"));
    Program program = run();
    expectNotFound(program);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableSettingsTest, ::testing::ValuesIn(unreadableFiles),
                         [](const auto& info) { return info.param.name; });

// Root reads any file whatever its permission bits: the program then runs as an ordinary user,
// from a copy in the sandbox, as the build directory may lie where that user cannot go (any
// checkout under /root).
TEST_F(SettingsTest, AnUnreadableFileIsReportedAsNotFound) {
    std::optional<Identity> user;
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody)
            GTEST_SKIP() << "running as root and there is no user 'nobody' to run the program as";
        user = Identity{nobody->pw_uid, nobody->pw_gid};
    }
    using std::filesystem::perms;
    const std::filesystem::path binary = sandbox.directory() / "zarvo";
    std::filesystem::copy_file(Program::defaultBinary(), binary);
    std::filesystem::permissions(binary, perms::others_exec, std::filesystem::perm_options::add);
    std::filesystem::permissions(sandbox.directory(), perms::others_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::permissions(sandbox.dataPath("config.json"), perms::none);
    Program program(sandbox, server->environment(), binary, {}, user);
    expectNotFound(program);
}

// Settings the program starts with: the factor each mode shows, read from the window as the X
// server has it, at start and after Space has switched the mode.
struct RunningCase {
    std::string name;
    std::string scaleWin;
    std::string scaleFull;
    bool fullscreen;
    int windowedFactor;
    int fullscreenFactor;
    std::vector<Setting> extraKeys; // members added to the settings
};

std::string runningCaseName(const ::testing::TestParamInfo<RunningCase>& info) {
    return info.param.name;
}

void PrintTo(const RunningCase& runningCase, std::ostream* out) {
    *out << runningCase.name;
}

// A 640x360 buffer on a 1920x1080 monitor: factor 3 at most, 2 in a framed window.
const RunningCase runningCases[] = {
    {"NegativeScales", "-3", "-3", false, 1, 1, {}},
    {"MostNegativeScalesInFullscreen", "-2147483648", "-2147483648", true, 1, 1, {}},
    {"AbsurdScales", "1000000", "1000000", false, 2, 3, {}},
    {"LargestScalesInFullscreen", "2147483647", "2147483647", true, 2, 3, {}},
    {"FractionalScales", "1.9", "2.99", true, 1, 2, {}},
    {"UnknownKeysAreIgnored",
     "2",
     "0",
     false,
     2,
     3,
     {{"Fullscreen", "7"},
      {"title", R"("Zarvo")"},
      {"players", R"([{"name": null}, 2.5])"},
      {"zzz", "{}"}}},
};

class RunningSettingsTest : public SettingsTest, public ::testing::WithParamInterface<RunningCase> {
protected:
    std::string config() const {
        const RunningCase& c = GetParam();
        std::vector<Setting> changes = {{"fullscreen", c.fullscreen ? "true" : "false"},
                                        {"scaleWin", c.scaleWin},
                                        {"scaleFull", c.scaleFull}};
        changes.insert(changes.end(), c.extraKeys.begin(), c.extraKeys.end());
        return settingsText(changes);
    }

    // The buffer is shown `factor` times enlarged: the whole framed window in windowed mode,
    // centred on black in the monitor-sized fullscreen window.
    static void expectShownAt(XClient& client, WindowId window, bool fullscreen, int factor) {
        const int width = 640 * factor;
        const int height = 360 * factor;
        const Geometry expectedArea =
            fullscreen ? Geometry{0, 0, 1920, 1080}
                       : Geometry{(1920 - width) / 2, (1080 - height) / 2, width, height};
        const Geometry expectedPicture =
            fullscreen ? Geometry{(1920 - width) / 2, (1080 - height) / 2, width, height}
                       : Geometry{0, 0, width, height};
        Geometry area;
        Geometry picture;
        const bool shown = waitUntil(
            [&] {
                area = client.geometry(window);
                if (!(area == expectedArea))
                    return false;
                picture = pictureOf(client.readPixels(window));
                return picture == expectedPicture;
            },
            5s, 50ms);
        EXPECT_TRUE(shown) << (fullscreen ? "fullscreen" : "windowed") << " at factor " << factor
                           << ": window " << area << ", picture " << picture;
    }

    // Where the frame is not black: the buffer's picture inside the window.
    static Geometry pictureOf(const Image& image) {
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.at(x, y) != Rgb{0, 0, 0}) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? Geometry{} : Geometry{left, top, right - left + 1, bottom - top + 1};
    }
};

TEST_P(RunningSettingsTest, RunsAtAFactorItCanShowAndEndsByEscape) {
    const RunningCase& c = GetParam();
    sandbox.writeConfig(config());
    Program program = run();
    ASSERT_TRUE(program.waitForOutput("- init ZarvoEngine OK !\n", 20s))
        << program.output() << program.errorOutput();
    XClient client(server->display());
    const WindowId window = client.waitForWindow(program.pid());
    client.focus(window);

    expectShownAt(client, window, c.fullscreen,
                  c.fullscreen ? c.fullscreenFactor : c.windowedFactor);
    // Keys are held until the program has acted on them, however slow its frames.
    client.keyDown(XK_space);
    expectShownAt(client, window, !c.fullscreen,
                  c.fullscreen ? c.windowedFactor : c.fullscreenFactor);
    client.keyUp(XK_space);

    client.keyDown(XK_Escape);
    EXPECT_EQ(program.wait(), 0);
    client.keyUp(XK_Escape);
    EXPECT_NE(program.output().find("- run ZarvoEngine OK !\n- Program terminated OK !\n"),
              std::string::npos)
        << program.output();
}

INSTANTIATE_TEST_SUITE_P(Settings, RunningSettingsTest, ::testing::ValuesIn(runningCases),
                         runningCaseName);

} // namespace
