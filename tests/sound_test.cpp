// Sound and music as a game plays them, heard: a game (tests/programs/sound_game.cpp) plays its
// programme through OpenAL Soft's wave writer, and the WAV it leaves is read back, as bursts of
// sound between silences.
#include "Files.h"
#include "Program.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

const std::filesystem::path ASSETS = std::filesystem::path(ZARVO_SOURCE_DIR) / "tests/assets/sound";

// What the wave writer wrote: interleaved frames of `channels` samples in [-1, 1].
struct Heard {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
};

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// Its fmt chunk says float or 16-bit samples, plainly or as an extensible header's sub-format.
Heard readWav(const std::filesystem::path& file) {
    const std::string bytes = readFile(file);
    Heard heard;
    int format = 0;
    int bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = littleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            format = littleEndian(bytes, body, 2);
            heard.channels = littleEndian(bytes, body + 2, 2);
            heard.rate = littleEndian(bytes, body + 4, 4);
            bits = littleEndian(bytes, body + 14, 2);
            if (format == 0xFFFE)
                format = littleEndian(bytes, body + 24, 2);
        } else if (id == "data") {
            const std::size_t end = std::min(bytes.size(), body + size);
            for (std::size_t i = body; i + bits / 8 <= end; i += bits / 8) {
                if (format == 3 && bits == 32) {
                    float sample;
                    const std::uint32_t raw = littleEndian(bytes, i, 4);
                    std::memcpy(&sample, &raw, 4);
                    heard.samples.push_back(sample);
                } else if (format == 1 && bits == 16) {
                    heard.samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, i, 2)) /
                                            32768.0f);
                }
            }
        }
        at = body + size + size % 2;
    }
    EXPECT_FALSE(heard.samples.empty())
        << file << ": no float or 16-bit samples (format " << format << ", " << bits << " bits)";
    return heard;
}

// A stretch of sound between silences, in 10 ms windows.
struct Burst {
    double start = 0;
    double end = 0;
    double seconds() const { return end - start; }
};

constexpr double WINDOW = 0.01;

// The mean power of each channel in the window at `at` seconds, and over the channels.
double power(const Heard& heard, double at, int channel = -1) {
    const std::size_t first = static_cast<std::size_t>(at * heard.rate);
    const std::size_t frames = static_cast<std::size_t>(WINDOW * heard.rate);
    double sum = 0;
    for (std::size_t frame = first; frame < first + frames; ++frame)
        for (int c = 0; c < heard.channels; ++c) {
            const std::size_t i = frame * heard.channels + c;
            if ((channel < 0 || channel == c) && i < heard.samples.size())
                sum += double(heard.samples[i]) * heard.samples[i];
        }
    return sum / frames;
}

double meanPower(const Heard& heard, double from, double to, int channel = -1) {
    double sum = 0;
    int windows = 0;
    for (double at = from; at + WINDOW <= to; at += WINDOW, ++windows)
        sum += power(heard, at, channel);
    return windows ? sum / windows : 0;
}

double seconds(const Heard& heard) {
    return double(heard.samples.size()) / heard.channels / heard.rate;
}

// Sound is a window above -40 dB of full scale; a burst ends after 0.2 s of silence.
std::vector<Burst> bursts(const Heard& heard) {
    const double loud = 1e-4;
    std::vector<Burst> found;
    double lastLoud = -1;
    for (double at = 0; at + WINDOW <= seconds(heard); at += WINDOW) {
        if (power(heard, at) < loud)
            continue;
        if (found.empty() || at - lastLoud > 0.2)
            found.push_back({at, at + WINDOW});
        found.back().end = at + WINDOW;
        lastLoud = at;
    }
    return found;
}

std::string describe(const std::vector<Burst>& found) {
    std::string text;
    for (const Burst& burst : found)
        text += std::to_string(burst.start) + "-" + std::to_string(burst.end) + " ";
    return text;
}

class SoundTest : public XvfbSuite<> {
protected:
    // `program` run with OpenAL as the library's driver, OpenAL's output `drivers`; the wave
    // writer's file is `heardFile`.
    Program startGame(const std::string& drivers, const std::vector<std::string>& arguments,
                      const std::string& program = SOUND_GAME) {
        writeFile(home.path() / "allegro5rc", "[audio]\ndriver = openal\n");
        writeFile(home.path() / "alsoft.conf", "[wave]\nfile = " + heardFile.string() + "\n");
        return Program(sandbox,
                       combined(server->environment(),
                                {{"HOME", home.path().string()},
                                 {"ALSOFT_DRIVERS", drivers},
                                 {"ALSOFT_CONF", (home.path() / "alsoft.conf").string()}}),
                       program, arguments);
    }

    // Runs the programme of tests/programs/sound_game.cpp in `mode` and checks what is heard.
    void hearProgramme(const char* mode);

    Sandbox sandbox;
    TempDirectory home{"zarvo-sound"};
    std::filesystem::path heardFile = home.path() / "heard.wav";
};

// What the programme plays is heard, in order: the sound; it at half volume; it panned left; two
// loops together, one stopped (a stale handle stopped meanwhile stops neither); nothing while
// muted; the music looped, paused, resumed and stopped; and the music and a loop at half the
// master volume, still playing when the game ends, its objects destroyed after the library.
// Heard the same under the sync test, each step run again four times: the steps run again play
// nothing, and their plays' handles still stop the loops.
TEST_F(SoundTest, WhatAGamePlaysIsHeard) {
    for (const char* mode : {"play", "sync-play"}) {
        SCOPED_TRACE(mode);
        hearProgramme(mode);
    }
}

void SoundTest::hearProgramme(const char* mode) {
    Program game =
        startGame("wave", {mode, (ASSETS / "tone.wav").string(), (ASSETS / "tone.ogg").string()});
    ASSERT_EQ(game.wait(60s), 0) << game.output() << game.errorOutput();
    EXPECT_EQ(game.output().rfind("sound on\n", 0), 0u) << game.output();
    EXPECT_NE(game.output().find("done\n"), std::string::npos) << game.output();

    const Heard heard = readWav(heardFile);
    ASSERT_GT(heard.channels, 0);
    const std::vector<Burst> found = bursts(heard);
    ASSERT_EQ(found.size(), 7u) << describe(found);
    const Burst &full = found[0], &half = found[1], &left = found[2], &loops = found[3],
                &music = found[4], &resumed = found[5], &last = found[6];

    // The sound is 0.25 s long.
    EXPECT_NEAR(full.seconds(), 0.25, 0.05);
    const double fullPower = meanPower(heard, full.start, full.end);
    EXPECT_NEAR(std::sqrt(meanPower(heard, half.start, half.end) / fullPower), 0.5, 0.05);
    if (heard.channels == 2) {
        EXPECT_LT(meanPower(heard, left.start, left.end, 1),
                  0.01 * meanPower(heard, left.start, left.end, 0));
    }

    // 1.5 s of loops of the 0.25 s sound, the first second two of them (their powers add: one
    // an octave above the other), the rest one.
    EXPECT_GT(loops.seconds(), 1.2);
    const double both = meanPower(heard, loops.start + 0.2, loops.start + 0.8);
    const double one = meanPower(heard, loops.end - 0.4, loops.end - 0.1);
    EXPECT_NEAR(both / one, 2.0, 0.5);
    EXPECT_NEAR(one / fullPower, 1.0, 0.2);

    // 1 s of the 0.5 s music, the same tone as loud, then paused, then the rest: 0.5 s.
    EXPECT_GT(music.seconds(), 0.8);
    EXPECT_NEAR(meanPower(heard, music.start, music.end) / fullPower, 1.0, 0.2);
    EXPECT_GT(resumed.seconds(), 0.3);

    // The music and the loop an octave up, whose powers add, at half the master volume: a quarter
    // of their power.
    EXPECT_NEAR(meanPower(heard, last.start + 0.1, last.end - 0.1) / (2 * fullPower), 0.25, 0.06);
}

TEST_F(SoundTest, AGameWithoutASoundOutputStartsSilentAndSaysWhy) {
    Program game = startGame(
        "no-such-output", {"play", (ASSETS / "tone.wav").string(), (ASSETS / "tone.ogg").string()});
    EXPECT_EQ(game.wait(60s), 0) << game.errorOutput();
    EXPECT_EQ(game.output(), "sound off: Unable to install Audio\ndone\n");
}

// The platformer's music plays from its start, under its jump and coin sounds: its recorded run
// replayed is heard for seconds on end (the tune's only rest is at the end of its 6.9 s loop),
// where the sounds alone are blips of a fraction of a second.
TEST_F(SoundTest, ThePlatformerIsHeard) {
    Program game = startGame("wave", {"--replay", PLATFORMER_DATA "/demo.zrec"}, PLATFORMER);
    ASSERT_EQ(game.wait(60s), 0) << game.output() << game.errorOutput();
    const Heard heard = readWav(heardFile);
    ASSERT_GT(heard.channels, 0);
    double longest = 0;
    for (const Burst& burst : bursts(heard))
        longest = std::max(longest, burst.seconds());
    EXPECT_GT(longest, 3.0) << describe(bursts(heard));
}

// Each file is loaded as a sound and as music: the kinds the library reads load, whatever their
// names; the others give their reason, naming the file, once as a line and once as the error.
TEST_F(SoundTest, FilesLoadOrSayWhyNot) {
    const std::filesystem::path folder = sandbox.directory();
    const std::string wav = readFile(ASSETS / "tone.wav");
    writeFile(folder / "ogg-named.wav", readFile(ASSETS / "tone.ogg"));
    writeFile(folder / "empty.wav", "");
    writeFile(folder / "text.ogg", "not a sound at all\n");
    // A WAV of no channels; an Ogg Vorbis file cut short after its first page.
    std::string noChannels = wav;
    noChannels[22] = noChannels[23] = 0;
    writeFile(folder / "no-channels.wav", noChannels);
    writeFile(folder / "cut.ogg", readFile(ASSETS / "tone.ogg").substr(0, 200));
    // WAV headers whose lengths the library would trust: a gigabyte of data claimed in a small
    // file (allocated and cleared), and a chunk whose length goes back to itself (read for ever).
    std::string claims = wav;
    claims.replace(40, 4, std::string("\x00\x00\x00\x40", 4));
    writeFile(folder / "claims.wav", claims);
    writeFile(folder / "loops.wav",
              wav.substr(0, 12) + "LIST" + std::string("\xf8\xff\xff\xff", 4) + wav.substr(12));
    ASSERT_EQ(mkfifo((folder / "fifo.ogg").c_str(), 0600), 0);

    const struct {
        std::string file;
        std::string outcome;
    } cases[] = {
        {(ASSETS / "tone.wav").string(), "sound loaded 0.250 s; music loaded"},
        {(ASSETS / "tone.flac").string(), "sound loaded 0.250 s; music loaded"},
        {(ASSETS / "tone.ogg").string(), "sound loaded 0.500 s; music loaded"},
        {(folder / "ogg-named.wav").string(), "sound loaded 0.500 s; music loaded"},
        {(folder / "missing.wav").string(), "No such file or directory"},
        {(folder / "empty.wav").string(),
         "not a kind of sound the library reads (WAV, Ogg Vorbis, FLAC)"},
        {(folder / "text.ogg").string(),
         "not a kind of sound the library reads (WAV, Ogg Vorbis, FLAC)"},
        {(folder / "no-channels.wav").string(), "its .wav data cannot be decoded"},
        {(folder / "cut.ogg").string(), "its .ogg data cannot be decoded"},
        {(folder / "fifo.ogg").string(), "it is not a regular file"},
        {(folder / "claims.wav").string(),
         "its \"data\" chunk's length (1073741824) does not fit the file"},
        {(folder / "loops.wav").string(), "its \"LIST\" chunk's length (-8) does not fit the file"},
    };
    std::vector<std::string> arguments = {"load"};
    for (const auto& row : cases)
        arguments.push_back(row.file);
    Program game = startGame("null", arguments);
    ASSERT_EQ(game.wait(60s), 0) << game.output() << game.errorOutput();
    const std::string output = game.output();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file);
        if (row.outcome.rfind("sound loaded", 0) == 0) {
            EXPECT_NE(output.find(row.outcome + "\n"), std::string::npos) << output;
            continue;
        }
        const std::string error = row.file + ": " + row.outcome;
        EXPECT_NE(output.find("sound " + error + " 0.000 s; music " + error + "\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(game.timesPrinted(error + "\n"), 3u) << output;
    }
}

} // namespace
