#pragma once

#include <zarvo/Misc.h>

#include <gtest/gtest.h>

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

// The engine's lines on, as the demo has them, for a test program that reads them: registered with
// testing::AddGlobalTestEnvironment.
class EngineLinesOn : public testing::Environment {
public:
    void SetUp() override { setEngineLines(true); }
};

} // namespace zarvo::test
