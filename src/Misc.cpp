#include "Misc.h"

#include <cstdlib>

float pourcent(float maxValue, float value) {
    return (100 * value) / maxValue;
}

int random(int beginRange, int endRange) {
    return beginRange + std::rand() % endRange;
}
