// Prints the layout of joystick 0 with the engine's pad diagnostics, for the assignment test to
// run with the virtual pad.
#include <zarvo/Controller.h>

#include <allegro5/allegro.h>

#include <iostream>

using namespace zarvo;

int main() {
    if (!al_init() || !al_install_joystick() || al_get_num_joysticks() < 1) {
        std::cerr << "no joystick\n";
        return 1;
    }
    showGamePadInfo(0);
    return 0;
}
