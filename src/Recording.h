#ifndef ZARVO_RECORDING_H
#define ZARVO_RECORDING_H

// The file of a recorded session (docs/engine.md, "Record and replay"): a header, then what each
// step of the game read that differs from the step before. Written as the session goes, into the
// file's name with ".part" added, which takes the file's own name once the session has ended
// well; read whole before a replay starts.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

// What one step of a game read that differs from the step before, each key, mouse button and pad
// button by its state: down, pressed since the step before, released since the step before.
struct StepChanges {
    static constexpr std::uint8_t DOWN = 1;
    static constexpr std::uint8_t PRESSED = 2;
    static constexpr std::uint8_t RELEASED = 4;

    struct Switch {
        int id;
        std::uint8_t state;
    };
    struct PadButton {
        int pad; // the game's pads, numbered in the order its steps first read them
        int button;
        std::uint8_t state;
        float strength;
    };

    std::vector<Switch> keys;
    std::vector<Switch> mouseButtons;
    std::optional<std::pair<int, int>> mouse;
    int wheel = 0;
    std::vector<PadButton> pads;
    std::optional<bool> rebinding;
    // Each seedRandom of the step, in order.
    std::vector<std::uint32_t> seeds;

    bool empty() const {
        return keys.empty() && mouseButtons.empty() && !mouse && wheel == 0 && pads.empty() &&
               !rebinding && seeds.empty();
    }
};

// The limits a recording's values are held to: the library's key codes, mouse buttons and pad
// buttons, and the pads a session reads.
struct RecordingLimits {
    int keys;
    int mouseButtons;
    int padButtons;
    int pads;
};

// Writes a recording as the session goes: the header at once, each step as it is recorded (in
// runs of steps without changes), all of it on the disk with a checkpoint after the first step
// and at least once a second of steps after, and the end mark on finish. A recording without its
// end mark was cut short: it replays up to its last checkpoint.
class RecordingWriter {
public:
    // The format's version. Every later change of the format keeps older recordings replaying
    // to the same state: the reader reads each earlier version as it was written, and a new
    // meaning is given new bytes or a new header key, never old ones.
    //   1: the first.
    //   2: the header names the generator of random ("random": "pcg32"); a recording that names
    //      none, as every version 1 recording, replays with the C standard's example of rand.
    //   3: checkpoints (record 0x02), each written with the steps before it on the disk; a
    //      recording without its end mark replays up to its last one. Versions 1 and 2 have none:
    //      one of them without its end mark is refused as truncated, as ever, and a 0x02 in it is
    //      damage.
    //   4: the header names the pad buttons in the order of their numbers ("padButtons"), so
    //      that a button added anywhere among them leaves every recording replaying the same;
    //      earlier versions number them as the engine's twelve buttons were then.
    static constexpr std::uint8_t VERSION = 4;

    // Whether `file` with ".part" added to its name can be written (`error` says why not),
    // leaving it as it was.
    static bool canWrite(const std::string& file, std::string& error);
    // Opens `file` with ".part" added to its name, replacing any such file; `file` itself is
    // replaced by finish only. Nothing when it cannot be opened (`error` says why).
    static std::optional<RecordingWriter> open(const std::string& file, std::string& error);
    RecordingWriter(RecordingWriter&& other) noexcept;
    RecordingWriter& operator=(RecordingWriter&&) = delete;
    RecordingWriter(const RecordingWriter&) = delete;
    // Unfinished, it leaves what it has written in the ".part" file.
    ~RecordingWriter();

    // The header, first of all.
    void begin(const nlohmann::json& header);
    // The changes before the first step (its seeds, from init) are step 0.
    void step(const StepChanges& changes);
    // Writes the end mark, closes the file and gives it the name it was opened for. false when
    // the file could not be written whole or renamed.
    bool finish();

private:
    RecordingWriter(std::FILE* file, std::string target)
        : _file(file), _target(std::move(target)) {}
    std::string partName() const { return _target + ".part"; }
    void write(const std::string& bytes);
    void writeIdleSteps();
    void writeCheckpoint();

    std::FILE* _file;
    std::string _target;
    long long _steps = 0;
    long long _idleSteps = 0;
    long long _stepsSinceFlush = 0;
    bool _failed = false;
};

// A recording read whole and checked: its header, and its steps from step 0 (before the first
// step of the game).
class RecordingReader {
public:
    // The most a recording's header, and its steps, may take: a larger one is refused.
    static constexpr std::size_t HEADER_LIMIT = 1 << 20;
    static constexpr std::size_t STEPS_LIMIT = 64 << 20;
    // The most a recording's file may take: the steps, the header, its length, the version and
    // "ZREC".
    static constexpr std::size_t SIZE_LIMIT = STEPS_LIMIT + HEADER_LIMIT + 3 + 1 + 4;

    // Reads `bytes` as a recording of `game` whose values lie within `limits`; nothing, with
    // `error` saying why in a few words, when it is not one.
    static std::optional<RecordingReader> read(const std::string& bytes, const std::string& game,
                                               const RecordingLimits& limits, std::string& error);

    const nlohmann::json& header() const { return _header; }
    // The steps recorded, step 0 included: of a recording cut short, those up to its last
    // checkpoint.
    long long steps() const { return _steps; }
    // The recording has no end mark: the session that made it was cut short.
    bool cutShort() const { return _cutShort; }
    // The changes of the next step, from step 0 on; false after the last.
    bool next(StepChanges& changes);

private:
    RecordingReader(nlohmann::json header, std::string bytes, std::size_t stepsStart,
                    long long steps, bool cutShort, RecordingLimits limits)
        : _header(std::move(header)), _bytes(std::move(bytes)), _position(stepsStart),
          _steps(steps), _cutShort(cutShort), _limits(limits) {}

    nlohmann::json _header;
    std::string _bytes;
    std::size_t _position;
    long long _steps;
    bool _cutShort;
    RecordingLimits _limits;
    long long _idleLeft = 0;
    long long _stepsRead = 0;
};

} // namespace zarvo

#endif
