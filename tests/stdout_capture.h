#pragma once

#include <zarvo/Misc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace zarvo::test {

// Collects everything written to the standard output while it lives, through the C library and
// the C++ streams alike: the engine's trace lines and messages all go there. The output goes to
// a file meanwhile; what was not taken when the capture ends (a failed check's message among
// it) is written out then.
class StdoutCapture {
public:
    StdoutCapture() : _file(std::tmpfile()) {
        flushAll();
        _saved = dup(STDOUT_FILENO);
        dup2(fileno(_file), STDOUT_FILENO);
    }
    ~StdoutCapture() {
        const std::string rest = take();
        dup2(_saved, STDOUT_FILENO);
        close(_saved);
        std::fclose(_file);
        std::fwrite(rest.data(), 1, rest.size(), stdout);
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // The text written since the last call.
    std::string take() {
        flushAll();
        std::string text;
        char block[4096];
        // The file's offset is the standard output's, at its end: read from where take stopped.
        ssize_t count;
        while ((count = pread(fileno(_file), block, sizeof block, _taken)) > 0) {
            text.append(block, static_cast<std::size_t>(count));
            _taken += count;
        }
        return text;
    }

private:
    static void flushAll() {
        std::cout.flush();
        std::fflush(stdout);
    }

    std::FILE* _file;
    int _saved;
    off_t _taken = 0;
};

// The engine's lines on, as the demo has them, for a test program that reads them: registered with
// testing::AddGlobalTestEnvironment.
class EngineLinesOn : public testing::Environment {
public:
    void SetUp() override { setEngineLines(true); }
};

} // namespace zarvo::test
