// Bindings: a controller's mappings to and from JSON with every check, in this process; the demo
// saving them after each assignment pass and restoring them at start-up, through the real
// program with two virtual pads of different names.
#include "Demo.h"
#include "Files.h"
#include "Trace.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XvfbSuite.h"
#include "stdout_capture.h"
#include <zarvo/Controller.h>
#include <zarvo/Player.h>

#include <gtest/gtest.h>
#include <linux/input.h>
#include <nlohmann/json.hpp>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;
using json = nlohmann::json;

namespace {

// These tests read the engine's lines.
const testing::Environment* const ENGINE_LINES =
    testing::AddGlobalTestEnvironment(new zarvo::test::EngineLinesOn);

// The round trip is asked only of codes that have a name. The counter keeps the loop from passing
// on a table that names hardly anything.
TEST(KeyNameTest, EveryNamedKeyComesBackFromItsName) {
    int named = 0;
    for (int code = 1; code < ALLEGRO_KEY_MAX; ++code) {
        const std::string name = keyName(code);
        // A code without a name gives the empty string, and keyCode turns that into 0, so it could
        // not come back as a code of 1 or more.
        if (name.empty())
            continue;
        ++named;
        EXPECT_EQ(keyCode(name), code) << name;
    }
    EXPECT_EQ(keyName(ALLEGRO_KEY_A), "A");
    EXPECT_EQ(keyName(ALLEGRO_KEY_PAD_0), "PAD_0");
    EXPECT_EQ(keyName(ALLEGRO_KEY_ESCAPE), "ESCAPE");
    EXPECT_EQ(keyName(ALLEGRO_KEY_CAPSLOCK), "CAPSLOCK");
    // 0 and ALLEGRO_KEY_MAX lie just outside the codes walked above: both have no name. In the
    // other direction 0 is the answer for text that names no key, and case counts: "A" is a key,
    // "a" is not.
    EXPECT_EQ(keyName(0), "");
    EXPECT_EQ(keyName(ALLEGRO_KEY_MAX), "");
    EXPECT_EQ(keyCode(""), 0);
    EXPECT_EQ(keyCode("a"), 0);
    EXPECT_GT(named, 100);
}

// Two players with mappings of every kind.
class BindingsTest : public ::testing::Test {
protected:
    // The constructor arguments of Button, as the saved JSON shows them, are the slot, key, place,
    // stick, axis, axis position and pad button. Key 0, position 0.0 and button -1 each mean that
    // this input is absent and is left out of the JSON.
    BindingsTest() {
        players.add(new Player("Zarvo"));
        players.add(new Player("Orkanvale"));
        Controller* zarvo = players.getPlayer(0)->getController();
        zarvo->addButton(PAD_UP,
                         std::make_shared<Button>(PAD_UP, ALLEGRO_KEY_W, 0, 2, 1, -0.73f, -1));
        // Place 1 is given here, but the pad's name and seat are set as well. The saved form then
        // carries "pad" and "seat" and no "place".
        auto button = std::make_shared<Button>(PAD_A, 0, 1, 0, 0, 0.0f, 3);
        button->_padName = "Zarvo Pad Beta";
        button->_padSeat = 1;
        zarvo->addButton(PAD_A, button);
        // Key, pad button and stick in a single record: they are saved side by side in one object,
        // not as a list.
        auto stick = std::make_shared<Button>(PAD_LEFT, ALLEGRO_KEY_Q, 0, 2, 0, -1.0f, 5);
        stick->_padName = "Zarvo Pad Alpha";
        stick->_padSeat = 0;
        zarvo->addButton(PAD_LEFT, stick);
        players.getPlayer(1)->getController()->addButton(
            PAD_DOWN, std::make_shared<Button>(PAD_DOWN, ALLEGRO_KEY_DOWN, 0, 0, 0, 0.0f, -1));
        // Drops what the set-up printed, so that a test comparing the output sees only the lines
        // of its own calls.
        output.take();
    }

    // Declared before the players, so it is built before them and destroyed after them.
    StdoutCapture output;
    PlayerManager players;
};

TEST_F(BindingsTest, ReadableByName) {
    const json saved = players.bindings();
    // The axis position -0.73 is saved only as its sign, direction -1. This mapping has no pad
    // name, so the pad is given by its place.
    EXPECT_EQ(saved.at("Zarvo").at("PAD_UP"),
              json::parse(R"({"key": "W", "place": 0, "stick": 2, "axis": 1, "direction": -1})"));
    EXPECT_EQ(saved.at("Zarvo").at("PAD_A"),
              json::parse(R"({"pad": "Zarvo Pad Beta", "seat": 1, "button": 3})"));
    EXPECT_EQ(saved.at("Zarvo").at("PAD_LEFT"),
              json::parse(R"({"key": "Q", "pad": "Zarvo Pad Alpha", "seat": 0, "button": 5,
                              "stick": 2, "axis": 0, "direction": -1})"));
    // A slot without a mapping is still listed, as an empty object. That is why Orkanvale, with
    // one mapping, has 12 entries.
    EXPECT_EQ(saved.at("Zarvo").at("PAD_START"), json::object());
    EXPECT_EQ(saved.at("Orkanvale").at("PAD_DOWN"), json::parse(R"({"key": "DOWN"})"));
    EXPECT_EQ(saved.at("Orkanvale").size(), 12u);
}

// The players are added in the opposite order, so the bindings must find them by name and not by
// index. The comparison is between saved forms: the position -0.73 need not survive, only its
// direction.
TEST_F(BindingsTest, ComeBackAsTheyWereSaved) {
    const json saved = players.bindings();
    PlayerManager restored;
    restored.add(new Player("Orkanvale"));
    restored.add(new Player("Zarvo"));
    restored.setBindings(saved);
    EXPECT_EQ(restored.bindings(), saved);
}

// Only what the bindings name is replaced; a seat may be left out for the first pad of a name.
TEST_F(BindingsTest, InstallOverTheCurrentMappings) {
    // "PAD_8" is the name of a keyboard key, while "PAD_UP" and "PAD_B" are slots of the
    // controller; the prefix alone does not tell them apart. The second mapping leaves out "seat",
    // which comes back as 0.
    players.setBindings(json::parse(R"({"Orkanvale": {"PAD_UP": {"key": "PAD_8"},
                                        "PAD_B": {"pad": "Some Pad", "button": 0}}})"));
    const json now = players.bindings();
    EXPECT_EQ(now.at("Orkanvale").at("PAD_UP"), json::parse(R"({"key": "PAD_8"})"));
    EXPECT_EQ(now.at("Orkanvale").at("PAD_B"),
              json::parse(R"({"pad": "Some Pad", "seat": 0, "button": 0})"));
    // Two levels of what is not named stay as they were: another slot of the same player, and a
    // player who does not appear in the JSON at all.
    EXPECT_EQ(now.at("Orkanvale").at("PAD_DOWN"), json::parse(R"({"key": "DOWN"})"));
    EXPECT_EQ(now.at("Zarvo").at("PAD_A").at("pad"), "Zarvo Pad Beta");
}

// A button with more than one record is a list of entries, each as one record's.
TEST_F(BindingsTest, AListGivesAButtonSeveralInputs) {
    // The order of the list is kept, and each entry is completed like a lone record: the pad entry
    // comes back with seat 0. A slot holding one record is saved as a plain object, so both forms
    // must be accepted on reading.
    players.setBindings(json::parse(R"({"Orkanvale": {"PAD_A": [
        {"key": "Z"}, {"key": "SPACE"}, {"pad": "Some Pad", "button": 0}]}})"));
    EXPECT_EQ(players.bindings().at("Orkanvale").at("PAD_A"),
              json::parse(R"([{"key": "Z"}, {"key": "SPACE"},
                              {"pad": "Some Pad", "seat": 0, "button": 0}])"));
}

// Bindings that setBindings must refuse. The problem is compared with the whole error text, so a
// change of wording in the engine has to be made here too.
struct BadCase {
    std::string name;
    std::string text;    // the bindings
    std::string problem; // what the error says
};

// GoogleTest finds this overload by the argument's type and uses it when it prints a parameter.
void PrintTo(const BadCase& bad, std::ostream* out) {
    *out << bad.name;
}

// A message leads to the fault by player, slot and, within a list, the index counted from 0: "[1]"
// is the second entry. The range cases take values just past the limit, such as button 32 where 31
// is the last. 18446744073709551615 is 2^64 - 1, which would read as -1 if cut to a signed int,
// and 1.5 would read as 1 if its fraction were dropped; both must be refused as written.
const BadCase badCases[] = {
    {"NotAnObject", R"([1, 2])", "the bindings must be an object, not array"},
    {"UnknownPlayer", R"({"Nobody": {}})", "no player is named \"Nobody\""},
    {"PlayerNotAnObject", R"({"Zarvo": 3})", "Zarvo must be an object, not number"},
    {"UnknownPadButton", R"({"Zarvo": {"PAD_Z": {}}})", "Zarvo: no pad button is named \"PAD_Z\""},
    {"MappingNotAnObject", R"({"Zarvo": {"PAD_UP": "W"}})",
     "Zarvo PAD_UP must be an object or a list of objects, not string"},
    {"ListEntryNotAnObject", R"({"Zarvo": {"PAD_A": [{"key": "Z"}, "SPACE"]}})",
     "Zarvo PAD_A [1] must be an object, not string"},
    {"BadListEntry", R"({"Zarvo": {"PAD_A": [{"key": "Z"}, {"key": "FOO"}]}})",
     "Zarvo PAD_A [1]: no key is named \"FOO\""},
    {"UnknownEntry", R"({"Zarvo": {"PAD_UP": {"keys": "W"}}})",
     "Zarvo PAD_UP: unknown entry \"keys\""},
    {"UnknownKey", R"({"Zarvo": {"PAD_UP": {"key": "FOO"}}})",
     "Zarvo PAD_UP: no key is named \"FOO\""},
    {"KeyNotAName", R"({"Zarvo": {"PAD_UP": {"key": 23}}})",
     "Zarvo PAD_UP: \"key\" must be a key name, not number"},
    {"ButtonOutOfRange", R"({"Zarvo": {"PAD_A": {"pad": "P", "button": 32}}})",
     "Zarvo PAD_A: \"button\" must be a whole number from 0 to 31"},
    {"NegativeButton", R"({"Zarvo": {"PAD_A": {"pad": "P", "button": -1}}})",
     "Zarvo PAD_A: \"button\" must be a whole number from 0 to 31"},
    {"HugeButton", R"({"Zarvo": {"PAD_A": {"pad": "P", "button": 18446744073709551615}}})",
     "Zarvo PAD_A: \"button\" must be a whole number from 0 to 31"},
    {"FractionalButton", R"({"Zarvo": {"PAD_A": {"pad": "P", "button": 1.5}}})",
     "Zarvo PAD_A: \"button\" must be a whole number from 0 to 31"},
    {"ButtonAsText", R"({"Zarvo": {"PAD_A": {"pad": "P", "button": "1"}}})",
     "Zarvo PAD_A: \"button\" must be a whole number from 0 to 31"},
    {"StickOutOfRange", R"({"Zarvo": {"PAD_A": {"pad": "P", "stick": 16, "axis": 0,
                                                  "direction": 1}}})",
     "Zarvo PAD_A: \"stick\" must be a whole number from 0 to 15"},
    {"AxisOutOfRange", R"({"Zarvo": {"PAD_A": {"pad": "P", "stick": 0, "axis": 3,
                                                 "direction": 1}}})",
     "Zarvo PAD_A: \"axis\" must be a whole number from 0 to 2"},
    {"NoDirection", R"({"Zarvo": {"PAD_A": {"pad": "P", "stick": 0, "axis": 1,
                                              "direction": 0}}})",
     "Zarvo PAD_A: \"direction\" must be -1 or 1"},
    {"StickWithoutAxis", R"({"Zarvo": {"PAD_A": {"pad": "P", "stick": 0, "direction": 1}}})",
     "Zarvo PAD_A: a stick needs \"stick\", \"axis\" and \"direction\""},
    {"SeatOutOfRange", R"({"Zarvo": {"PAD_A": {"pad": "P", "seat": 16, "button": 0}}})",
     "Zarvo PAD_A: \"seat\" must be a whole number from 0 to 15"},
    {"PlaceOutOfRange", R"({"Zarvo": {"PAD_A": {"place": -1, "button": 0}}})",
     "Zarvo PAD_A: \"place\" must be a whole number from 0 to 15"},
    {"PadNotAName", R"({"Zarvo": {"PAD_A": {"pad": 1, "button": 0}}})",
     "Zarvo PAD_A: \"pad\" must be the pad's name"},
    {"ButtonWithoutPad", R"({"Zarvo": {"PAD_A": {"button": 0}}})",
     "Zarvo PAD_A: a button or stick needs its \"pad\""},
    {"PadWithoutInput", R"({"Zarvo": {"PAD_A": {"pad": "P"}}})",
     "Zarvo PAD_A: a pad needs a \"button\" or a \"stick\""},
    {"PadAndPlace", R"({"Zarvo": {"PAD_A": {"pad": "P", "place": 0, "button": 0}}})",
     "Zarvo PAD_A: a pad is named by \"pad\" and \"seat\", or by \"place\", not both"},
};

class BadBindingsTest : public BindingsTest, public ::testing::WithParamInterface<BadCase> {};

// Nothing is installed, not even what comes before the fault.
TEST_P(BadBindingsTest, AreRejectedByNameAndChangeNothing) {
    // The fixture's mappings are already installed, so this snapshot would show one that was lost
    // as well as one that was added.
    const json before = players.bindings();
    const json bad = json::parse(GetParam().text);
    try {
        // A good player first, so that a fault in the second one must undo nothing.
        json both = bad;
        // The array case is passed on as it is: indexing a JSON array with a string throws the
        // library's own error before setBindings is reached. In an object the members are kept
        // sorted by key, so "Orkanvale" stands ahead of "Zarvo" although it is added later.
        if (both.is_object())
            both["Orkanvale"] = json::parse(R"({"PAD_UP": {"key": "X"}})");
        players.setBindings(both);
        // FAIL returns from the test, it does not throw, so the handler below sees only errors of
        // setBindings. An exception of another type is not caught here and fails the test.
        FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().problem);
    }
    // Had the players been installed one by one, Orkanvale's PAD_UP would now hold the key X.
    EXPECT_EQ(players.bindings(), before);
}

INSTANTIATE_TEST_SUITE_P(Bindings, BadBindingsTest, ::testing::ValuesIn(badCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // its table and made of letters, digits and underscores.
                             return info.param.name;
                         });

// A bindings file a player may leave: its text, or what stands in its place.
struct HostileFileCase {
    std::string name;
    std::string text;
    // Null when the text is to be written to the file. Otherwise it puts something else at that
    // path, and the text is not used.
    void (*arrange)(const std::filesystem::path& file);
    std::string problem;
};

void PrintTo(const HostileFileCase& hostile, std::ostream* out) {
    *out << hostile.name;
}

// Built by a function because the shared list of unreadable files is joined to the cases written
// here.
std::vector<HostileFileCase> hostileFiles() {
    // The nested arrays stand where the pad's name belongs. The expected problem is the depth and
    // not the wrong type, so the depth limit has to act before the mappings are looked at.
    std::vector<HostileFileCase> cases = {
        {"Nested500000Deep",
         R"({"Zarvo": {"PAD_A": {"pad": )" + nestedArrays(500000) + R"(, "button": 0}}})", nullptr,
         "arrays and objects nest deeper than 64 levels"},
        {"WrongType", R"({"Zarvo": {"PAD_A": {"pad": ["Zarvo Pad Alpha"], "button": 0}}})", nullptr,
         "Zarvo PAD_A: \"pad\" must be the pad's name"},
    };
    for (const UnreadableFile& file : unreadableFiles)
        cases.push_back({file.name, "", file.arrange, "the file cannot be read: " + file.reason});
    return cases;
}

class HostileBindingsFileTest : public BindingsTest,
                                public ::testing::WithParamInterface<HostileFileCase> {
protected:
    TempDirectory directory{"zarvo-bindings"};
    // Initialised from the directory, so it must stay declared after it: members are initialised
    // in the order of their declaration.
    const std::string file = (directory.path() / "bindings.json").string();
};

// One line naming the file and the problem, and every mapping as it was; nothing is read whole or
// waited on.
TEST_P(HostileBindingsFileTest, GiveOneLineAndChangeNoMapping) {
    if (GetParam().arrange)
        GetParam().arrange(file);
    else
        writeFile(file, GetParam().text);
    const json before = players.bindings();
    // Unlike setBindings, this call must not throw for bad content: the problem is reported as a
    // printed line.
    players.loadBindings(file);
    // The whole captured output is compared, so a second line or a different ending fails as well.
    EXPECT_EQ(output.take(), "- Bad bindings in " + file + " : " + GetParam().problem +
                                 " ; the default bindings are used !\n");
    EXPECT_EQ(players.bindings(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileBindingsFileTest, ::testing::ValuesIn(hostileFiles()),
                         [](const ::testing::TestParamInfo<HostileFileCase>& info) {
                             return info.param.name;
                         });

// The player made the file read-only: the save leaves it alone, also for root, who may write
// any file.
TEST_F(BindingsTest, AReadOnlyFileIsNotSavedOver) {
    TempDirectory directory("zarvo-bindings");
    const std::filesystem::path file = directory.path() / "bindings.json";
    writeFile(file, "{}");
    // Without an option the given permissions replace the old ones, which takes the write bit from
    // owner, group and others alike.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    players.saveBindings(file.string());
    EXPECT_EQ(output.take(), "JSON file save impossible ! \n");
    // The directory itself can still be written to, so putting a new file in the old one's place
    // would be possible. Checking the content covers that way of saving too.
    EXPECT_EQ(readFile(file), "{}");
}

// Relative, as the program prints it; the tests reach the same file through the sandbox.
const std::string bindingsFile = "data/bindings.json";
const std::string savedLine = "Json File Saved : " + bindingsFile + "\n";

// Two pads of different names, and the demo on a shared Xvfb.
class SavedBindingsTest : public XvfbSuite<> {
protected:
    SavedBindingsTest()
        : pads({PadDescription::standard("Zarvo Pad Alpha"),
                PadDescription::standard("Zarvo Pad Beta")}) {}

    // Until this has run there is no demo, and listing() and the demo's client cannot be used.
    // Each test therefore calls it first.
    void start() {
        demo = std::make_unique<Demo>(*server, demoConfig(640, 360), pads.environment());
    }

    // Player 0's listing, printed by a left click at every frame. The output comes through a
    // pipe, in pieces: the first listing is whole once the next one has begun.
    std::string listing() {
        // Remembers how much was printed so far, so that a listing from earlier in the run is not
        // taken for the current one.
        const std::size_t before = demo->program().output().size();
        demo->awaitFrames(2);
        const std::string printed = demo->program().output().substr(before);
        const std::size_t start = printed.find("*** show Controller *** \n");
        // The search for the next heading starts one character on, or it would find the same
        // heading again. Without a next heading the text runs to the end of the output; without a
        // first one substr throws and the test fails.
        return printed.substr(start, printed.find("*** show", start + 1) - start);
    }

    // Declared before the demo, so the virtual pads are destroyed after it.
    VirtualPad pads;
    std::unique_ptr<Demo> demo;
};

// Player 0's default slots with the d-pad of the first pad.
const std::string defaultListing = controllerListing({{PAD_UP, "0 0 2 1 -1 -1"},
                                                      {PAD_DOWN, "0 0 2 1 1 -1"},
                                                      {PAD_LEFT, "0 0 2 0 -1 -1"},
                                                      {PAD_RIGHT, "0 0 2 0 1 -1"}});

// A pass answered with the second pad's first button for player 0's up and keys for the rest:
// saved, and restored by the next run, where that button still moves marker 0 up.
TEST_F(SavedBindingsTest, SurviveARestart) {
    start();
    // Measured before any input, as the reference for the marker's movement in the second run.
    const Bounds together = boundsOf(demo->frame(), colour::markerOutline).value_or(Bounds{});
    // The button is held until the program reports the assignment, so that a short click cannot
    // fall between two frames. Each answer below is held in the same way until its OK line.
    demo->client().buttonDown(Button3);
    ASSERT_TRUE(demo->program().waitForOutput("*--- ASSIGN CONTROLLER ---*\n", 5s));
    demo->client().buttonUp(Button3);
    // Seven keys follow the one pad answer, eight answers in all. The first goes to Zarvo's PAD_UP
    // and the last, key 8, to Orkanvale's PAD_RIGHT.
    const KeySymbol keys[] = {XK_2, XK_3, XK_4, XK_5, XK_6, XK_7, XK_8};
    pads.setButton(BTN_SOUTH, true, 1);
    ASSERT_TRUE(demo->program().waitForOutput(" * OK * \n", 5s));
    pads.setButton(BTN_SOUTH, false, 1);
    for (std::size_t answer = 0; answer < std::size(keys); ++answer) {
        demo->client().keyDown(keys[answer]);
        // The OK line is already in the output from the answer before, so the lines are counted.
        // The pad's answer gave the first: key 0 must bring the count to 2, and key 6 to 8.
        ASSERT_TRUE(waitUntil(
            [&] { return demo->program().timesPrinted(" * OK * \n") == answer + 2; }, 5s));
        demo->client().keyUp(keys[answer]);
    }
    // The line is awaited before the file is read, as the last OK alone does not show that the
    // file has been written.
    ASSERT_TRUE(demo->program().waitForOutput(savedLine, 5s)) << demo->program().output();
    const json saved = json::parse(demo->sandbox().readDataFile("bindings.json"));
    // The seat is 0 although this is the second pad: seats are counted among pads of the same
    // name, and this one is the first of its name.
    EXPECT_EQ(saved.at("Zarvo").at("PAD_UP"),
              json::parse(R"({"pad": "Zarvo Pad Beta", "seat": 0, "button": 0})"));
    EXPECT_EQ(saved.at("Orkanvale").at("PAD_RIGHT"), json::parse(R"({"key": "8"})"));
    EXPECT_EQ(demo->quit(), 0);

    demo->restart();
    // Nothing more is printed at start-up for a good file.
    EXPECT_EQ(demo->program().output(), demoStartUpTrace(2));
    pads.setButton(BTN_SOUTH, true, 1);
    // The button stays down until a frame shows a lit lamp and is released before the final frame
    // is taken, so the press has been acted on and is over when the marker is measured.
    demo->frameWhere([](const Image& image) { return image.count(colour::litLamp) > 0; });
    pads.setButton(BTN_SOUTH, false, 1);
    const Image after =
        demo->frameWhere([](const Image& image) { return image.count(colour::litLamp) == 0; });
    const Offset moved = markerOffset(after, together);
    // How far the marker goes depends on how long the button was down, so only the direction is
    // checked. Image rows count downwards: up is a negative dy.
    EXPECT_EQ(moved.dx, 0);
    EXPECT_LT(moved.dy, 0);
    EXPECT_EQ(demo->quit(), 0);
}

// A bindings file that the demo finds at start-up. The problem is the complete text between the
// file's name and the closing words of the printed line.
struct BadFileCase {
    std::string name;
    std::string content;
    std::string problem;
};

void PrintTo(const BadFileCase& bad, std::ostream* out) {
    *out << bad.name;
}

// The text of NotJson is 10 characters long, so the parser reports the end of input at column 11.
// In UnknownPlayer a valid player comes with the unknown one, and the defaults must still be used
// throughout.
const BadFileCase badFiles[] = {
    {"NotJson", "{\"Zarvo\": ",
     "[json.exception.parse_error.101] parse error at line 1, column 11: syntax error while "
     "parsing value - unexpected end of input; expected '[', '{', or a literal"},
    {"WrongType", "[\"Zarvo\"]", "the bindings must be an object, not array"},
    {"UnknownKeyName", R"({"Orkanvale": {"PAD_UP": {"key": "UPWARDS"}}})",
     "Orkanvale PAD_UP: no key is named \"UPWARDS\""},
    {"UnknownPlayer", R"({"Orkanvale": {}, "Player 3": {}})", "no player is named \"Player 3\""},
    {"UnknownPadButton", R"({"Zarvo": {"PAD_TURBO": {"key": "T"}}})",
     "Zarvo: no pad button is named \"PAD_TURBO\""},
    {"NumberOutOfRange",
     R"({"Zarvo": {"PAD_UP": {"pad": "Zarvo Pad Alpha", "stick": 99, "axis": 1, "direction": -1}}})",
     "Zarvo PAD_UP: \"stick\" must be a whole number from 0 to 15"},
};

class BadBindingsFileTest : public SavedBindingsTest,
                            public ::testing::WithParamInterface<BadFileCase> {};

// One line naming the file and the problem, then the defaults and a normal start; the file is
// left as it was.
TEST_P(BadBindingsFileTest, GivesOneLineAndTheDefaults) {
    // The first run only provides the sandbox to put the file in. The program has already started
    // by then, so it is the restart that reads the file.
    start();
    demo->sandbox().writeDataFile("bindings.json", GetParam().content);
    ASSERT_EQ(demo->quit(), 0);
    demo->restart();

    std::string expected = demoStartUpTrace(2);
    // The line belongs just before the game reports its initialisation; the rest of the start-up
    // trace must be the same as without a bindings file.
    expected.insert(expected.find("- init Game OK !\n"),
                    "- Bad bindings in " + bindingsFile + " : " + GetParam().problem +
                        " ; the default bindings are used !\n");
    EXPECT_EQ(demo->program().output(), expected);
    EXPECT_EQ(listing(), defaultListing);
    EXPECT_EQ(demo->quit(), 0);
    // Read after both runs have ended, so leaving the program must not have saved the defaults
    // over the file either.
    EXPECT_EQ(demo->sandbox().readDataFile("bindings.json"), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(Bindings, BadBindingsFileTest, ::testing::ValuesIn(badFiles),
                         [](const ::testing::TestParamInfo<BadFileCase>& info) {
                             return info.param.name;
                         });

// A file that cannot be written: its line, and the program goes on.
TEST_F(SavedBindingsTest, ThatCannotBeSavedGiveOneLineAndTheProgramGoesOn) {
    start();
    // A directory at the file's path cannot be opened for writing by any user, root included, so
    // the test needs no permission bits. It is made after start-up and so does not disturb the
    // loading.
    std::filesystem::create_directory(demo->sandbox().dataPath("bindings.json"));
    demo->client().buttonDown(Button3);
    ASSERT_TRUE(demo->program().waitForOutput("*--- ASSIGN CONTROLLER ---*\n", 5s));
    demo->client().buttonUp(Button3);
    const KeySymbol keys[] = {XK_1, XK_2, XK_3, XK_4, XK_5, XK_6, XK_7, XK_8};
    for (std::size_t answer = 0; answer < std::size(keys); ++answer) {
        // All eight answers are keys here, so key 0 gives the first OK line and the expected count
        // is the index plus 1.
        demo->client().keyDown(keys[answer]);
        ASSERT_TRUE(waitUntil(
            [&] { return demo->program().timesPrinted(" * OK * \n") == answer + 1; }, 5s));
        demo->client().keyUp(keys[answer]);
    }
    // Joining the two lines requires the failure to be reported directly after an answer, with
    // nothing printed between them.
    const std::string impossible = " * OK * \nJSON file save impossible ! \n";
    EXPECT_TRUE(demo->program().waitForOutput(impossible, 5s)) << demo->program().output();
    // A further frame shows that the program still draws after the failed save; a process that
    // merely exists could also be stuck.
    demo->awaitFrames(1);
    EXPECT_TRUE(demo->program().running());
    EXPECT_EQ(demo->quit(), 0);
}

} // namespace
