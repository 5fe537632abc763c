#ifndef ZARVO_MISC_H
#define ZARVO_MISC_H

#include <string>
#include <string_view>

namespace zarvo {

// Writes `text` to the standard output as it is: log's output.
void writeTrace(std::string_view text);

// Writes a trace message unchanged and hands back the status, so that an operation can report
// and return in one statement: `return log(1, "- init Game error !\n");`
template <typename E, typename M> E log(E error, const M& msg) {
    writeTrace(msg);
    return error;
}

// The engine's own console lines: its trace ("+++ Controller", "- ZarvoEgine Created !", ...) and
// its messages ("JSON file not found ! ", "- init Game error !", ...). On by default; a game that
// wants its console to itself turns them off before it makes its game object, since the engine
// prints while it is built. Lines a game asks for (showController, showGamePadInfo,
// showVideoAdapters, PrintTable) are printed either way, and log itself always prints.
void setEngineLines(bool on);
bool engineLines();
// As log, for a line that says why the program cannot go on: it is also shown where the user
// looks when there is no console (the page, in a browser).
int logFailure(int error, const std::string& msg);

// `text` fit for one console line: bytes that could steer the terminal or break the line are
// shown as '?', and text beyond 300 characters is cut short with "...".
std::string oneLine(std::string text);

float pourcent(float maxValue, float value);

// A whole number from `begin` to `begin + count - 1`, each as likely, for any count up to
// INT_MAX. A count below 1 leaves no choice: the result is `begin`. No result exceeds INT_MAX:
// where the range would pass it, the count is cut short (random(INT_MAX - 1, 10) gives
// INT_MAX - 1 or INT_MAX). Drawn from the engine's own generator (PCG32), which gives the same
// numbers on every platform, and every run until it is seeded: see seedRandom.
int random(int begin, int count);
// Seeds the generator behind random: seedRandom(std::time(nullptr)) once in a game's init for
// other numbers each run, a fixed seed to play the same run again. A recorded session keeps the
// seeds, and its replay seeds with them instead, for the generator the recording was made with.
void seedRandom(unsigned int seed);

} // namespace zarvo

#endif
