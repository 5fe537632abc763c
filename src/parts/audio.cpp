// ZarvoEngine::audio: the audio system, its codecs and 32 samples, unless the window is told
// setAudio(false), and the game's sound calls (Sound.h).
#include "Parts.h"
#include "SoundOutput.h"

#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>

namespace zarvo {
namespace {

const struct AudioPart {
    AudioPart() {
        parts().installAudio = al_install_audio;
        parts().initAcodecAddon = al_init_acodec_addon;
        parts().reserveSamples = [] { return al_reserve_samples(32); };
        parts().soundStarted = soundStarted;
        parts().soundsOfStep = soundsOfStep;
    }
} AUDIO_PART;

} // namespace
} // namespace zarvo
