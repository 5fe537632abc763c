#ifndef ZARVO_TEXT_H
#define ZARVO_TEXT_H

#include <allegro5/allegro_font.h>

#include <string>

namespace zarvo {

// Text drawn enlarged by a whole factor, each pixel of the font a square of scale x scale buffer
// pixels at a whole buffer position, so that a bitmap font keeps its pixel grid.
//
// The engine's pixel font is Allegro's built-in font (the window's font without the ttf part, or
// with Window::setBuiltInFont): 8 x 8 pixels a glyph, printable ASCII, Latin-1 and Latin
// Extended-A, every glyph drawn on the pixel grid in the text's colour only, never grey. Text is
// UTF-8; a character the font lacks is drawn as its "^" box.
constexpr int PIXEL_FONT_SIZE = 8;

// Draws `text` at (x, y) (rounded to whole pixels) in `colour`, `scale` times the font's size
// (scale below 1 is 1); `align` is ALLEGRO_ALIGN_LEFT, _CENTRE or _RIGHT, about x.
void drawText(const ALLEGRO_FONT* font, ALLEGRO_COLOR colour, float x, float y, int scale,
              int align, const std::string& text);
// The width and height in buffer pixels that drawText gives `text` at `scale`.
int textWidth(const ALLEGRO_FONT* font, int scale, const std::string& text);
int textHeight(const ALLEGRO_FONT* font, int scale);

} // namespace zarvo

#endif
