#include "Misc.h"

#include "Platform.h"

#include <cstdlib>

float pourcent(float maxValue, float value) {
    return (100 * value) / maxValue;
}

int random(int beginRange, int endRange) {
    return beginRange + std::rand() % endRange;
}

int logFailure(int error, const std::string& msg) {
    std::cout << msg;
    platform::showFailure(msg);
    return error;
}
