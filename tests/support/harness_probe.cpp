// A small Allegro program that the harness test drives like the real one: it prints what Allegro
// sees of the monitors, joysticks, keyboard and mouse, and fills its window with one colour.
// Escape ends it.
#include <allegro5/allegro.h>

#include <cstdio>
#include <vector>

namespace {

// The count comes first, so a reader knows how many monitor lines follow.
void printMonitors() {
    const int adapters = al_get_num_video_adapters();
    std::printf("adapters %d\n", adapters);
    for (int i = 0; i < adapters; ++i) {
        ALLEGRO_MONITOR_INFO info;
        al_get_monitor_info(i, &info);
        std::printf("monitor %d %d %d %d %d\n", i, info.x1, info.y1, info.x2, info.y2);
    }
}

void printJoysticks() {
    const int count = al_get_num_joysticks();
    std::printf("joysticks %d\n", count);
    for (int i = 0; i < count; ++i) {
        ALLEGRO_JOYSTICK* joystick = al_get_joystick(i);
        std::printf("joystick %d name=%s sticks=%d buttons=%d\n", i, al_get_joystick_name(joystick),
                    al_get_joystick_num_sticks(joystick), al_get_joystick_num_buttons(joystick));
    }
}

// Compares two snapshots, so a key pressed and released between two calls leaves no line.
void reportKeys(ALLEGRO_KEYBOARD_STATE& previous) {
    ALLEGRO_KEYBOARD_STATE now;
    al_get_keyboard_state(&now);
    // Allegro's key codes start at 1.
    for (int key = 1; key < ALLEGRO_KEY_MAX; ++key)
        if (al_key_down(&now, key) != al_key_down(&previous, key))
            std::printf("key %s %s\n", al_keycode_to_name(key),
                        al_key_down(&now, key) ? "down" : "up");
    // The main loop tests this same state for Escape, so it must be updated on each pass.
    previous = now;
}

void reportMouse(ALLEGRO_MOUSE_STATE& previous) {
    ALLEGRO_MOUSE_STATE now;
    al_get_mouse_state(&now);
    if (now.x != previous.x || now.y != previous.y)
        std::printf("mouse %d %d\n", now.x, now.y);
    // The value is a bit mask: left is 1 and right is 2, so both held print 3.
    if (now.buttons != previous.buttons)
        std::printf("mouse buttons %d\n", now.buttons);
    previous = now;
}

void reportJoysticks(std::vector<ALLEGRO_JOYSTICK_STATE>& previous) {
    // New entries start zeroed, so an axis or button that is already off its rest position is
    // reported on the first pass, unlike keys and mouse, whose first state main() takes as the
    // baseline.
    previous.resize(al_get_num_joysticks());
    for (int j = 0; j < static_cast<int>(previous.size()); ++j) {
        ALLEGRO_JOYSTICK* joystick = al_get_joystick(j);
        ALLEGRO_JOYSTICK_STATE now;
        al_get_joystick_state(joystick, &now);
        // The comparison is exact but the output has three decimals, so two lines in a row can
        // show the same value.
        for (int s = 0; s < al_get_joystick_num_sticks(joystick); ++s)
            for (int a = 0; a < al_get_joystick_num_axes(joystick, s); ++a)
                if (now.stick[s].axis[a] != previous[j].stick[s].axis[a])
                    std::printf("joystick %d stick %d axis %d %.3f\n", j, s, a,
                                now.stick[s].axis[a]);
        // Allegro gives buttons a range of 0 to 32767, so a fully pressed one prints 32767 rather
        // than 1.
        for (int b = 0; b < al_get_joystick_num_buttons(joystick); ++b)
            if (now.button[b] != previous[j].button[b])
                std::printf("joystick %d button %d %d\n", j, b, now.button[b]);
        previous[j] = now;
    }
}

} // namespace

int main() {
    // The chain stops at the first call that fails and keeps its name. al_init has to come first,
    // as the install calls depend on it.
    const char* failed = !al_init()               ? "al_init"
                         : !al_install_keyboard() ? "al_install_keyboard"
                         : !al_install_mouse()    ? "al_install_mouse"
                         : !al_install_joystick() ? "al_install_joystick"
                                                  : nullptr;
    if (failed) {
        std::printf("%s failed\n", failed);
        return 1;
    }
    printMonitors();
    printJoysticks();
    al_set_new_window_title("harness probe");
    ALLEGRO_DISPLAY* display = al_create_display(320, 200);
    if (!display) {
        std::printf("no display\n");
        return 1;
    }
    std::printf("display ready\n");

    ALLEGRO_KEYBOARD_STATE keys{};
    ALLEGRO_MOUSE_STATE mouse{};
    std::vector<ALLEGRO_JOYSTICK_STATE> joysticks;
    // Taken before the loop so that only later changes are printed. If Escape is already down
    // here, the loop body never runs.
    al_get_keyboard_state(&keys);
    al_get_mouse_state(&mouse);
    // Escape is checked after a full pass, so its own "key" line is printed before "bye".
    while (!al_key_down(&keys, ALLEGRO_KEY_ESCAPE)) {
        al_clear_to_color(al_map_rgb(40, 160, 220));
        al_flip_display();
        reportKeys(keys);
        reportMouse(mouse);
        reportJoysticks(joysticks);
        // Limits polling to about a hundred passes per second; input shorter than a pass can be
        // missed.
        al_rest(0.01);
    }
    al_destroy_display(display);
    std::printf("bye\n");
    return 0;
}
