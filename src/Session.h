#ifndef ZARVO_SESSION_H
#define ZARVO_SESSION_H

// A game's session recorded into a file, or played back from one (ZarvoGame::recordTo,
// replayFrom, startReplay): what its steps read, step by step.

#include "FrameInput.h"
#include "Random.h"
#include "Recording.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

class Session {
public:
    // A session to record into `file` once the game has started (start), written into `file`
    // with ".part" added to its name until finish. Nothing, with `error`, when that cannot be
    // written.
    static std::unique_ptr<Session> recording(const std::string& file, const std::string& game,
                                              std::string& error);
    // A session that replays `file`, a recording of `game`. Nothing, with `error` (a few words),
    // when it cannot be read or is no such recording.
    static std::unique_ptr<Session> replay(const std::string& file, const std::string& game,
                                           std::string& error);
    ~Session();

    bool replaying() const { return _reader.has_value(); }
    // What the game's steps read while replaying.
    const Input& input() const { return _input; }

    // A value of the game's start: kept when recording, the recorded one when replaying (then
    // `recorded` is set), or `live` when the recording has none.
    const nlohmann::json& value(const std::string& name, const nlohmann::json& live,
                                bool& recorded);
    // Replaying: the recording has no end mark, and ends where its session was cut short.
    bool cutShort() const { return _reader && _reader->cutShort(); }
    // Recording: the game has started, at `stepsPerSecond`; the file is opened, and the header
    // and step 0 (its seeds so far) are written.
    void start(int stepsPerSecond);
    // Before a step. Replaying: its recorded input goes to input(), `rebinding` is set where the
    // recording says a rebind ended, and false once the recording has ended. Recording:
    // `rebinding` is whether a rebind is under way as the step starts.
    bool beforeStep(bool& rebinding);
    // After a step that read the live input `input` with a rebind under way or not: recording,
    // what it read that differs from the step before is written.
    void afterStep(const FrameInput& input, bool rebinding);
    // Recording: the end mark, and the file under its own name. false when the file could not
    // be opened or written whole.
    bool finish();
    // A seed given to seedRandom: recorded with the step under way, or replaced by the next one
    // recorded.
    std::uint32_t seed(std::uint32_t given);

private:
    // Until it goes, the seeds of seedRandom pass through it and random draws from `generator`.
    Session(std::string game, RandomGenerator generator);
    void apply(const StepChanges& changes);

    std::string _game;
    // Recording: the file asked for, written once the game has started.
    std::string _recordingFile;
    nlohmann::json _start = nlohmann::json::object();
    std::optional<RecordingWriter> _writer;
    std::optional<RecordingReader> _reader;
    StepChanges _changes;
    std::deque<std::uint32_t> _seeds;
    // What the last step recorded read, to record the changes only.
    FrameInput _input;
    std::map<int, FrameInput::PadState> _padsBefore;
    // Replaying: the pad button of each number the recording gives one, by number.
    std::vector<int> _padButtons;
    bool _rebindingBefore = false;
    std::optional<bool> _rebinding;
};

// The pad button of each number in the recording with `header`, by number (PAD_UNDEFINED for a
// number it names none for): from version 4 the header names them, in the order of their numbers
// ("padButtons"); before, the numbers were those of the engine's twelve buttons then. Nothing,
// with `error`, for a name this engine does not have or one given twice.
std::optional<std::vector<int>> recordedPadButtons(const nlohmann::json& header,
                                                   std::string& error);

// The limits of the values a recording holds, as this engine reads them.
RecordingLimits recordingLimits();

} // namespace zarvo

#endif
