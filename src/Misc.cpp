#include "Misc.h"

#include <cstdlib>

namespace {

bool engineLinesOn = true;

} // namespace

void setEngineLines(bool on) {
    engineLinesOn = on;
}

bool engineLines() {
    return engineLinesOn;
}

float pourcent(float maxValue, float value) {
    return (100 * value) / maxValue;
}

int random(int beginRange, int endRange) {
    return beginRange + std::rand() % endRange;
}

void seedRandom(unsigned int seed) {
    std::srand(seed);
}
