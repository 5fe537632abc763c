// Start-up and shutdown of the real program: its trace from the first line to the last, where
// the markers start, and how a bad settings file, font or cursor image ends the start-up.
#include "Program.h"
#include "Settings.h"
#include "Trace.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"
#include "pixel_bounds.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;
using json = nlohmann::json;

namespace {

json exampleSettings() {
    return json::parse(settingsText());
}

std::string settingsWith(const std::string& key, const json& value) {
    json settings = exampleSettings();
    settings[key] = value;
    return settings.dump(4);
}

std::string settingsWithout(const std::string& key) {
    json settings = exampleSettings();
    settings.erase(key);
    return settings.dump(4);
}

// Checks the output of a start that failed after `head`: one line that holds every text of
// `problem`, then the failed start's end, and nothing else.
void expectFailedStart(Program& program, const std::string& head,
                       const std::vector<std::string>& problem) {
    EXPECT_EQ(program.wait(), 1) << "a failed start ends with status 1, not a crash";
    const std::string output = program.output();
    SCOPED_TRACE("standard output:\n" + output + "\nstandard error:\n" + program.errorOutput());
    ASSERT_EQ(output.compare(0, head.size(), head), 0) << "the start before the problem";
    ASSERT_GE(output.size(), head.size() + demoFailedStartEnd.size());
    EXPECT_EQ(output.substr(output.size() - demoFailedStartEnd.size()), demoFailedStartEnd);
    const std::string line =
        output.substr(head.size(), output.size() - demoFailedStartEnd.size() - head.size());
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    EXPECT_EQ(line.rfind("- ", 0), 0u) << line;
    for (const std::string& text : problem)
        EXPECT_NE(line.find(text), std::string::npos) << "'" << text << "' not in: " << line;
}

// A settings file the game cannot start with. The settings are read before the library
// starts, so these runs need no X server.
struct BadSettingsCase {
    std::string name;
    std::optional<std::string> file; // empty: there is no settings file
    std::string problem;             // the JSON library's text, or the key at fault
};

const BadSettingsCase badSettingsCases[] = {
    {"MissingFile", std::nullopt, "the file is missing or cannot be read"},
    {"EmptyFile", "", "unexpected end of input"},
    {"WhiteSpaceOnly", " \n\t\n  ", "unexpected end of input"},
    {"CutShort", R"({"fullscreen": false, "width": 640,)", "syntax error"},
    {"TrailingText", exampleSettings().dump() + "}", "syntax error"},
    {"Array", "[640, 360]", "cannot use at() with array"},
    {"String", "\"data/config.json\"", "cannot use at() with string"},
    {"Null", "null", "cannot use at() with null"},
    {"NoFullscreen", settingsWithout("fullscreen"), "key 'fullscreen' not found"},
    {"NoWidth", settingsWithout("width"), "key 'width' not found"},
    {"NoHeight", settingsWithout("height"), "key 'height' not found"},
    {"NoScaleWin", settingsWithout("scaleWin"), "key 'scaleWin' not found"},
    {"NoScaleFull", settingsWithout("scaleFull"), "key 'scaleFull' not found"},
    {"NoGridW", settingsWithout("gridW"), "key 'gridW' not found"},
    {"NoGridH", settingsWithout("gridH"), "key 'gridH' not found"},
    {"WidthAsString", settingsWith("width", "640"),
     "\"width\": type must be number, but is string"},
    {"HeightAsBoolean", settingsWith("height", true),
     "\"height\": type must be number, but is boolean"},
    {"ScaleWinAsNull", settingsWith("scaleWin", nullptr),
     "\"scaleWin\": type must be number, but is null"},
    {"GridHAsObject", settingsWith("gridH", json::object()),
     "\"gridH\": type must be number, but is object"},
    {"FullscreenAsNumber", settingsWith("fullscreen", 1),
     "\"fullscreen\": type must be boolean, but is number"},
    {"GridWZero", settingsWith("gridW", 0), "gridW"},
    {"GridHNegative", settingsWith("gridH", -16), "gridH"},
    {"GridWBelowOne", settingsWith("gridW", 0.5), "gridW"},
    {"WidthZero", settingsWith("width", 0), "width"},
};

class BadSettingsTest : public ::testing::TestWithParam<BadSettingsCase> {
protected:
    Sandbox sandbox;
};

TEST_P(BadSettingsTest, EndsTheStartWithOneClearLineAndStatusOne) {
    const BadSettingsCase& bad = GetParam();
    if (bad.file)
        sandbox.writeConfig(*bad.file);
    else
        sandbox.removeDataFile("config.json");
    Program program(sandbox);
    expectFailedStart(
        program, demoConstructionTrace + (bad.file ? demoLoadLine : "JSON file not found ! \n"),
        {"data/config.json", bad.problem});
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsTest, ::testing::ValuesIn(badSettingsCases),
                         [](const auto& info) { return info.param.name; });

TEST(UnreadableSettingsTest, ADirectoryInPlaceOfTheFileEndsTheStartTheSameWay) {
    Sandbox sandbox;
    sandbox.removeDataFile("config.json");
    std::filesystem::create_directory(sandbox.dataPath("config.json"));
    Program program(sandbox);
    expectFailedStart(program, demoConstructionTrace + "JSON file not found ! \n",
                      {"data/config.json", "the file is missing or cannot be read"});
}

// The runs below show a window: one Xvfb server serves the whole suite.
class OnXServerTest : public XvfbSuite<> {
protected:
    Sandbox sandbox;
};

// A data file the game cannot use, and what start-up printed before it found out.
struct BadDataFileCase {
    std::string name;
    std::string file;
    std::optional<std::string> content; // empty: the file is missing
    std::string head;
    std::string problem;
};

const std::string fontProblem = "- Unable to load the font data/Vedra.ttf !";
const std::string cursorProblem = "- Unable to load the cursor image data/mouse_cursor.png !";

const BadDataFileCase badDataFileCases[] = {
    {"FontMissing", "Vedra.ttf", std::nullopt, "", fontProblem},
    {"FontNotAFont", "Vedra.ttf", "not a TrueType font", "", fontProblem},
    {"CursorMissing", "mouse_cursor.png", std::nullopt, "- init Window OK !\n", cursorProblem},
    {"CursorNotAnImage", "mouse_cursor.png", "\x89PNG but not", "- init Window OK !\n",
     cursorProblem},
};

class BadDataFileTest : public OnXServerTest,
                        public ::testing::WithParamInterface<BadDataFileCase> {};

TEST_P(BadDataFileTest, EndsTheStartWithOneClearLineAndStatusOne) {
    const BadDataFileCase& bad = GetParam();
    if (bad.content)
        sandbox.writeDataFile(bad.file, *bad.content);
    else
        sandbox.removeDataFile(bad.file);
    Program program(sandbox, server->environment());
    expectFailedStart(program, demoConstructionTrace + demoLoadLine + bad.head, {bad.problem});
}

INSTANTIATE_TEST_SUITE_P(Files, BadDataFileTest, ::testing::ValuesIn(badDataFileCases),
                         [](const auto& info) { return info.param.name; });

// The real program started on the suite's server, with its window found and focused. The
// pointer starts in the screen's top-left corner, outside the window, so the crosshair and the
// cursor the game draws at the pointer stay at the buffer's top-left corner.
class RunningGame {
public:
    RunningGame(const Sandbox& sandbox, const XServer& server, const Environment& extra = {})
        : client(server.display()) {
        client.moveTo(0, 0);
        program.emplace(sandbox, combined(server.environment(), extra));
        started = program->waitForOutput("- init ZarvoEngine OK !\n", 20s);
        if (started) {
            window = client.waitForWindow(program->pid());
            client.focus(window);
        }
    }

    // Escape, held down until the program has ended (on a busy machine a short press can fall
    // between two frames' polls); the exit status.
    int quit() {
        client.keyDown(XK_Escape);
        const int status = program->wait();
        client.keyUp(XK_Escape);
        return status;
    }

    XClient client;
    std::optional<Program> program;
    bool started = false;
    WindowId window = 0;
};

class TraceTest : public OnXServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(TraceTest, StartsAndShutsDownWithTheWholeTraceInOrder) {
    const int pads = GetParam();
    std::optional<VirtualPad> pad;
    if (pads > 0)
        pad.emplace();
    RunningGame game(sandbox, *server, pad ? pad->environment() : Environment{});
    ASSERT_TRUE(game.started) << game.program->output() << game.program->errorOutput();
    const std::string startUp = demoStartUpTrace(pads);
    EXPECT_EQ(game.program->output(), startUp);

    EXPECT_EQ(game.quit(), 0);
    EXPECT_EQ(game.program->output(), startUp + demoShutdownTrace);
}

INSTANTIATE_TEST_SUITE_P(Joysticks, TraceTest, ::testing::Values(0, 1), [](const auto& info) {
    return info.param ? std::string("VirtualPad") : std::string("NoPad");
});

// The demo's window keeps the library's title, the program's name, and its close button does
// nothing: a click of the left mouse button after it still prints player 0's listing.
TEST_F(OnXServerTest, TheDemoKeepsItsUntitledWindowAndIgnoresTheCloseButton) {
    RunningGame game(sandbox, *server);
    ASSERT_TRUE(game.started) << game.program->output() << game.program->errorOutput();
    EXPECT_EQ(game.client.title(game.window), "zarvo");
    game.client.requestClose(game.window);
    const Geometry window = game.client.geometry(game.window);
    game.client.moveTo(window.x + 10, window.y + 10);
    game.client.buttonDown(1);
    ASSERT_TRUE(game.program->waitForOutput("- init ZarvoEngine OK !\n*** show Controller", 10s))
        << game.program->output();
    game.client.buttonUp(1);
    EXPECT_TRUE(game.program->running());
    EXPECT_EQ(game.quit(), 0);
}

// Both markers start at the buffer's centre in whole pixels. Their lamps are the only pure
// black on screen: four discs of radius 4 at 48 pixels left and right of the centre and 24
// above and below it.
struct CentreCase {
    std::string name;
    json width;
    json height;
};

const CentreCase centreCases[] = {
    {"Even", 320, 240},
    {"OddWidth", 321, 240},
    {"OddHeight", 320, 241},
    {"FractionalWidth", 320.9, 240},
};

class MarkerCentreTest : public OnXServerTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(MarkerCentreTest, MarkersStartAtTheBufferCentre) {
    json settings = exampleSettings();
    settings["width"] = GetParam().width;
    settings["height"] = GetParam().height;
    settings["scaleWin"] = 1; // one screen pixel per buffer pixel
    sandbox.writeConfig(settings.dump());
    RunningGame game(sandbox, *server);
    ASSERT_TRUE(game.started) << game.program->output() << game.program->errorOutput();
    const Geometry geometry = game.client.geometry(game.window);
    EXPECT_EQ(geometry.width, GetParam().width.get<int>());
    EXPECT_EQ(geometry.height, GetParam().height.get<int>());

    const Rgb black{0, 0, 0};
    Image image;
    std::optional<Box> lamps;
    const auto lampsShown = [&] {
        image = game.client.readPixels(game.window);
        lamps = extent(image, [&](Rgb colour) { return colour == black; }, {40, 40, 279, 199});
        // Before the first frame is shown the window is all black.
        return lamps && image.count(black) < 1000;
    };
    ASSERT_TRUE(waitUntil(lampsShown, 5s)) << "no lamp on screen";
    EXPECT_EQ(lamps->left, 160 - 48 - 4);
    EXPECT_EQ(lamps->right, 160 + 48 + 3);
    EXPECT_EQ(lamps->top, 120 - 24 - 4);
    EXPECT_EQ(lamps->bottom, 120 + 24 + 3);
    const std::pair<int, int> lampCentres[] = {{160, 96}, {160, 144}, {112, 120}, {208, 120}};
    for (const auto& [x, y] : lampCentres)
        EXPECT_EQ(image.at(x, y), black) << "lamp at " << x << "," << y;
    EXPECT_NE(image.at(160, 120), black);

    EXPECT_EQ(game.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MarkerCentreTest, ::testing::ValuesIn(centreCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
