// What the benchmark drivers share besides the test harness: the frame probe's file (frame_probe.h)
// set up for one measured program, starting a program again when the X server turned it away, and
// the machine's description for the record of a run.
#pragma once

#include "frame_probe.h"

#include "Files.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// The probe's file: made with the probe's starting values, mapped for reading, removed with the
// object.
class ProbeFile {
public:
    ProbeFile();
    ~ProbeFile();
    ProbeFile(const ProbeFile&) = delete;
    ProbeFile& operator=(const ProbeFile&) = delete;

    // What FRAME_PROBE_VARIABLE names for the program.
    const std::filesystem::path& path() const { return _path; }
    // A consistent copy: read again while the probe writes.
    FrameProbe read() const;

private:
    zarvo::test::TempDirectory _directory{"zarvo-probe"};
    std::filesystem::path _path;
    const FrameProbe* _probe = nullptr;
};

// A program that ended before its first frame. The X server now and then resets a new connection
// (seen with Xvfb on a loaded machine); the program then finds no display and ends, and is
// started again.
struct StartFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
const int START_ATTEMPTS = 3;

// What `start` returns, started again after a StartFailure, up to START_ATTEMPTS times; each new
// start is reported, with `what` (the program) and the driver's name.
template <typename Start>
auto startedAgainIfNeeded(const char* driver, const std::string& what, Start start)
    -> decltype(start()) {
    for (int attempt = 1;; ++attempt) {
        try {
            return start();
        } catch (const StartFailure& failure) {
            if (attempt == START_ATTEMPTS)
                throw;
            std::fprintf(stderr, "%s: %s did not start; started again\n%s", driver, what.c_str(),
                         failure.what());
        }
    }
}

// A driver's option that takes a positive count: its flag and the field of the driver's options.
template <typename Options> struct CountOption {
    const char* flag;
    int Options::*field;
};

// Sets the count that `flag` names among `counts` to `value`; false where it names none of them
// or `value` is not a positive number.
template <typename Options, std::size_t N>
bool setCount(Options& options, const CountOption<Options> (&counts)[N], const std::string& flag,
              const std::string& value) {
    for (const CountOption<Options>& count : counts)
        if (flag == count.flag) {
            const int number = std::atoi(value.c_str());
            if (number <= 0)
                return false;
            options.*count.field = number;
            return true;
        }
    return false;
}

inline double milliseconds(int64_t nanoseconds) {
    return nanoseconds / 1e6;
}

// The programs a build names in a list "name|program|name|program...": each name with its program.
std::vector<std::pair<std::string, std::string>> namedPrograms(const std::string& list);

// "15 CPUs (model name)", as /proc/cpuinfo names the processor.
std::string processors();
// The three load averages of /proc/loadavg.
std::string loadAverage();
// Today, as 2026-12-16.
std::string today();

} // namespace bench
