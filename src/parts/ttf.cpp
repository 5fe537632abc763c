// ZarvoEngine::ttf: the window's font is the TrueType data/Vedra.ttf.
#include "Parts.h"

#include <allegro5/allegro_ttf.h>

namespace zarvo {
namespace {

ALLEGRO_FONT* loadTrueTypeFont(const char* file, int size, bool pixelFont) {
    return al_load_font(file, size, pixelFont ? ALLEGRO_TTF_MONOCHROME : 0);
}

const struct TtfPart {
    TtfPart() {
        parts().initTtfAddon = al_init_ttf_addon;
        parts().loadFont = loadTrueTypeFont;
    }
} TTF_PART;

} // namespace
} // namespace zarvo
