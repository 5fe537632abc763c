/*
 * Small helpers for the engine's text output and failures, around one process-wide flag that
 * starts off.
 */
#include <zarvo/Misc.h>

#include "Platform.h"

#include <cstdio>

namespace zarvo {

namespace {

bool engineLinesOn = false;

} // namespace

void writeTrace(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void setEngineLines(bool on) {
    engineLinesOn = on;
}

bool engineLines() {
    return engineLinesOn;
}

// Cuts before it replaces, byte by byte: 400 bytes become 303, and a two-byte UTF-8 letter becomes
// two '?'.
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

int logFailure(int error, const std::string& msg) {
    writeTrace(msg);
    platform::showFailure(msg);
    return error;
}

} // namespace zarvo
