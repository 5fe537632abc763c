// The recording's file: "ZREC", a version byte (RecordingWriter::VERSION; every version up to it
// is read, each replaying to the same state as ever), the header (its length, then JSON text),
// then records of one tag byte each, numbers as unsigned LEB128 (signed ones zigzag-coded first):
//   0x00                      the end of a step's changes: the step itself
//   0x01 n                    n steps without changes
//   0x02 steps                a checkpoint (from version 3): the number of steps recorded so
//                             far, step 0 included; the file holds all before it on the disk
//   0x10 key state            a key's state (StepChanges::DOWN, PRESSED, RELEASED)
//   0x11 button state         a mouse button's
//   0x12 x y                  the mouse, in buffer pixels (signed)
//   0x13 n                    the wheel's notches (signed)
//   0x14 pad button state [f] a pad button's; state bit 8: its strength follows as a 32-bit
//                             IEEE float, little-endian (else it is 1 when down, 0 when up)
//   0x15 0|1                  whether a rebind is under way
//   0x16 seed                 a seedRandom of the step
//   0xFF steps                the end: the number of steps recorded, step 0 included
#include "Recording.h"

#include "ParseJson.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace zarvo {

namespace {

const char MAGIC[] = {'Z', 'R', 'E', 'C'};
// Steps from one checkpoint to the next, and so about the most a session cut short can lose.
const long long FLUSH_STEPS = 60;
const std::uint8_t STRENGTH_FOLLOWS = 8;

// These values are the file's format: changing one would make existing recordings unreadable.
enum Tag : std::uint8_t {
    STEP_END = 0x00,
    IDLE = 0x01,
    CHECKPOINT = 0x02,
    KEY = 0x10,
    MOUSE_BUTTON = 0x11,
    MOUSE = 0x12,
    WHEEL = 0x13,
    PAD = 0x14,
    REBINDING = 0x15,
    SEED = 0x16,
    END = 0xFF,
};

// Seven bits to a byte, lowest first, the top bit set while more follow: 300 gives 0xAC 0x02. The
// do-while writes one byte for 0 too.
void putNumber(std::string& out, unsigned long long value) {
    do {
        const auto low = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
        out += static_cast<char>(value ? low | 0x80 : low);
    } while (value);
}

// Folds the sign into the lowest bit so that small negative numbers stay short: 3 becomes 6 and -3
// becomes 5, where a plain cast of -3 would take ten bytes.
void putSigned(std::string& out, long long value) {
    putNumber(out, value < 0 ? ~(static_cast<unsigned long long>(value) << 1)
                             : static_cast<unsigned long long>(value) << 1);
}

// Shifting the bits out gives the same byte order on every machine, which copying the memory would
// not.
void putFloat(std::string& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((bits >> shift) & 0xFF);
}

// Fields without a change write nothing, so an empty step is the single STEP_END byte.
std::string encode(const StepChanges& changes) {
    std::string out;
    for (const auto& key : changes.keys) {
        out += static_cast<char>(KEY);
        putNumber(out, key.id);
        out += static_cast<char>(key.state);
    }
    for (const auto& button : changes.mouseButtons) {
        out += static_cast<char>(MOUSE_BUTTON);
        putNumber(out, button.id);
        out += static_cast<char>(button.state);
    }
    if (changes.mouse) {
        out += static_cast<char>(MOUSE);
        putSigned(out, changes.mouse->first);
        putSigned(out, changes.mouse->second);
    }
    if (changes.wheel != 0) {
        out += static_cast<char>(WHEEL);
        putSigned(out, changes.wheel);
    }
    for (const auto& pad : changes.pads) {
        // Strength is written only where the state does not imply it: a button down at 1.0 takes
        // no extra bytes, one down at 0.5 gets bit 8 and four more.
        const bool plain = pad.strength == ((pad.state & StepChanges::DOWN) ? 1.0f : 0.0f);
        out += static_cast<char>(PAD);
        putNumber(out, pad.pad);
        putNumber(out, pad.button);
        out += static_cast<char>(plain ? pad.state : pad.state | STRENGTH_FOLLOWS);
        if (!plain)
            putFloat(out, pad.strength);
    }
    if (changes.rebinding) {
        out += static_cast<char>(REBINDING);
        out += static_cast<char>(*changes.rebinding ? 1 : 0);
    }
    for (std::uint32_t seed : changes.seeds) {
        out += static_cast<char>(SEED);
        putNumber(out, seed);
    }
    out += static_cast<char>(STEP_END);
    return out;
}

// Reads the records of a recording's steps, every value checked against the limits.
class Decoder {
public:
    enum class Record { Step, Idle, Checkpoint, End, Bad };

    // `checkpoints`: the recording's version has them.
    Decoder(const std::string& bytes, std::size_t position, const RecordingLimits& limits,
            bool checkpoints)
        : _bytes(bytes), _position(position), _limits(limits), _checkpoints(checkpoints) {}

    std::size_t position() const { return _position; }
    bool atEnd() const { return _position == _bytes.size(); }

    // Rebuilds putNumber's value: 0xAC 0x02 gives 44 + (2 << 7) = 300. False when the bytes run
    // out or the value does not fit 64 bits.
    bool number(unsigned long long& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t part;
            if (!byte(part))
                return false;
            value |= static_cast<unsigned long long>(part & 0x7F) << shift;
            // The tenth byte, at shift 63, has room for one bit, so above 1 it would overflow.
            if (!(part & 0x80))
                return shift < 63 || part <= 1;
        }
        return false;
    }

    // The next record: a step (its changes in `changes`), a run of `count` steps without
    // changes, a checkpoint after `count` steps, or the end (`count` steps recorded in all).
    Record next(StepChanges& changes, unsigned long long& count) {
        changes = StepChanges{};
        std::uint8_t tag;
        if (!byte(tag))
            return Record::Bad;
        // A run of 0 steps is refused, since RecordingReader::next takes one step from a run as
        // soon as it reads it.
        if (tag == IDLE)
            return number(count) && count > 0 ? Record::Idle : Record::Bad;
        // In a version without checkpoints this tag falls through to `change`, which refuses it as
        // unknown.
        if (tag == CHECKPOINT && _checkpoints)
            return number(count) ? Record::Checkpoint : Record::Bad;
        if (tag == END)
            return number(count) ? Record::End : Record::Bad;
        while (tag != STEP_END) {
            if (!change(tag, changes) || !byte(tag))
                return Record::Bad;
        }
        return Record::Step;
    }

private:
    bool change(std::uint8_t tag, StepChanges& changes) {
        switch (tag) {
        case KEY:
        case MOUSE_BUTTON: {
            unsigned long long id;
            std::uint8_t state;
            const bool key = tag == KEY;
            const int limit = key ? _limits.keys : _limits.mouseButtons;
            // The id is compared in its full width before it is narrowed to int, so a huge one
            // cannot wrap into the range. The state has three bits, hence at most 7.
            if (!number(id) || id < 1 || id >= static_cast<unsigned long long>(limit) ||
                !byte(state) || state > 7)
                return false;
            (key ? changes.keys : changes.mouseButtons).push_back({static_cast<int>(id), state});
            return true;
        }
        case MOUSE: {
            long long x, y;
            // A second mouse position in one step is refused, as are a second wheel or rebinding
            // change.
            if (!signedNumber(x) || !signedNumber(y) || changes.mouse)
                return false;
            changes.mouse = {static_cast<int>(x), static_cast<int>(y)};
            return true;
        }
        case WHEEL: {
            long long notches;
            if (!signedNumber(notches) || notches == 0 || changes.wheel != 0)
                return false;
            changes.wheel = static_cast<int>(notches);
            return true;
        }
        case PAD: {
            unsigned long long pad, button;
            std::uint8_t state;
            if (!number(pad) || pad >= static_cast<unsigned long long>(_limits.pads) ||
                !number(button) || button < 1 ||
                button >= static_cast<unsigned long long>(_limits.padButtons) || !byte(state) ||
                state > 15)
                return false;
            float strength = (state & StepChanges::DOWN) ? 1.0f : 0.0f;
            // Written as !(strength >= 0) so that a NaN, which fails every ordered comparison, is
            // refused too.
            if ((state & STRENGTH_FOLLOWS) &&
                (!floatNumber(strength) || !(strength >= 0.0f) || strength > 1.0f))
                return false;
            changes.pads.push_back({static_cast<int>(pad), static_cast<int>(button),
                                    static_cast<std::uint8_t>(state & 7), strength});
            return true;
        }
        case REBINDING: {
            std::uint8_t on;
            if (!byte(on) || on > 1 || changes.rebinding)
                return false;
            changes.rebinding = on == 1;
            return true;
        }
        case SEED: {
            unsigned long long seed;
            if (!number(seed) || seed > 0xFFFFFFFFull)
                return false;
            changes.seeds.push_back(static_cast<std::uint32_t>(seed));
            return true;
        }
        default:
            return false;
        }
    }

    // The other readers take their bytes through here, so this one check keeps them all within the
    // recording.
    bool byte(std::uint8_t& value) {
        if (_position >= _bytes.size())
            return false;
        value = static_cast<std::uint8_t>(_bytes[_position++]);
        return true;
    }

    // Within an int: a recording holds no larger value.
    bool signedNumber(long long& value) {
        // Undoes putSigned: 6 gives 3, and 5 gives -2 - 1 = -3. The bound of 32 bits keeps the
        // result between -2147483648 and 2147483647, so the casts to int lose nothing.
        unsigned long long coded;
        if (!number(coded) || coded > 0xFFFFFFFFull)
            return false;
        value = (coded & 1) ? -static_cast<long long>(coded >> 1) - 1
                            : static_cast<long long>(coded >> 1);
        return true;
    }

    bool floatNumber(float& value) {
        std::uint32_t bits = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            std::uint8_t part;
            if (!byte(part))
                return false;
            bits |= static_cast<std::uint32_t>(part) << shift;
        }
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }

    // Bytes and limits are referred to, not copied: both must outlive the decoder.
    const std::string& _bytes;
    std::size_t _position;
    const RecordingLimits& _limits;
    bool _checkpoints;
};

} // namespace

// Tries the same name `open` uses. A file created by the trial is removed again, one that existed
// stays.
bool RecordingWriter::canWrite(const std::string& file, std::string& error) {
    const std::string part = file + ".part";
    std::error_code unknown;
    const bool existed = std::filesystem::exists(part, unknown);
    // For appending: an existing file keeps its bytes.
    std::FILE* opened = std::fopen(part.c_str(), "ab");
    if (!opened) {
        error = std::strerror(errno);
        return false;
    }
    std::fclose(opened);
    if (!existed)
        std::remove(part.c_str());
    return true;
}

// Writes to `file` + .part and empties what an earlier session left there; the final name is not
// touched before finish.
std::optional<RecordingWriter> RecordingWriter::open(const std::string& file, std::string& error) {
    std::FILE* opened = std::fopen((file + ".part").c_str(), "wb");
    if (!opened) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return RecordingWriter(opened, file);
}

// Must come before the first step, as read expects the header right after the version byte. The
// bytes reach the file at the latest with the first step's checkpoint.
void RecordingWriter::begin(const nlohmann::json& header) {
    std::string start(MAGIC, sizeof MAGIC);
    start += static_cast<char>(VERSION);
    const std::string text = header.dump();
    putNumber(start, text.size());
    write(start + text);
}

// The source gives up its handle, so its destructor does not close the file a second time.
RecordingWriter::RecordingWriter(RecordingWriter&& other) noexcept
    : _file(other._file), _target(std::move(other._target)), _steps(other._steps),
      _idleSteps(other._idleSteps), _stepsSinceFlush(other._stepsSinceFlush),
      _failed(other._failed) {
    other._file = nullptr;
}

// Without finish the file stays under its .part name, without an end record; up to its last
// checkpoint read can still replay it.
RecordingWriter::~RecordingWriter() {
    if (_file)
        std::fclose(_file);
}

// A failure is kept rather than reported here: later writes go on, and finish gives the verdict.
void RecordingWriter::write(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size())
        _failed = true;
}

// Must run before any other record is written, or the steps would change their order.
void RecordingWriter::writeIdleSteps() {
    if (_idleSteps == 0)
        return;
    std::string run(1, static_cast<char>(IDLE));
    putNumber(run, _idleSteps);
    write(run);
    _idleSteps = 0;
}

// The pending run goes out first, because read demands that the checkpoint's count equals the
// steps recorded before it.
void RecordingWriter::writeCheckpoint() {
    writeIdleSteps();
    std::string checkpoint(1, static_cast<char>(CHECKPOINT));
    putNumber(checkpoint, _steps);
    write(checkpoint);
    _failed |= std::fflush(_file) != 0;
    _stepsSinceFlush = 0;
}

void RecordingWriter::step(const StepChanges& changes) {
    ++_steps;
    // An empty step is just counted, and its run written before the next other record; the first
    // step is written in full even if empty.
    if (changes.empty() && _steps > 1) {
        ++_idleSteps;
    } else {
        writeIdleSteps();
        write(encode(changes));
    }
    // The first step makes the file a recording that replays, however soon the session is cut
    // short.
    if (++_stepsSinceFlush >= FLUSH_STEPS || _steps == 1)
        writeCheckpoint();
}

// The order matters: closing writes out what is still buffered and can itself fail, and the file
// gets its final name after that, if nothing failed since the start. On failure the .part file is
// left. To be called once, as the file is closed afterwards.
bool RecordingWriter::finish() {
    writeIdleSteps();
    std::string end(1, static_cast<char>(END));
    putNumber(end, _steps);
    write(end);
    _failed |= std::fclose(_file) != 0;
    _file = nullptr;
    std::error_code renamed;
    if (!_failed)
        std::filesystem::rename(partName(), _target, renamed);
    return !_failed && !renamed;
}

// Walks through the whole recording once before giving a reader, so a damaged file is refused up
// front and replaying needs no error path. The reader gets the position of the first step's
// record, not the end, and reads the records again.
std::optional<RecordingReader> RecordingReader::read(const std::string& bytes,
                                                     const std::string& game,
                                                     const RecordingLimits& limits,
                                                     std::string& error) {
    if (bytes.size() < sizeof MAGIC || bytes.compare(0, sizeof MAGIC, MAGIC, sizeof MAGIC) != 0) {
        error = "it is not a recording";
        return std::nullopt;
    }
    if (bytes.size() == sizeof MAGIC) {
        error = "it is truncated";
        return std::nullopt;
    }
    const auto version = static_cast<std::uint8_t>(bytes[sizeof MAGIC]);
    if (version < 1 || version > RecordingWriter::VERSION) {
        error = version > RecordingWriter::VERSION
                    ? "it is of a newer format (" + std::to_string(version) +
                          ") than this engine reads (" + std::to_string(RecordingWriter::VERSION) +
                          ")"
                    : "it is not a recording";
        return std::nullopt;
    }
    const bool checkpoints = version >= 3;
    Decoder lengthOf(bytes, sizeof MAGIC + 1, limits, checkpoints);
    unsigned long long length = 0;
    if (!lengthOf.number(length)) {
        error = lengthOf.atEnd() ? "it is truncated" : "its header is damaged";
        return std::nullopt;
    }
    std::size_t position = lengthOf.position();
    // Compared with the bytes left rather than by adding to `position`, which a huge length could
    // overflow.
    if (length > HEADER_LIMIT || length > bytes.size() - position) {
        error = length > HEADER_LIMIT ? "its header is damaged" : "it is truncated";
        return std::nullopt;
    }
    std::optional<nlohmann::json> parsed;
    try {
        parsed = parseJson(bytes.substr(position, length), JSON_DEPTH_LIMIT);
    } catch (const std::exception&) { // not JSON, or nested too deep: damaged either way
    }
    position += length;
    if (bytes.size() - position > STEPS_LIMIT) {
        error = "it is larger than a recording may be";
        return std::nullopt;
    }
    // Every version's header holds the game's name and its start values.
    if (!parsed || !parsed->is_object() || !parsed->contains("game") ||
        !parsed->at("game").is_string() || !parsed->contains("start") ||
        !parsed->at("start").is_object()) {
        error = "its header is damaged";
        return std::nullopt;
    }
    const std::string& named = parsed->at("game").get_ref<const std::string&>();
    if (named != game) {
        error = "it is a recording of " + named + ", not of " + game;
        return std::nullopt;
    }

    Decoder decoder(bytes, position, limits, checkpoints);
    StepChanges changes;
    unsigned long long count = 0;
    long long steps = 0;
    long long checkpointed = 0;
    for (;;) {
        const std::size_t at = decoder.position();
        const Decoder::Record record = decoder.next(changes, count);
        // A session cut short ends its file anywhere after its last checkpoint.
        if (record == Decoder::Record::Bad && decoder.atEnd() && checkpointed > 0)
            return RecordingReader(std::move(*parsed), bytes, position, checkpointed, true, limits);
        if (record == Decoder::Record::Bad) {
            error =
                decoder.atEnd() ? "it is truncated" : "it is damaged at byte " + std::to_string(at);
            return std::nullopt;
        }
        if (record == Decoder::Record::Checkpoint) {
            // A checkpoint is a cross-check as well: its count must equal the steps added up so
            // far.
            if (count != static_cast<unsigned long long>(steps) || steps == 0) {
                error = "it is damaged at byte " + std::to_string(at);
                return std::nullopt;
            }
            // Where a recording cut short will end: with the last checkpoint at step 61 and the
            // file breaking off at step 90, 61 steps are replayed.
            checkpointed = steps;
            continue;
        }
        if (record == Decoder::Record::End)
            break;
        const unsigned long long added = record == Decoder::Record::Idle ? count : 1;
        // Larger runs are refused before the cast to signed, so that one record cannot turn the
        // sum negative.
        if (added > static_cast<unsigned long long>(1LL << 40)) {
            error = "it is damaged at byte " + std::to_string(at);
            return std::nullopt;
        }
        steps += static_cast<long long>(added);
    }
    // Bytes after the end record are refused too, and so is a recording of no steps.
    if (count != static_cast<unsigned long long>(steps) || steps == 0 || !decoder.atEnd()) {
        error = "it is damaged at its end";
        return std::nullopt;
    }
    return RecordingReader(std::move(*parsed), bytes, position, steps, false, limits);
}

bool RecordingReader::next(StepChanges& changes) {
    // For a session cut short `_steps` is the last checkpoint's count, so reading stops before the
    // broken tail.
    if (_stepsRead == _steps)
        return false;
    ++_stepsRead;
    // An idle run is handed out step by step: a run of 5 gives one step when read and leaves 4 for
    // the next calls.
    if (_idleLeft > 0) {
        --_idleLeft;
        changes = StepChanges{};
        return true;
    }
    // Read checked: the records are whole and in their limits.
    Decoder decoder(_bytes, _position, _limits, true);
    unsigned long long count = 0;
    Decoder::Record record;
    // Checkpoints hold no step and are skipped. The decoder takes them in any version, as read has
    // already refused the tag in files older than version 3.
    do
        record = decoder.next(changes, count);
    while (record == Decoder::Record::Checkpoint);
    if (record == Decoder::Record::Idle)
        _idleLeft = static_cast<long long>(count) - 1;
    _position = decoder.position();
    return true;
}

} // namespace zarvo
