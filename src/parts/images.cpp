// ZarvoEngine::images: Allegro's image addon, for a game that loads image files.
#include "Parts.h"

#include <allegro5/allegro_image.h>

namespace zarvo {
namespace {

const struct ImagesPart {
    ImagesPart() { parts().initImageAddon = al_init_image_addon; }
} IMAGES_PART;

} // namespace
} // namespace zarvo
