#include <zarvo/Misc.h>

#include "Platform.h"
#include "Seeds.h"

#include <cstdint>
#include <functional>
#include <iostream>

namespace zarvo {

namespace {

bool engineLinesOn = false;
// random's generator: its state, 32 bits on every platform, and what a seed passes through.
std::uint32_t randomState = 1;
std::function<std::uint32_t(std::uint32_t)> seedFilter;

} // namespace

void writeTrace(std::string_view text) {
    std::cout << text;
}

void setEngineLines(bool on) {
    engineLinesOn = on;
}

bool engineLines() {
    return engineLinesOn;
}

std::string oneLine(std::string text) {
    const std::size_t longest = 300;
    if (text.size() > longest)
        text = text.substr(0, longest) + "...";
    for (char& c : text)
        if (c < ' ' || c > '~')
            c = '?';
    return text;
}

float pourcent(float maxValue, float value) {
    return (100 * value) / maxValue;
}

int random(int beginRange, int endRange) {
    if (endRange < 1)
        return beginRange;
    randomState = randomState * 1103515245u + 12345u;
    return beginRange + static_cast<int>(randomState / 65536 % 32768) % endRange;
}

void seedRandom(unsigned int seed) {
    randomState = seedFilter ? seedFilter(seed) : seed;
}

void filterSeeds(std::function<std::uint32_t(std::uint32_t)> filter) {
    seedFilter = std::move(filter);
}

int logFailure(int error, const std::string& msg) {
    std::cout << msg;
    platform::showFailure(msg);
    return error;
}

} // namespace zarvo
