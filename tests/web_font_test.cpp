// The web build packs games' pages with the window's font cut down to Latin-1 (cmake/web.cmake).
// Each character it keeps must draw exactly as the whole font draws it, at the window's size and
// at others a game may load, smoothed and in one bit: every glyph is drawn alone and in one line
// with all the others (which checks the advances too), into memory bitmaps, and compared byte for
// byte. The library draws into memory itself, so no display is needed.
#include <gtest/gtest.h>

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_ttf.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string wholeFont = ZARVO_SOURCE_DIR "/data/Vedra.ttf";
const std::string webFont = ZARVO_WEB_BUILD "/web-data/Vedra.ttf";

struct FontDeleter {
    void operator()(ALLEGRO_FONT* font) const { al_destroy_font(font); }
};
using Font = std::unique_ptr<ALLEGRO_FONT, FontDeleter>;

// `text` in white on black, in a bitmap as wide as the whole font needs: its bytes.
std::vector<unsigned char> drawn(ALLEGRO_FONT* font, const std::string& text, int width,
                                 int height) {
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(width, height);
    al_set_target_bitmap(bitmap);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_draw_text(font, al_map_rgb(255, 255, 255), 0, 0, 0, text.c_str());
    std::vector<unsigned char> bytes;
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const unsigned char*>(region->data) + y * region->pitch;
        bytes.insert(bytes.end(), row, row + width * 4);
    }
    al_unlock_bitmap(bitmap);
    al_set_target_bitmap(nullptr);
    al_destroy_bitmap(bitmap);
    return bytes;
}

// A character of Latin-1 as UTF-8.
std::string utf8(int code) {
    char text[5] = {};
    ALLEGRO_USTR* ustr = al_ustr_new("");
    al_ustr_append_chr(ustr, code);
    std::strncpy(text, al_cstr(ustr), sizeof text - 1);
    al_ustr_free(ustr);
    return text;
}

TEST(WebFontTest, EveryCharacterKeptDrawsAsTheWholeFontDrawsIt) {
    ASSERT_TRUE(al_init() && al_init_font_addon() && al_init_ttf_addon());
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    std::string line;
    std::vector<int> codes;
    for (int code = 0x20; code <= 0xFF; ++code)
        if (code < 0x7F || code >= 0xA0) {
            codes.push_back(code);
            line += utf8(code);
        }
    for (int size : {8, 12, 16, 24, 32})
        for (int flags : {0, ALLEGRO_TTF_MONOCHROME}) {
            SCOPED_TRACE("size " + std::to_string(size) + (flags ? ", one bit" : ", smoothed"));
            const Font whole(al_load_font(wholeFont.c_str(), size, flags));
            const Font web(al_load_font(webFont.c_str(), size, flags));
            ASSERT_TRUE(whole && web);
            const int height = al_get_font_line_height(whole.get());
            EXPECT_EQ(al_get_font_line_height(web.get()), height);
            const int lineWidth = al_get_text_width(whole.get(), line.c_str());
            EXPECT_EQ(al_get_text_width(web.get(), line.c_str()), lineWidth);
            EXPECT_TRUE(drawn(web.get(), line, lineWidth, height) ==
                        drawn(whole.get(), line, lineWidth, height));
            for (int code : codes) {
                const std::string character = utf8(code);
                // Room for a glyph that reaches past its advance.
                const int width = al_get_text_width(whole.get(), character.c_str()) + size;
                EXPECT_TRUE(drawn(web.get(), character, width, height) ==
                            drawn(whole.get(), character, width, height))
                    << "U+" << std::hex << code;
            }
        }
    al_uninstall_system();
}

} // namespace
