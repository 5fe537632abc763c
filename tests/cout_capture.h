#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace zarvo::test {

// Collects everything written to std::cout while it lives: the engine's trace lines and
// messages all go there.
class CoutCapture {
public:
    CoutCapture() : _previous(std::cout.rdbuf(_text.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(_previous); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    // The text written since the last call.
    std::string take() {
        std::string text = _text.str();
        _text.str("");
        return text;
    }

private:
    std::ostringstream _text;
    std::streambuf* _previous;
};

} // namespace zarvo::test
