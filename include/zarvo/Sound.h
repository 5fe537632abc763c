#ifndef ZARVO_SOUND_H
#define ZARVO_SOUND_H

#include <allegro5/allegro_audio.h>

#include <optional>
#include <string>

namespace zarvo {

// Whether the game has sound: the window's start-up started the audio, its codecs and its 32
// voices for sounds. Where there is no sound output (no sound card, no sound server), or the game
// turned its audio off (Window::setAudio(false)), a game starts silent: every call of Sound and
// Music then does nothing, and soundOffReason() says why ("Unable to install Audio").
bool soundOn();
const std::string& soundOffReason();

// The whole game's volume, sounds and music (1: as played, 0: silent), and its mute, which keeps
// the volume for unmuting. Both may be set before the window starts.
void setMasterVolume(float volume);
float masterVolume();
void setMuted(bool muted);
bool muted();

// How one play of a sound sounds.
struct SoundPlay {
    // 1: as recorded.
    float volume = 1.0f;
    // From -1 (left) to 1 (right), the loudness shared at constant power (at 0 each side is 3 dB
    // below the sound unpanned); none: as recorded, mono alike on both sides.
    std::optional<float> pan = std::nullopt;
    // The playing speed, which is also the pitch: 2 an octave up, 0.5 an octave down.
    float speed = 1.0f;
    // Plays again from the start at the end, until stopped.
    bool loop = false;
};

// One play of a sound, as Sound::play gives it: a small value to copy and keep. Stopping a play
// that has ended, or whose voice has gone to another play since, does nothing.
class SoundHandle {
public:
    // A handle of no play.
    SoundHandle() = default;
    void stop() const;

private:
    friend class Sound;
    explicit SoundHandle(ALLEGRO_SAMPLE_ID id) : _id(id), _given(true) {}

    ALLEGRO_SAMPLE_ID _id{};
    bool _given = false;
};

// A sound held whole in memory (WAV, Ogg Vorbis, FLAC: the kinds the library reads, known by
// their content), for short sounds played often, several plays at once. Each play takes one of
// the 32 voices until it ends: a play with all of them busy is not heard.
//
// A game keeps its sounds as members: one may outlive the library (destroyed after run), and
// destroying one stops its plays.
class Sound {
public:
    Sound() = default;
    ~Sound();
    Sound(Sound&& other) noexcept;
    Sound& operator=(Sound&& other) noexcept;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Reads `file` in place of the sound held. false when it cannot, with error() saying why in a
    // line printed too ("<file>: no such file"): the sound is then empty, and its plays are not
    // heard. Where there is no sound (soundOn()) nothing is read, and load gives true.
    bool load(const std::string& file);
    const std::string& error() const { return _error; }
    bool empty() const { return !_sample; }
    // The sound's length in seconds; 0 when empty.
    double seconds() const;

    // Starts a play of the sound; a handle of no play when it is empty, there is no sound, or
    // every voice is busy.
    SoundHandle play(const SoundPlay& how = {}) const;

private:
    void release();

    ALLEGRO_SAMPLE* _sample = nullptr;
    std::string _error;
};

// Music streamed from its file (Ogg Vorbis, WAV, FLAC) as it plays, one piece at a time. In a
// browser page, which has no threads to stream with, the file is decoded whole as it loads.
// Stopped until play. Like Sound, it may outlive the library.
class Music {
public:
    Music() = default;
    ~Music();
    Music(Music&& other) noexcept;
    Music& operator=(Music&& other) noexcept;
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // As Sound::load.
    bool load(const std::string& file);
    const std::string& error() const { return _error; }
    bool empty() const { return !_stream && !_instance; }

    // Plays from the start, again and again with `loop`.
    void play(bool loop = true);
    // Pauses where it is playing; resume goes on from there (and does nothing unless paused).
    void pause();
    void resume();
    // Stops; play starts from the start again.
    void stop();
    bool playing() const;
    // 1: as recorded; kept from one play and one load to the next.
    void setVolume(float volume);

private:
    void release();
    void setPlaying(bool playing);
    // Takes the place of `from` among the music that streams.
    void followStream(Music& from);

    // Its own mixer, into the game's; what it plays from: streamed from its file, or decoded
    // whole and played as one sample where there is no streaming.
    ALLEGRO_MIXER* _mixer = nullptr;
    ALLEGRO_AUDIO_STREAM* _stream = nullptr;
    ALLEGRO_SAMPLE* _sample = nullptr;
    ALLEGRO_SAMPLE_INSTANCE* _instance = nullptr;
    float _volume = 1.0f;
    bool _paused = false;
    std::string _error;
};

} // namespace zarvo

#endif
