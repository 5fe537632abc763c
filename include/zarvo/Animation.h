#ifndef ZARVO_ANIMATION_H
#define ZARVO_ANIMATION_H

namespace zarvo {

class SpriteSheet;

// The play of one tag of a sprite sheet: a plain value that a game keeps with its state, saves and
// restores, copies and compares. It names its tag by index and counts the game's steps since it
// started; the sheet it is asked with gives the frames, their durations, the tag's direction and
// its repeat count. Call step() once per game step, never by the clock, so that a replay shows the
// same frames.
//
// Timing: each frame lasts its duration in milliseconds, laid end to end from the play's start.
// A step shows the frame whose time span holds the step's start, s * 1000 / STEPS_PER_SECOND ms,
// worked out in whole numbers: a frame boundary falls on the first step at or after it. A frame of
// 100 ms lasts 6 steps at 60 steps a second; frames of 70 ms last 5 and 4 steps in turn, and the
// play never drifts from its total time. A frame shorter than a step may be shown on no step.
class Animation {
public:
    // Plays nothing: shows no frame and has finished.
    Animation() = default;
    explicit Animation(int tag) : _tag(tag) {}
    // The play of `tag` that has run `steps` steps: one saved with the game's state, restored.
    Animation(int tag, long long steps) : _tag(tag), _steps(steps) {}

    // One game step on.
    void step() { ++_steps; }
    // From the first frame again.
    void restart() { _steps = 0; }
    // Plays `tag` from its start unless it is the one playing, which goes on: a game calls it
    // every step with the tag its character's state asks for.
    void play(int tag) {
        if (tag != _tag)
            *this = Animation(tag);
    }

    int tag() const { return _tag; }
    long long steps() const { return _steps; }

    // The index of the frame shown now in `sheet`, or -1 when the sheet has no tag of this index.
    int frame(const SpriteSheet& sheet) const;
    // Whether a tag of a repeat count has played all its repeats: from then on it stays on the
    // last frame it showed. A tag that repeats without end never finishes; no tag has finished.
    bool finished(const SpriteSheet& sheet) const;

    bool operator==(const Animation& other) const {
        return _tag == other._tag && _steps == other._steps;
    }
    bool operator!=(const Animation& other) const { return !(*this == other); }

private:
    int _tag = -1;
    long long _steps = 0;
};

} // namespace zarvo

#endif
