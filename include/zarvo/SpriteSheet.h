#ifndef ZARVO_SPRITE_SHEET_H
#define ZARVO_SPRITE_SHEET_H

#include <zarvo/Animation.h>

#include <allegro5/allegro.h>

#include <string>
#include <vector>

namespace zarvo {

// One picture of a sheet, as Aseprite describes it.
struct SpriteFrame {
    std::string name;
    // Where the frame's pixels are in the sheet's image.
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // A frame exported trimmed keeps only the part of the sprite that is not transparent: the
    // sprite's size (Aseprite's sourceSize), and where in it that part goes (spriteSourceSize).
    int sourceW = 0;
    int sourceH = 0;
    int offsetX = 0;
    int offsetY = 0;
    int durationMs = 0;
};

enum class Direction { Forward, Reverse, PingPong, PingPongReverse };

// A run of frames that plays as one animation (an Aseprite tag).
struct SpriteTag {
    std::string name;
    int from = 0;
    int to = 0;
    Direction direction = Direction::Forward;
    // How many times it plays: 0 is without end. A ping-pong counts each way once, so that a
    // tag of frames 0 to 3 repeated twice shows 0 1 2 3 2 1 0, as Aseprite plays it.
    int repeat = 0;
};

// A sprite sheet exported by Aseprite (File > Export Sprite Sheet, or `aseprite -b in.aseprite
// --sheet s.png --data s.json`, either --format, with --list-tags for the animations): its JSON
// data and the image it names, read from the JSON's folder. The sheet owns its image: it can be
// moved, not copied.
class SpriteSheet {
public:
    SpriteSheet() = default;
    ~SpriteSheet();
    SpriteSheet(SpriteSheet&& other) noexcept;
    SpriteSheet& operator=(SpriteSheet&& other) noexcept;
    SpriteSheet(const SpriteSheet&) = delete;
    SpriteSheet& operator=(const SpriteSheet&) = delete;

    // Reads the JSON file and its image, after the game's window is open (in init). On failure
    // the sheet is empty, error() says why and the same line is printed: "<file>: <what is
    // wrong>". An empty sheet has no frames or tags and draws nothing.
    bool load(const std::string& file);
    const std::string& error() const { return _error; }

    // In the file's order.
    const std::vector<SpriteFrame>& frames() const { return _frames; }
    const std::vector<SpriteTag>& tags() const { return _tags; }
    // The index of the first frame or tag of that name, or -1.
    int frameIndex(const std::string& name) const;
    int tagIndex(const std::string& name) const;
    // The animation of the tag of that name, from its start; of no tag when there is none.
    Animation animation(const std::string& tag) const { return Animation(tagIndex(tag)); }

    // Draws a frame into the current target with the sprite's top left corner (of its whole
    // source size, when it was trimmed) at (x, y), in whole pixels. `flags` are Allegro's
    // ALLEGRO_FLIP_HORIZONTAL and ALLEGRO_FLIP_VERTICAL: a flipped sprite mirrors within its
    // source size, so that a trimmed frame stays in its place. The tint multiplies the colours,
    // as al_draw_tinted_bitmap does. A frame that is none draws nothing. Every frame comes from
    // one image: between al_hold_bitmap_drawing(true) and (false), any number of them is one draw.
    void draw(int frame, int x, int y, int flags = 0) const;
    void draw(int frame, int x, int y, int flags, ALLEGRO_COLOR tint) const;
    // The animation's frame now.
    void draw(const Animation& animation, int x, int y, int flags = 0) const {
        draw(animation.frame(*this), x, y, flags);
    }
    void draw(const Animation& animation, int x, int y, int flags, ALLEGRO_COLOR tint) const {
        draw(animation.frame(*this), x, y, flags, tint);
    }

    ALLEGRO_BITMAP* image() const { return _image; }

private:
    void clear();

    std::vector<SpriteFrame> _frames;
    std::vector<SpriteTag> _tags;
    ALLEGRO_BITMAP* _image = nullptr;
    std::string _error;
};

} // namespace zarvo

#endif
