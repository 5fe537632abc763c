#ifndef ZARVO_RANDOM_H
#define ZARVO_RANDOM_H

// The generators behind random (<zarvo/Misc.h>), and what a recorded session sets of them: the
// generator its steps draw from and the seeds they are given.

#include <cstdint>
#include <functional>

namespace zarvo {

class GameState;

// PCG32 (pcg32_srandom_r and pcg32_random_r of PCG's C library, pcg-random.org): 64 bits of
// state, 32 of output, in integer arithmetic only, so the same numbers on every platform.
class Pcg32 {
public:
    constexpr Pcg32(std::uint64_t seed, std::uint64_t stream) : _increment(stream << 1 | 1) {
        next();
        _state += seed;
        next();
    }

    constexpr std::uint32_t next() {
        const std::uint64_t old = _state;
        _state = old * 6364136223846793005u + _increment;
        const auto mixed = static_cast<std::uint32_t>((old >> 18 ^ old) >> 27);
        const auto rotation = static_cast<std::uint32_t>(old >> 59);
        return mixed >> rotation | mixed << (-rotation & 31);
    }

    // One of 0 .. count - 1, each as likely, for a count of at least 1 (Lemire's method: the few
    // outputs that would favour some values are drawn again).
    std::uint32_t below(std::uint32_t count);

    // Where it is: its state and its stream.
    std::uint64_t state() const { return _state; }
    std::uint64_t increment() const { return _increment; }
    static Pcg32 at(std::uint64_t state, std::uint64_t increment) {
        Pcg32 generator{0, 0};
        generator._state = state;
        generator._increment = increment;
        return generator;
    }

private:
    std::uint64_t _state = 0;
    std::uint64_t _increment;
};

// The generators random has drawn from, each with a state of its own.
enum class RandomGenerator {
    // The C standard's example of rand, its 15 bits taken modulo the count: that of the
    // recordings made before a recording named its generator, and of their replays.
    StandardExample,
    // PCG32 on PCG's example stream: random's generator, and of every replay of a recording
    // made with it.
    Pcg32,
};

// From now on random draws from `generator`, and seedRandom seeds it; it goes on from where it
// was left.
void drawFrom(RandomGenerator generator);

// Every seed given to seedRandom passes through `filter`, and random is seeded with what it
// returns: a recorded session keeps the seeds, its replay gives its own in their place. An empty
// filter leaves the seeds as they are.
void filterSeeds(std::function<std::uint32_t(std::uint32_t)> filter);

// The generators' states with a game's state, so that a step run again draws the same numbers.
void writeRandomState(GameState& state);
void readRandomState(GameState& state);

} // namespace zarvo

#endif
