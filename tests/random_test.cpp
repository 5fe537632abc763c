// random: every value of its range as likely as the others, none past INT_MAX, the same numbers
// from the same seed on every platform; and a replay drawing from the generator its recording
// was made with.
#include "Files.h"
#include "Random.h"
#include "Session.h"
#include <zarvo/Misc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace {

std::vector<int> draws(int begin, int count, int times) {
    std::vector<int> values;
    for (int i = 0; i < times; ++i)
        values.push_back(random(begin, count));
    return values;
}

// The example of PCG's C library (seed 42, stream 54) and the numbers it publishes for it.
TEST(RandomTest, TheGeneratorGivesPcg32sPublishedNumbers) {
    Pcg32 generator(42, 54);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 6; ++i)
        first.push_back(generator.next());
    EXPECT_EQ(first, (std::vector<std::uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293,
                                                 0xbfa4784b, 0xcbed606e}));
}

// Worked out apart from the engine's code, and the same on every platform.
struct Sequence {
    const char* name;
    RandomGenerator generator;
    unsigned seed;
    int begin;
    int count;
    std::vector<int> first;
};

TEST(RandomTest, ASeedGivesTheSameNumbersOnEveryPlatform) {
    const Sequence sequences[] = {
        {"pcg32", RandomGenerator::Pcg32, 42, 0, 100, {63, 48, 72, 51, 74, 79, 74, 50}},
        {"pcg32, the widest range",
         RandomGenerator::Pcg32,
         1,
         INT_MIN,
         INT_MAX,
         {-843714861, -2045182429, -414450570, -1055522327}},
        // The C standard's example of rand: its well-known numbers from seed 1.
        {"the older generator",
         RandomGenerator::StandardExample,
         1,
         0,
         32768,
         {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419}},
    };
    for (const Sequence& sequence : sequences) {
        drawFrom(sequence.generator);
        seedRandom(sequence.seed);
        EXPECT_EQ(draws(sequence.begin, sequence.count, static_cast<int>(sequence.first.size())),
                  sequence.first)
            << sequence.name;
    }
    drawFrom(RandomGenerator::Pcg32);
}

// A million draws reach both ends of the range, stay within it and fall below its middle as
// often as they should: a 32-bit number taken modulo 3 x 2^29 would favour the lower values
// (56% below the middle), 15 bits would never pass 32767. The range ends at INT_MAX, with no
// overflow (the sanitizer build checks).
struct Range {
    int begin;
    int count;
    int lowest;
    int highest;
};

TEST(RandomTest, EveryValueOfTheRangeComesAsOftenAsTheOthers) {
    const Range ranges[] = {
        {5, 3, 5, 7},
        {0, 100000, 0, 99999},
        {-1000, 3 << 29, -1000, (3 << 29) - 1001},
        {INT_MIN, INT_MAX, INT_MIN, -2},
        {2, INT_MAX, 2, INT_MAX},
        {INT_MAX - 2, 10, INT_MAX - 2, INT_MAX},
        {INT_MAX, 10, INT_MAX, INT_MAX},
    };
    const int times = 1000000;
    seedRandom(2027);
    for (const Range& range : ranges) {
        const std::vector<int> values = draws(range.begin, range.count, times);
        const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
        const std::int64_t span = std::int64_t{range.highest} - range.lowest + 1;
        const std::int64_t middle = range.lowest + span / 2;
        const auto below =
            std::count_if(values.begin(), values.end(), [&](int value) { return value < middle; });
        const std::string name =
            "random(" + std::to_string(range.begin) + ", " + std::to_string(range.count) + ")";
        EXPECT_GE(*lowest, range.lowest) << name;
        EXPECT_LE(*lowest - std::int64_t{range.lowest}, span / 1000) << name;
        EXPECT_LE(*highest, range.highest) << name;
        EXPECT_LE(range.highest - std::int64_t{*highest}, span / 1000) << name;
        EXPECT_NEAR(static_cast<double>(below) / times, static_cast<double>(span / 2) / span, 0.005)
            << name;
    }
}

// A replay seeds with the recorded seed in place of the game's and draws from the generator the
// recording was made with: the older one for a recording that names none (those made before
// recordings named theirs). Once the replay has gone, random draws from PCG32 again.
struct Replayed {
    const char* name;
    std::function<void(const std::string& file)> record; // seeds with 1 before the first step
    std::vector<int> draws;
};

const std::vector<int> PCG32_FROM_SEED_1 = {19893, 1560, 26443, 16662, 18975, 3514, 22511, 25786};

TEST(RandomTest, AReplayDrawsFromTheGeneratorItsRecordingWasMadeWith) {
    const Replayed recordings[] = {
        {"made before recordings named their generator",
         [](const std::string& file) {
             const std::string header = R"({"game":"test","start":{},"stepsPerSecond":60})";
             writeFile(file, std::string("ZREC\x01", 5) + static_cast<char>(header.size()) +
                                 header + std::string("\x16\x01\x00\xff\x01", 5));
         },
         {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419}},
        {"made now",
         [](const std::string& file) {
             std::string error;
             const std::unique_ptr<Session> session = Session::recording(file, "test", error);
             ASSERT_TRUE(session) << error;
             seedRandom(1);
             session->start(60);
             ASSERT_TRUE(session->finish());
         },
         PCG32_FROM_SEED_1},
    };
    TempDirectory folder{"zarvo-random"};
    const std::string file = (folder.path() / "session.zrec").string();
    for (const Replayed& recording : recordings) {
        recording.record(file);
        {
            std::string error;
            const std::unique_ptr<Session> replay = Session::replay(file, "test", error);
            ASSERT_TRUE(replay) << recording.name << ": " << error;
            seedRandom(2027);
            EXPECT_EQ(draws(0, 32768, 8), recording.draws) << recording.name;
        }
        seedRandom(1);
        EXPECT_EQ(draws(0, 32768, 8), PCG32_FROM_SEED_1) << "after a replay " << recording.name;
    }
}

} // namespace
