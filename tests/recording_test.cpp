// The recording's file on its own: what is written is read back as it was, every kind of change
// and runs of steps without any, and the end mark is what makes a recording whole.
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
        }
        // Read while an unfinished writer still holds the file: what it has written out so far.
        return readFile(file);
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
    EXPECT_EQ(read->header()["start"]["speed"], 2);
    EXPECT_EQ(read->steps(), 8);
    StepChanges changes;
    for (const StepChanges& step : steps) {
        ASSERT_TRUE(read->next(changes));
        EXPECT_EQ(shown(changes), shown(step));
    }
    EXPECT_FALSE(read->next(changes));
}

// A session that ended without its end mark (the game stopped short) is a truncated recording;
// the runs of steps without changes are written out at least once a second of steps.
TEST_F(RecordingFileTest, WithoutItsEndMarkARecordingIsTruncated) {
    std::vector<StepChanges> steps(200);
    steps[0].seeds = {1};
    steps[150].keys = {{ALLEGRO_KEY_SPACE, StepChanges::DOWN | StepChanges::PRESSED}};
    const std::string bytes = write(steps, false);
    EXPECT_NE(bytes.find(std::string(1, '\x10') + static_cast<char>(ALLEGRO_KEY_SPACE)),
              std::string::npos);
    std::string error;
    EXPECT_FALSE(RecordingReader::read(bytes, "pong", limits, error));
    EXPECT_EQ(error, "it is truncated");
}

} // namespace
