#ifndef ZARVO_MISC_H
#define ZARVO_MISC_H

#include <iostream>
#include <string>

// Writes a trace message unchanged and hands back the status, so that an operation can report
// and return in one statement: `return log(1, "- init Game error !\n");`
template <typename E, typename M> E log(E error, const M& msg) {
    std::cout << msg;
    return error;
}

// As log, for a line that says why the program cannot go on: it is also shown where the user
// looks when there is no console (the page, in a browser).
int logFailure(int error, const std::string& msg);

// `text` fit for one console line: bytes that could steer the terminal or break the line are
// shown as '?', and text beyond 300 characters is cut short with "...".
std::string oneLine(std::string text);

float pourcent(float maxValue, float value);

// `endRange` is a count, not an upper bound: the result lies in beginRange .. beginRange +
// endRange - 1.
int random(int beginRange, int endRange);

#endif
