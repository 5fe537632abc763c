#include <zarvo/Animation.h>
#include <zarvo/SpriteSheet.h>
#include <zarvo/ZarvoGame.h>

namespace zarvo {

namespace {

bool pingPong(const SpriteTag& tag) {
    return tag.direction == Direction::PingPong || tag.direction == Direction::PingPongReverse;
}

// How many frames the tag shows before it plays the same ones again: a ping-pong shows its end
// frames once each way round.
long long cycleLength(const SpriteTag& tag) {
    const long long count = tag.to - tag.from + 1;
    return pingPong(tag) && count > 1 ? 2 * count - 2 : count;
}

// How many frames it shows in all its repeats: a ping-pong's later ways start after the frame it
// turned on.
long long playLength(const SpriteTag& tag) {
    const long long count = tag.to - tag.from + 1;
    if (pingPong(tag) && count > 1)
        return count + (tag.repeat - 1) * (count - 1);
    return tag.repeat * count;
}

// The frame the tag shows `shown` frames after its start.
int frameAt(const SpriteTag& tag, long long shown) {
    const long long count = tag.to - tag.from + 1;
    long long fromStart = shown % cycleLength(tag);
    if (fromStart >= count)
        fromStart = cycleLength(tag) - fromStart;
    const bool backwards =
        tag.direction == Direction::Reverse || tag.direction == Direction::PingPongReverse;
    return static_cast<int>(backwards ? tag.to - fromStart : tag.from + fromStart);
}

// Times in milliseconds times steps per second, so that steps and frame durations are both whole.
long long framesTime(const SpriteSheet& sheet, const SpriteTag& tag, long long frames) {
    long long time = 0;
    for (long long shown = 0; shown < frames; ++shown)
        time += sheet.frames()[frameAt(tag, shown)].durationMs;
    return time * ZarvoGame::STEPS_PER_SECOND;
}

struct Shown {
    int frame;
    bool finished;
};

Shown shownAt(const SpriteSheet& sheet, int tagIndex, long long steps) {
    if (tagIndex < 0 || tagIndex >= static_cast<int>(sheet.tags().size()))
        return {-1, true};
    const SpriteTag& tag = sheet.tags()[tagIndex];
    const long long now = steps * 1000;
    const long long cycle = cycleLength(tag);
    const long long cycleTime = framesTime(sheet, tag, cycle);
    if (tag.repeat > 0) {
        const long long frames = playLength(tag);
        const long long playTime =
            frames / cycle * cycleTime + framesTime(sheet, tag, frames % cycle);
        if (now >= playTime)
            return {frameAt(tag, frames - 1), true};
    }
    const long long inCycle = now % cycleTime;
    long long ends = 0;
    for (long long shown = 0;; ++shown) {
        ends += sheet.frames()[frameAt(tag, shown)].durationMs * ZarvoGame::STEPS_PER_SECOND;
        if (inCycle < ends)
            return {frameAt(tag, shown), false};
    }
}

} // namespace

int Animation::frame(const SpriteSheet& sheet) const {
    return shownAt(sheet, _tag, _steps).frame;
}

bool Animation::finished(const SpriteSheet& sheet) const {
    return shownAt(sheet, _tag, _steps).finished;
}

} // namespace zarvo
