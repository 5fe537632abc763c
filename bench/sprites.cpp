// Many sprites and shapes drawn every frame, in one of the ways a game can draw them, so that the
// ways can be measured against one another (run_sprites.cpp). Each frame of a 60 Hz timer moves
// 2,000 sprites, 16 x 16 cells of one atlas bitmap, over 500 translucent filled circles of many
// colours that stay where they are, into the demo's 640 x 360 buffer, which is then copied onto
// the display at factor 2 and presented, as the engine presents a game's frame. The way:
//
//   plain   one al_draw_filled_circle per circle, one al_draw_bitmap_region per sprite;
//   held    the circles gathered again every frame in the engine's ShapeBatch, which draws them
//           as one triangle list, each vertex with its circle's colour (what shapes that move
//           need); the sprites drawn one by one inside al_hold_bitmap_drawing, which hands them
//           over as one draw;
//   buffer  the circles' triangles made once, by a ShapeBatch, into a static vertex buffer, drawn
//           with one al_draw_vertex_buffer (what shapes that never change allow); the sprites
//           held;
//   empty   the buffer cleared and presented, nothing drawn: what the frame costs without them.
//
// Every way but empty draws the same picture, pixel for pixel. With --picture FILE the program
// writes the buffer after frame PICTURE_FRAME to FILE (its pixels as bytes R, G, B, A, row by row
// from the top) and ends; run_sprites compares the ways' pictures so. Otherwise it runs until
// Escape, and prints nothing.
//
//   bench_sprites plain|held|buffer|empty [--picture FILE]
#include <zarvo/ShapeBatch.h>

#include <allegro5/allegro.h>
#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The demo's buffer and windowed factor (data/config.json).
const int BUFFER_W = 640;
const int BUFFER_H = 360;
const int FACTOR = 2;

const int SPRITES = 2000;
const int CIRCLES = 500;
const int CELL = 16;
const int ATLAS_COLUMNS = 4;
const int ATLAS_CELLS = ATLAS_COLUMNS * ATLAS_COLUMNS;
const std::array<float, 8> RADII = {3, 5, 6, 7, 8, 10, 11, 12};
const int PICTURE_FRAME = 120;

enum class Way { PLAIN, HELD, BUFFER, EMPTY };

const struct {
    const char* name;
    Way way;
} WAYS[] = {
    {"plain", Way::PLAIN}, {"held", Way::HELD}, {"buffer", Way::BUFFER}, {"empty", Way::EMPTY}};

struct Sprite {
    float x, y;
    float dx, dy;
    int cell;
};

struct Circle {
    float x, y;
    float radius;
    ALLEGRO_COLOR colour;
};

// The scene, the same for every way: made from a fixed seed, moved one step per frame.
class Scene {
public:
    Scene() {
        std::minstd_rand random(20261216);
        const auto between = [&](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        for (int i = 0; i < CIRCLES; ++i) {
            const float alpha = between(0.4f, 0.9f);
            // Premultiplied, as the default blender wants it.
            const ALLEGRO_COLOR colour{between(0, alpha), between(0, alpha), between(0, alpha),
                                       alpha};
            circles.push_back({std::floor(between(0, BUFFER_W)), std::floor(between(0, BUFFER_H)),
                               RADII[random() % RADII.size()], colour});
        }
        for (int i = 0; i < SPRITES; ++i)
            sprites.push_back({between(0, BUFFER_W - CELL), between(0, BUFFER_H - CELL),
                               between(-2, 2), between(-2, 2), static_cast<int>(i % ATLAS_CELLS)});
    }

    // Each sprite a step further, bouncing off the buffer's edges.
    void advance() {
        const auto bounce = [](float& position, float& speed, float limit) {
            position += speed;
            if (position < 0 || position > limit) {
                speed = -speed;
                position = position < 0 ? -position : 2 * limit - position;
            }
        };
        for (Sprite& sprite : sprites) {
            bounce(sprite.x, sprite.dx, BUFFER_W - CELL);
            bounce(sprite.y, sprite.dy, BUFFER_H - CELL);
        }
    }

    std::vector<Circle> circles;
    std::vector<Sprite> sprites;
};

// The sprites' art: ATLAS_CELLS cells in one bitmap, each a disc of its own colour with a dark
// mark in a place of its own, on transparent pixels.
ALLEGRO_BITMAP* makeAtlas() {
    ALLEGRO_BITMAP* atlas = al_create_bitmap(ATLAS_COLUMNS * CELL, ATLAS_COLUMNS * CELL);
    if (!atlas)
        return nullptr;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(atlas);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    for (int cell = 0; cell < ATLAS_CELLS; ++cell) {
        const float left = cell % ATLAS_COLUMNS * CELL;
        const float top = cell / ATLAS_COLUMNS * CELL;
        al_draw_filled_circle(left + CELL / 2, top + CELL / 2, CELL / 2 - 1,
                              al_map_rgb(60 + cell * 12, 240 - cell * 12, 90 + cell * 37 % 160));
        const float markX = left + 3 + cell % 3 * 3;
        const float markY = top + 3 + cell / 3 % 3 * 3;
        al_draw_filled_rectangle(markX, markY, markX + 4, markY + 4, al_map_rgb(20, 20, 40));
    }
    al_restore_state(&state);
    return atlas;
}

// Draws the scene into the target bitmap in one way.
class Painter {
public:
    Painter(Way way, ALLEGRO_BITMAP* atlas, const Scene& scene) : _way(way), _atlas(atlas) {
        if (way != Way::BUFFER)
            return;
        addCircles(scene);
        const std::vector<ALLEGRO_VERTEX>& triangles = _circles.vertices();
        _circleVertices = static_cast<int>(triangles.size());
        _staticCircles = al_create_vertex_buffer(nullptr, triangles.data(), _circleVertices,
                                                 ALLEGRO_PRIM_BUFFER_STATIC);
    }
    ~Painter() {
        if (_staticCircles)
            al_destroy_vertex_buffer(_staticCircles);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    bool ready() const { return _way != Way::BUFFER || _staticCircles; }

    void draw(const Scene& scene) {
        switch (_way) {
        case Way::PLAIN:
            for (const Circle& circle : scene.circles)
                al_draw_filled_circle(circle.x, circle.y, circle.radius, circle.colour);
            drawSprites(scene);
            break;
        case Way::HELD:
            addCircles(scene);
            _circles.draw();
            drawSpritesHeld(scene);
            break;
        case Way::BUFFER:
            al_draw_vertex_buffer(_staticCircles, nullptr, 0, _circleVertices,
                                  ALLEGRO_PRIM_TRIANGLE_LIST);
            drawSpritesHeld(scene);
            break;
        case Way::EMPTY:
            break;
        }
    }

private:
    void addCircles(const Scene& scene) {
        for (const Circle& circle : scene.circles)
            _circles.filledCircle(circle.x, circle.y, circle.radius, circle.colour);
    }

    // On whole pixels, as a pixel-art game places them: the cells are copied unfiltered.
    void drawSprites(const Scene& scene) {
        for (const Sprite& sprite : scene.sprites)
            al_draw_bitmap_region(_atlas, sprite.cell % ATLAS_COLUMNS * CELL,
                                  sprite.cell / ATLAS_COLUMNS * CELL, CELL, CELL,
                                  std::floor(sprite.x), std::floor(sprite.y), 0);
    }

    void drawSpritesHeld(const Scene& scene) {
        al_hold_bitmap_drawing(true);
        drawSprites(scene);
        al_hold_bitmap_drawing(false);
    }

    Way _way;
    ALLEGRO_BITMAP* _atlas;
    // The circles, gathered again each frame into the same memory (held), or once (buffer).
    zarvo::ShapeBatch _circles;
    int _circleVertices = 0;
    ALLEGRO_VERTEX_BUFFER* _staticCircles = nullptr;
};

bool writePicture(ALLEGRO_BITMAP* buffer, const char* path) {
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(buffer, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    if (!region)
        return false;
    std::ofstream file(path, std::ios::binary);
    for (int y = 0; y < BUFFER_H; ++y)
        file.write(static_cast<const char*>(region->data) + y * region->pitch, BUFFER_W * 4);
    al_unlock_bitmap(buffer);
    return static_cast<bool>(file);
}

int usage() {
    std::fprintf(stderr, "usage: bench_sprites plain|held|buffer|empty [--picture FILE]\n");
    return 2;
}

// The frames, one per tick, until Escape; or, with `picture`, until that frame has been written.
// Returns the program's status.
int runFrames(ALLEGRO_DISPLAY* display, ALLEGRO_BITMAP* buffer, Scene& scene, Painter& painter,
              const char* picture) {
    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    ALLEGRO_TIMER* timer = al_create_timer(1.0 / 60);
    al_register_event_source(queue, al_get_timer_event_source(timer));
    al_register_event_source(queue, al_get_keyboard_event_source());
    al_start_timer(timer);

    int status = 0;
    for (int frames = 0;;) {
        ALLEGRO_EVENT event;
        al_wait_for_event(queue, &event);
        if (event.type == ALLEGRO_EVENT_KEY_DOWN && event.keyboard.keycode == ALLEGRO_KEY_ESCAPE)
            break;
        if (event.type != ALLEGRO_EVENT_TIMER)
            continue;
        scene.advance();
        al_set_target_bitmap(buffer);
        // The library's default blender, as a game's draw has it.
        al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA);
        al_clear_to_color(al_map_rgb(25, 70, 80));
        painter.draw(scene);

        // The copy replaces the display's pixels, as the engine's does.
        al_set_target_backbuffer(display);
        al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
        al_draw_scaled_bitmap(buffer, 0, 0, BUFFER_W, BUFFER_H, 0, 0, BUFFER_W * FACTOR,
                              BUFFER_H * FACTOR, 0);
        al_flip_display();
        ++frames;
        if (picture && frames == PICTURE_FRAME) {
            if (!writePicture(buffer, picture)) {
                std::fprintf(stderr, "sprites: cannot write %s\n", picture);
                status = 1;
            }
            break;
        }
    }
    al_destroy_timer(timer);
    al_destroy_event_queue(queue);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--picture") == 0))
        return usage();
    const auto chosen = std::find_if(std::begin(WAYS), std::end(WAYS), [&](const auto& way) {
        return std::strcmp(argv[1], way.name) == 0;
    });
    if (chosen == std::end(WAYS))
        return usage();

    if (!al_init() || !al_install_keyboard() || !al_init_primitives_addon()) {
        std::fprintf(stderr, "sprites: the library did not start\n");
        return 1;
    }
    al_set_new_display_flags(ALLEGRO_OPENGL);
    ALLEGRO_DISPLAY* display = al_create_display(BUFFER_W * FACTOR, BUFFER_H * FACTOR);
    ALLEGRO_BITMAP* buffer = display ? al_create_bitmap(BUFFER_W, BUFFER_H) : nullptr;
    ALLEGRO_BITMAP* atlas = buffer ? makeAtlas() : nullptr;
    if (!atlas) {
        std::fprintf(stderr, "sprites: no display, buffer or atlas\n");
        return 1;
    }
    int status = 1;
    {
        // Gone before the display it draws on.
        Scene scene;
        Painter painter(chosen->way, atlas, scene);
        if (painter.ready())
            status = runFrames(display, buffer, scene, painter, argc == 4 ? argv[3] : nullptr);
        else
            std::fprintf(stderr, "sprites: no vertex buffer\n");
    }
    al_destroy_bitmap(atlas);
    al_destroy_bitmap(buffer);
    al_destroy_display(display);
    return status;
}
