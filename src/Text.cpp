#include <zarvo/Text.h>

#include <algorithm>
#include <cmath>

namespace zarvo {

void drawText(const ALLEGRO_FONT* font, ALLEGRO_COLOR colour, float x, float y, int scale,
              int align, const std::string& text) {
    if (!font)
        return;
    scale = std::max(scale, 1);
    // The whole-pixel position and factor go into the transform, so that the font's bitmap is
    // sampled one texel to a scale x scale square.
    ALLEGRO_TRANSFORM previous;
    al_copy_transform(&previous, al_get_current_transform());
    ALLEGRO_TRANSFORM enlarged;
    al_identity_transform(&enlarged);
    al_scale_transform(&enlarged, static_cast<float>(scale), static_cast<float>(scale));
    al_translate_transform(&enlarged, std::round(x), std::round(y));
    al_compose_transform(&enlarged, &previous);
    al_use_transform(&enlarged);
    int start = 0;
    if (align == ALLEGRO_ALIGN_CENTRE)
        start = -(textWidth(font, 1, text) / 2);
    else if (align == ALLEGRO_ALIGN_RIGHT)
        start = -textWidth(font, 1, text);
    al_draw_text(font, colour, static_cast<float>(start), 0, ALLEGRO_ALIGN_LEFT, text.c_str());
    al_use_transform(&previous);
}

int textWidth(const ALLEGRO_FONT* font, int scale, const std::string& text) {
    return font ? al_get_text_width(font, text.c_str()) * std::max(scale, 1) : 0;
}

int textHeight(const ALLEGRO_FONT* font, int scale) {
    return font ? al_get_font_line_height(font) * std::max(scale, 1) : 0;
}

} // namespace zarvo
