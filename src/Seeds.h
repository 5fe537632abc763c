#ifndef ZARVO_SEEDS_H
#define ZARVO_SEEDS_H

#include <cstdint>
#include <functional>

namespace zarvo {

// Every seed given to seedRandom passes through `filter`, and random is seeded with what it
// returns: a recorded session keeps the seeds, its replay gives its own in their place. An empty
// filter leaves the seeds as they are.
void filterSeeds(std::function<std::uint32_t(std::uint32_t)> filter);

} // namespace zarvo

#endif
