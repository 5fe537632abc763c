// The recording's file on its own: what is written is read back as it was, every kind of change
// and runs of steps without any; the file takes its name once finished, and without its end
// mark it replays up to its last checkpoint.
#include "Files.h"
#include "Recording.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const RecordingLimits limits = recordingLimits();

// What the test compares of a step: its changes, written out.
std::string shown(const StepChanges& changes) {
    std::string text;
    for (const auto& key : changes.keys)
        text += "key " + std::to_string(key.id) + "=" + std::to_string(key.state) + " ";
    for (const auto& button : changes.mouseButtons)
        text += "button " + std::to_string(button.id) + "=" + std::to_string(button.state) + " ";
    if (changes.mouse)
        text += "mouse " + std::to_string(changes.mouse->first) + "," +
                std::to_string(changes.mouse->second) + " ";
    if (changes.wheel)
        text += "wheel " + std::to_string(changes.wheel) + " ";
    for (const auto& pad : changes.pads) {
        std::uint32_t bits;
        std::memcpy(&bits, &pad.strength, sizeof bits);
        text += "pad " + std::to_string(pad.pad) + "." + std::to_string(pad.button) + "=" +
                std::to_string(pad.state) + "/" + std::to_string(bits) + " ";
    }
    if (changes.rebinding)
        text += std::string("rebinding ") + (*changes.rebinding ? "on " : "off ");
    for (std::uint32_t seed : changes.seeds)
        text += "seed " + std::to_string(seed) + " ";
    return text;
}

class RecordingFileTest : public ::testing::Test {
protected:
    std::string write(const std::vector<StepChanges>& steps, bool finish = true) {
        std::string error;
        std::optional<RecordingWriter> writer = RecordingWriter::open(file, error);
        EXPECT_TRUE(writer) << error;
        writer->begin({{"game", "pong"}, {"start", {{"speed", 2}}}});
        for (const StepChanges& step : steps)
            writer->step(step);
        if (finish) {
            EXPECT_TRUE(writer->finish());
            return readFile(file);
        }
        // Read while an unfinished writer still holds the file: what it has written out so far.
        return readFile(file + ".part");
    }

    TempDirectory folder{"zarvo-recording"};
    const std::string file = (folder.path() / "session.zrec").string();
};

TEST_F(RecordingFileTest, WhatIsWrittenIsReadBackStepByStep) {
    std::vector<StepChanges> steps(8);
    steps[0].seeds = {7, 0xFFFFFFFFu};
    steps[1].keys = {{ALLEGRO_KEY_W, StepChanges::DOWN | StepChanges::PRESSED}};
    steps[1].mouseButtons = {{Input::MOUSE_BUTTONS, StepChanges::PRESSED | StepChanges::RELEASED}};
    steps[1].mouse = std::pair{-3, 180};
    steps[1].wheel = -2;
    steps[1].pads = {{0, PAD_UP, StepChanges::DOWN, 1.0f},
                     {40000, PAD_R, 0, 0.3f},
                     {1, FIRST_PAD_BUTTON, StepChanges::DOWN | StepChanges::PRESSED, 0.75f}};
    steps[1].rebinding = true;
    steps[5].keys = {{ALLEGRO_KEY_MAX - 1, StepChanges::RELEASED}};
    steps[5].rebinding = false;
    steps[5].seeds = {0};
    // Steps 2 to 4 and 6, 7 change nothing.
    const std::string bytes = write(steps);

    std::string error;
    std::optional<RecordingReader> read = RecordingReader::read(bytes, "pong", limits, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->header().at("start").at("speed"), 2);
    EXPECT_FALSE(read->cutShort());
    EXPECT_EQ(read->steps(), 8);
    StepChanges changes;
    for (const StepChanges& step : steps) {
        ASSERT_TRUE(read->next(changes));
        EXPECT_EQ(shown(changes), shown(step));
    }
    EXPECT_FALSE(read->next(changes));
}

// A session cut short (the game stopped without its end mark) leaves an older recording of the
// file's name as it was, and its own in the ".part" file: that replays up to its last
// checkpoint, written after the first step and then after each second of steps (181 of 200), and
// says it was cut short, however its last bytes were left.
TEST_F(RecordingFileTest, ASessionCutShortReplaysUpToItsLastCheckpoint) {
    writeFile(file, "an older recording");
    std::vector<StepChanges> steps(200);
    steps[0].seeds = {1};
    steps[150].keys = {{ALLEGRO_KEY_SPACE, StepChanges::DOWN | StepChanges::PRESSED}};
    const std::string bytes = write(steps, false);
    EXPECT_EQ(readFile(file), "an older recording");

    // As written out; with a record begun after it; with zeros where the disk lost the end.
    for (const std::string& cut :
         {bytes, bytes + std::string("\x14\x01", 2), bytes + std::string(10, '\0')}) {
        std::string error;
        std::optional<RecordingReader> read = RecordingReader::read(cut, "pong", limits, error);
        ASSERT_TRUE(read) << error;
        EXPECT_TRUE(read->cutShort());
        EXPECT_EQ(read->steps(), 181);
        StepChanges changes;
        for (int step = 0; step < 181; ++step) {
            ASSERT_TRUE(read->next(changes));
            EXPECT_EQ(shown(changes), shown(steps[step])) << "step " << step;
        }
        EXPECT_FALSE(read->next(changes));
    }
}

// A recording's pad buttons are known by the names its header gives their numbers: one made by
// an engine that numbered them otherwise (without one of today's buttons among them, or in
// another order) replays each button as the same button here; one that names none numbers them
// as the engine's twelve buttons were; a name this engine lacks is refused.
TEST_F(RecordingFileTest, PadButtonsReplayAsTheButtonsTheHeaderNames) {
    const struct {
        const char* padButtons;
        int recordedNumber;
        int replayedAs;
    } cases[] = {
        {R"(["PAD_START","PAD_UP","PAD_DOWN"])", 2, PAD_UP},
        {R"(["PAD_HOME_ONCE","PAD_UP"])", 2, -1}, // a name this engine lacks: refused
        {R"(["PAD_A","PAD_START","PAD_SELECT","PAD_UP"])", 1, PAD_A},
        {nullptr, 7, PAD_A},                 // no names: PAD_A was number 7
        {R"(["PAD_UP"])", 2, PAD_UNDEFINED}, // a number named no button is no button's
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.padButtons ? row.padButtons : "no names");
        std::string error;
        std::optional<RecordingWriter> writer = RecordingWriter::open(file, error);
        ASSERT_TRUE(writer) << error;
        nlohmann::json header = {
            {"game", "pong"}, {"start", nlohmann::json::object()}, {"random", "pcg32"}};
        if (row.padButtons)
            header["padButtons"] = nlohmann::json::parse(row.padButtons);
        writer->begin(header);
        std::vector<StepChanges> steps(2);
        steps[1].pads = {{0, row.recordedNumber, StepChanges::DOWN | StepChanges::PRESSED, 1.0f}};
        for (const StepChanges& step : steps)
            writer->step(step);
        ASSERT_TRUE(writer->finish());

        std::unique_ptr<Session> session = Session::replay(file, "pong", error);
        if (row.replayedAs < 0) {
            EXPECT_FALSE(session);
            EXPECT_EQ(error, "it names a pad button this engine does not have, or one twice: "
                             "\"PAD_HOME_ONCE\"");
            continue;
        }
        ASSERT_TRUE(session) << error;
        bool rebinding = false;
        ASSERT_TRUE(session->beforeStep(rebinding));
        const auto& pads = static_cast<const FrameInput&>(session->input()).padStates();
        for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
            EXPECT_EQ(pads.count(0) && pads.at(0)[id].down, id == row.replayedAs)
                << SNESButtonDico[id];
    }
}

// The header's arrays and objects nest 64 deep at most: a value nested deeper could not be
// copied, compared or written out without running out of stack.
TEST(RecordingHeaderTest, NestsAtMostSixtyFourDeep) {
    for (const int depth : {64, 65}) {
        // {"game":"pong","start":{"a":[[...]]}}: the header and "start" are two of the levels.
        const std::string header = R"({"game":"pong","start":{"a":)" + std::string(depth - 2, '[') +
                                   "1" + std::string(depth - 2, ']') + "}}";
        // Its length in two bytes of LEB128.
        std::string bytes = std::string("ZREC\3") + static_cast<char>(header.size() | 0x80) +
                            static_cast<char>(header.size() >> 7) + header;
        bytes += std::string("\0\xff\x01", 3);
        std::string error;
        EXPECT_EQ(RecordingReader::read(bytes, "pong", limits, error).has_value(), depth == 64)
            << depth << ": " << error;
    }
}

} // namespace
