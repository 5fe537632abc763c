// The floor: what any program on the demo's stack burns to show the demo's frames. It starts the
// library as the demo's window does, creates the same display and back buffer from the same
// settings file, and per tick of the same 60 Hz timer clears the buffer, copies it scaled onto the
// display (without blending: the copy covers the display) and flips; it draws nothing else. It
// counts frames per second as the engine does, prints the count as "FPS: n" when a one-second
// window closes, and ends on Escape. It also prints the OpenGL renderer it got, for the benchmark's
// record of the machine.
#include "bench_support.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_opengl.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <cstdio>

namespace {

bool startLibrary() {
    return al_init() && al_install_audio() && al_install_keyboard() && al_install_mouse() &&
           al_install_joystick() && al_init_primitives_addon() && al_init_image_addon() &&
           al_init_font_addon() && al_init_ttf_addon() && al_init_acodec_addon() &&
           al_reserve_samples(32);
}

} // namespace

int main() {
    const std::optional<bench::Settings> settings = bench::loadSettings("floor");
    if (!settings)
        return 1;
    const int width = settings->width;
    const int height = settings->height;
    if (!startLibrary()) {
        std::fprintf(stderr, "floor: the library did not start\n");
        return 1;
    }
    ALLEGRO_MONITOR_INFO monitor{};
    al_get_monitor_info(0, &monitor);
    const int scale =
        bench::windowScale(*settings, monitor.x2 - monitor.x1, monitor.y2 - monitor.y1);

    al_set_new_display_option(ALLEGRO_VSYNC, 2, ALLEGRO_SUGGEST);
    al_set_new_display_flags(ALLEGRO_OPENGL);
    ALLEGRO_DISPLAY* display = al_create_display(width * scale, height * scale);
    ALLEGRO_BITMAP* buffer = display ? al_create_bitmap(width, height) : nullptr;
    if (!buffer) {
        std::fprintf(stderr, "floor: no display or back buffer\n");
        return 1;
    }
    using GetString = const GLubyte* (*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(al_get_opengl_proc_address("glGetString"));
    const GLubyte* renderer = getString ? getString(GL_RENDERER) : nullptr;
    std::printf("renderer: %s\n", renderer ? reinterpret_cast<const char*>(renderer) : "unknown");
    std::fflush(stdout);

    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    ALLEGRO_TIMER* timer = al_create_timer(1.0 / 60);
    al_register_event_source(queue, al_get_timer_event_source(timer));
    al_start_timer(timer);

    // The scaled copy covers the display and replaces its pixels, as the demo's does.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    bench::FrameCounter counter;
    for (;;) {
        ALLEGRO_EVENT event;
        al_wait_for_event(queue, &event);
        ALLEGRO_KEYBOARD_STATE keys;
        al_get_keyboard_state(&keys);
        if (al_key_down(&keys, ALLEGRO_KEY_ESCAPE))
            break;
        counter.count();

        al_set_target_bitmap(buffer);
        al_clear_to_color(al_map_rgb(25, 70, 80));
        al_set_target_backbuffer(display);
        al_draw_scaled_bitmap(buffer, 0, 0, width, height, 0, 0, width * scale, height * scale, 0);
        al_flip_display();
    }
    al_destroy_timer(timer);
    al_destroy_event_queue(queue);
    al_destroy_bitmap(buffer);
    al_destroy_display(display);
    return 0;
}
