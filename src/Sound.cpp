#include <zarvo/Sound.h>

#include "FileContent.h"
#include "Parts.h"
#include "Platform.h"
#include "SoundOutput.h"
#include <zarvo/Misc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zarvo {

namespace {

// A sound is decoded whole: its file is kept small. Music in a browser is decoded whole too.
constexpr std::size_t MAX_SOUND_BYTES = 32 << 20;
constexpr std::size_t MAX_MUSIC_BYTES = 128 << 20;
// Music streamed a piece at a time: 4 pieces of 2048 samples buffered, about 0.2 s.
constexpr std::size_t STREAM_PIECES = 4;
constexpr unsigned int STREAM_PIECE_SAMPLES = 2048;

std::string offReason = "the window has not started the audio";
float volume = 1.0f;
bool mute = false;

// The plays of the last steps the sync test may run again, by step: a step run again plays
// nothing, and each of its plays gives the handle the same play gave the first time.
struct StepPlays {
    long long step;
    std::vector<std::optional<ALLEGRO_SAMPLE_ID>> plays; // none: a play of no voice
};
std::vector<StepPlays> stepPlays;
// The step running (-1: none, or not told), whether it runs again, and the plays it made so far.
long long stepRunning = -1;
bool runningAgain = false;
std::size_t playsSoFar = 0;

void applyMasterGain() {
    if (soundOn())
        al_set_mixer_gain(al_get_default_mixer(), mute ? 0.0f : volume);
}

// What the library's objects need before they are destroyed: after the library has ended (a
// game's members destroyed after run) it has destroyed them itself.
bool libraryHolds() {
    return al_is_audio_installed();
}

// Where the music that streams keeps its stream: a stream's thread waits on an event queue that
// the library's end would destroy under it (the program then hangs at exit), so the streams still
// there then are closed first.
std::vector<ALLEGRO_AUDIO_STREAM**>& streams() {
    static std::vector<ALLEGRO_AUDIO_STREAM**> kept;
    return kept;
}

void forget(ALLEGRO_AUDIO_STREAM** stream) {
    streams().erase(std::remove(streams().begin(), streams().end(), stream), streams().end());
}

void closeStreams() {
    for (ALLEGRO_AUDIO_STREAM** stream : streams())
        al_destroy_audio_stream(std::exchange(*stream, nullptr));
    streams().clear();
}

// Prints `file`'s failure as a line and keeps it in `error`; false.
bool failed(const std::string& file, const std::string& why, std::string& error) {
    error = file + ": " + why;
    logFailure(1, oneLine(error) + "\n");
    return false;
}

// The library's WAV reader trusts the header's lengths: a chunk's length that goes back makes it
// read that chunk for ever, and the data chunk's length is allocated and cleared whatever the file
// holds. Walked here as it walks them, before it reads: why `file` is refused, or nothing.
std::optional<std::string> wavHeaderFault(ALLEGRO_FILE* file) {
    const std::int64_t size = al_fsize(file);
    std::optional<std::string> fault;
    char id[4];
    al_fseek(file, 12, ALLEGRO_SEEK_SET);
    while (al_fread(file, id, 4) == 4) {
        const std::int32_t length = al_fread32le(file);
        const bool data = std::memcmp(id, "data", 4) == 0;
        if (length < 0 || (data && length > size - al_ftell(file)))
            fault = std::string("its \"") + std::string(id, 4) + "\" chunk's length (" +
                    std::to_string(length) + ") does not fit the file";
        if (fault || data || !al_fseek(file, length, ALLEGRO_SEEK_CUR) || al_ftell(file) >= size)
            break;
    }
    al_fseek(file, 0, ALLEGRO_SEEK_SET);
    return fault;
}

// `file` opened for the codecs, with the kind of sound it holds (".wav", ".ogg", ...); null, and
// `error` set, when it is no regular file of at most `maxBytes`, no kind the library reads, or a
// WAV the library cannot read safely.
ALLEGRO_FILE* openSound(const std::string& file, std::size_t maxBytes, const char*& kind,
                        std::string& error) {
    std::string why;
    const int descriptor = openRegularFile(file, maxBytes, why);
    if (descriptor < 0) {
        failed(file, why, error);
        return nullptr;
    }
    ALLEGRO_FILE* opened = al_fopen_fd(descriptor, "rb");
    if (!opened) {
        close(descriptor);
        failed(file, "it cannot be opened", error);
        return nullptr;
    }
    kind = al_identify_sample_f(opened);
    std::optional<std::string> fault;
    if (!kind)
        fault = "not a kind of sound the library reads (WAV, Ogg Vorbis, FLAC)";
    else if (std::strcmp(kind, ".wav") == 0)
        fault = wavHeaderFault(opened);
    if (fault) {
        al_fclose(opened);
        failed(file, *fault, error);
        return nullptr;
    }
    return opened;
}

bool kindUnreadable(const std::string& file, const char* kind, std::string& error) {
    return failed(file, std::string("its ") + kind + " data cannot be decoded", error);
}

} // namespace

void soundsOfStep(long long step, bool again) {
    stepRunning = step;
    runningAgain = again && step >= 0;
    playsSoFar = 0;
    if (step < 0 || again)
        return;
    stepPlays.push_back({step, {}});
    if (stepPlays.size() > MOST_STEPS_RUN_AGAIN + 1)
        stepPlays.erase(stepPlays.begin());
}

void soundStarted(const std::string& reason) {
    offReason = reason;
    applyMasterGain();
    // After the library's start, so before its end at exit; the list made first, so that it is
    // still there.
    static const bool closesAtExit = (streams(), std::atexit(closeStreams) == 0);
    (void)closesAtExit;
}

bool soundOn() {
    return offReason.empty() && al_is_audio_installed();
}

const std::string& soundOffReason() {
    static const std::string none;
    return soundOn() ? none : offReason;
}

void setMasterVolume(float masterVolume) {
    if (runningAgain)
        return;
    volume = masterVolume;
    applyMasterGain();
}

float masterVolume() {
    return volume;
}

void setMuted(bool muted) {
    if (runningAgain)
        return;
    mute = muted;
    applyMasterGain();
}

bool muted() {
    return mute;
}

void SoundHandle::stop() const {
    // Beyond the library's end its plays are gone, and so is what the handle names.
    if (!_given || !libraryHolds() || runningAgain)
        return;
    ALLEGRO_SAMPLE_ID id = _id;
    al_stop_sample(&id);
}

Sound::~Sound() {
    release();
}

Sound::Sound(Sound&& other) noexcept
    : _sample(std::exchange(other._sample, nullptr)), _error(std::move(other._error)) {}

Sound& Sound::operator=(Sound&& other) noexcept {
    if (this != &other) {
        release();
        _sample = std::exchange(other._sample, nullptr);
        _error = std::move(other._error);
    }
    return *this;
}

void Sound::release() {
    if (_sample && libraryHolds())
        al_destroy_sample(_sample);
    _sample = nullptr;
}

bool Sound::load(const std::string& file) {
    release();
    _error.clear();
    if (!soundOn())
        return true;
    const char* kind = nullptr;
    ALLEGRO_FILE* opened = openSound(file, MAX_SOUND_BYTES, kind, _error);
    if (!opened)
        return false;
    _sample = al_load_sample_f(opened, kind);
    al_fclose(opened);
    return _sample || kindUnreadable(file, kind, _error);
}

double Sound::seconds() const {
    if (!_sample)
        return 0;
    return static_cast<double>(al_get_sample_length(_sample)) / al_get_sample_frequency(_sample);
}

SoundHandle Sound::play(const SoundPlay& how) const {
    if (!_sample || !soundOn())
        return {};
    // The step's plays, in order, a play of no voice too.
    StepPlays* const plays = stepRunning >= 0 && !stepPlays.empty() ? &stepPlays.back() : nullptr;
    if (runningAgain) {
        for (const StepPlays& first : stepPlays)
            if (first.step == stepRunning && playsSoFar < first.plays.size()) {
                const std::optional<ALLEGRO_SAMPLE_ID>& id = first.plays[playsSoFar++];
                return id ? SoundHandle(*id) : SoundHandle();
            }
        return {};
    }
    const float pan = how.pan ? std::clamp(*how.pan, -1.0f, 1.0f) : ALLEGRO_AUDIO_PAN_NONE;
    ALLEGRO_SAMPLE_ID id{};
    const bool played =
        al_play_sample(_sample, how.volume, pan, how.speed,
                       how.loop ? ALLEGRO_PLAYMODE_LOOP : ALLEGRO_PLAYMODE_ONCE, &id);
    if (plays)
        plays->plays.push_back(played ? std::optional(id) : std::nullopt);
    return played ? SoundHandle(id) : SoundHandle();
}

Music::~Music() {
    release();
}

Music::Music(Music&& other) noexcept
    : _mixer(std::exchange(other._mixer, nullptr)), _stream(std::exchange(other._stream, nullptr)),
      _sample(std::exchange(other._sample, nullptr)),
      _instance(std::exchange(other._instance, nullptr)), _volume(other._volume),
      _paused(std::exchange(other._paused, false)), _error(std::move(other._error)) {
    followStream(other);
}

Music& Music::operator=(Music&& other) noexcept {
    if (this != &other) {
        release();
        _mixer = std::exchange(other._mixer, nullptr);
        _stream = std::exchange(other._stream, nullptr);
        _sample = std::exchange(other._sample, nullptr);
        _instance = std::exchange(other._instance, nullptr);
        _volume = other._volume;
        _paused = std::exchange(other._paused, false);
        _error = std::move(other._error);
        followStream(other);
    }
    return *this;
}

void Music::followStream(Music& from) {
    if (_stream)
        std::replace(streams().begin(), streams().end(), &from._stream, &_stream);
}

void Music::release() {
    if (_stream)
        forget(&_stream);
    if (libraryHolds()) {
        // The players before what they play, and the mixer they play into last.
        al_destroy_audio_stream(_stream);
        al_destroy_sample_instance(_instance);
        al_destroy_sample(_sample);
        al_destroy_mixer(_mixer);
    }
    _stream = nullptr;
    _instance = nullptr;
    _sample = nullptr;
    _mixer = nullptr;
    _paused = false;
}

bool Music::load(const std::string& file) {
    release();
    _error.clear();
    if (!soundOn())
        return true;
    const char* kind = nullptr;
    ALLEGRO_FILE* opened = openSound(file, MAX_MUSIC_BYTES, kind, _error);
    if (!opened)
        return false;
    // The stream reads its file as it plays, and closes it.
    if (platform::streamsMusic()) {
        _stream = al_load_audio_stream_f(opened, kind, STREAM_PIECES, STREAM_PIECE_SAMPLES);
        if (_stream)
            streams().push_back(&_stream);
        else
            al_fclose(opened);
    } else {
        _sample = al_load_sample_f(opened, kind);
        al_fclose(opened);
        if (_sample)
            _instance = al_create_sample_instance(_sample);
    }
    if (!_stream && !_instance) {
        release();
        return kindUnreadable(file, kind, _error);
    }
    // Its own mixer, into the game's: the mixer paused, what it mixes keeps its place (a stream
    // stopped would drop what it has buffered). What it mixes is as recorded, as a sound unpanned
    // (the library would centre it 3 dB down), and a stream waits for play.
    ALLEGRO_MIXER* game = al_get_default_mixer();
    _mixer = al_create_mixer(al_get_mixer_frequency(game), ALLEGRO_AUDIO_DEPTH_FLOAT32,
                             al_get_mixer_channels(game));
    const bool attached =
        _mixer && al_attach_mixer_to_mixer(_mixer, game) &&
        (_stream ? al_set_audio_stream_pan(_stream, ALLEGRO_AUDIO_PAN_NONE) &&
                       al_set_audio_stream_playing(_stream, false) &&
                       al_attach_audio_stream_to_mixer(_stream, _mixer)
                 : al_set_sample_instance_pan(_instance, ALLEGRO_AUDIO_PAN_NONE) &&
                       al_attach_sample_instance_to_mixer(_instance, _mixer));
    if (!attached) {
        release();
        return failed(file, "the mixer cannot take it", _error);
    }
    al_set_mixer_gain(_mixer, _volume);
    return true;
}

void Music::setPlaying(bool playing) {
    if (_stream)
        al_set_audio_stream_playing(_stream, playing);
    else if (_instance)
        al_set_sample_instance_playing(_instance, playing);
}

void Music::play(bool loop) {
    if (empty() || runningAgain)
        return;
    stop();
    const ALLEGRO_PLAYMODE mode = loop ? ALLEGRO_PLAYMODE_LOOP : ALLEGRO_PLAYMODE_ONCE;
    if (_stream)
        al_set_audio_stream_playmode(_stream, mode);
    else
        al_set_sample_instance_playmode(_instance, mode);
    setPlaying(true);
}

void Music::pause() {
    if (playing() && !runningAgain) {
        al_set_mixer_playing(_mixer, false);
        _paused = true;
    }
}

void Music::resume() {
    if (_paused && !runningAgain) {
        al_set_mixer_playing(_mixer, true);
        _paused = false;
    }
}

void Music::stop() {
    if (empty() || runningAgain)
        return;
    // Stopped, an instance goes back to its start; a stream is taken back to it.
    setPlaying(false);
    if (_stream)
        al_rewind_audio_stream(_stream);
    al_set_mixer_playing(_mixer, true);
    _paused = false;
}

bool Music::playing() const {
    if (empty() || _paused)
        return false;
    return _stream ? al_get_audio_stream_playing(_stream)
                   : al_get_sample_instance_playing(_instance);
}

void Music::setVolume(float volume) {
    if (runningAgain)
        return;
    _volume = volume;
    if (_mixer)
        al_set_mixer_gain(_mixer, volume);
}

} // namespace zarvo
