// Feeds arbitrary bytes to the recording reader as a replay reads a file: checked whole, then, if
// it is taken for a recording, played through step by step, which must give as many steps as it
// said it holds.
#include "Recording.h"
#include <zarvo/Input.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

using namespace zarvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // As the engine reads them (recordingLimits, of the session, which this does not build).
    const RecordingLimits limits{ALLEGRO_KEY_MAX, Input::MOUSE_BUTTONS + 1, MAX_BUTTONS,
                                 std::numeric_limits<int>::max()};
    std::string error;
    std::optional<RecordingReader> recording = RecordingReader::read(
        std::string(reinterpret_cast<const char*>(bytes), size), "pong", limits, error);
    if (!recording) {
        if (error.empty())
            std::abort();
        return 0;
    }
    StepChanges changes;
    long long steps = 0;
    while (recording->next(changes))
        ++steps;
    if (steps != recording->steps())
        std::abort();
    return 0;
}
