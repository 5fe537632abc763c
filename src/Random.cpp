#include "Random.h"

#include <zarvo/GameState.h>
#include <zarvo/Misc.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace zarvo {

namespace {

// PCG's own example uses this stream: seedRandom(42) gives the numbers PCG publishes for it.
const std::uint64_t PCG32_STREAM = 54;

RandomGenerator generator = RandomGenerator::Pcg32;
// Each generator's state: until a game seeds it, the one seedRandom(1) gives.
std::uint32_t exampleState = 1;
Pcg32 pcg32{1, PCG32_STREAM};
std::function<std::uint32_t(std::uint32_t)> seedFilter;

} // namespace

std::uint32_t Pcg32::below(std::uint32_t count) {
    std::uint64_t scaled = std::uint64_t{next()} * count;
    if (static_cast<std::uint32_t>(scaled) < count) {
        // 2^32 mod count: the outputs past the last whole multiple of count.
        const std::uint32_t excess = -count % count;
        while (static_cast<std::uint32_t>(scaled) < excess)
            scaled = std::uint64_t{next()} * count;
    }
    return static_cast<std::uint32_t>(scaled >> 32);
}

int random(int begin, int count) {
    if (count < 1)
        return begin;
    if (generator == RandomGenerator::StandardExample) {
        exampleState = exampleState * 1103515245u + 12345u;
        // As it always drew, past INT_MAX too, where it wrapped round.
        return static_cast<int>(static_cast<std::uint32_t>(begin) +
                                exampleState / 65536 % 32768 % static_cast<std::uint32_t>(count));
    }
    const std::int64_t valuesUpToIntMax = std::int64_t{std::numeric_limits<int>::max()} - begin + 1;
    const auto drawn =
        pcg32.below(static_cast<std::uint32_t>(std::min<std::int64_t>(count, valuesUpToIntMax)));
    return begin + static_cast<int>(drawn);
}

void seedRandom(unsigned int seed) {
    const std::uint32_t used = seedFilter ? seedFilter(seed) : seed;
    if (generator == RandomGenerator::StandardExample)
        exampleState = used;
    else
        pcg32 = Pcg32{used, PCG32_STREAM};
}

void drawFrom(RandomGenerator next) {
    generator = next;
}

void filterSeeds(std::function<std::uint32_t(std::uint32_t)> filter) {
    seedFilter = std::move(filter);
}

void writeRandomState(GameState& state) {
    state.write(exampleState);
    state.write(pcg32.state());
    state.write(pcg32.increment());
}

void readRandomState(GameState& state) {
    std::uint64_t pcgState, increment;
    state.read(exampleState);
    state.read(pcgState);
    state.read(increment);
    pcg32 = Pcg32::at(pcgState, increment);
}

} // namespace zarvo
