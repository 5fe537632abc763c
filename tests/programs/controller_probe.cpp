// A Controller under test in a process of its own, so that it sees a real X keyboard and the
// virtual gamepad. It opens a small window (to receive the keyboard focus), then reads commands
// line by line from the FIFO named by its one argument, until that FIFO ends:
//   fresh                                        a new Controller replaces the current one
//   add ID KEY JOY STICK AXIS DIRECTION BUTTON   Controller::addButton
//   latch ID 0|1                                 setButton
//   get ID                                       getButton(controller, ID)
//   source ID                                    getButton(controller, ID, keys, joystick 0)
//   scan ID                                      the free getButton(ID): the record, or "none"
//   standard PLACE                               Controller::useStandardLayout(PLACE): 1 or 0
//   mappings LINE                                addPadMappings(LINE): the lines taken
//   key CODE                                     1 if Allegro sees key CODE down, else 0
//   button B                                     joystick 0's button B as Allegro reads it
//   axis S A                                     joystick 0's stick S axis A as Allegro reads it
// After each command's answer it prints "ok N", N counting the commands from 1.
#include "PolledInput.h"

#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

using namespace zarvo;

namespace {

ALLEGRO_JOYSTICK_STATE firstJoystickState() {
    ALLEGRO_JOYSTICK_STATE state{};
    if (al_get_num_joysticks() > 0)
        al_get_joystick_state(al_get_joystick(0), &state);
    return state;
}

void printRecord(const std::shared_ptr<Button>& record) {
    if (!record) {
        std::cout << "none\n";
        return;
    }
    std::cout << record->_id << " " << record->_idKey << " " << record->_idJoy << " "
              << record->_idStick << " " << record->_idAxis << " " << record->_idDirection << " "
              << record->_idButton << "\n";
}

void execute(std::istringstream& command, std::unique_ptr<Controller>& controller) {
    std::string name;
    command >> name;
    if (name == "mappings") {
        std::string line;
        std::getline(command >> std::ws, line);
        std::cout << addPadMappings(line) << "\n";
        return;
    }
    int id = 0;
    command >> id;
    if (name == "fresh") {
        controller.reset();
        controller = std::make_unique<Controller>();
    } else if (name == "add") {
        int key, joy, stick, axis, button;
        float direction;
        command >> key >> joy >> stick >> axis >> direction >> button;
        controller->addButton(id, key, joy, stick, axis, direction, button);
    } else if (name == "latch") {
        int pressed = 0;
        command >> pressed;
        setButton(*controller, id, pressed != 0);
    } else if (name == "get") {
        std::cout << getButton(*controller, id) << "\n";
    } else if (name == "source") {
        ALLEGRO_KEYBOARD_STATE keys;
        al_get_keyboard_state(&keys);
        ALLEGRO_JOYSTICK_STATE joystick = firstJoystickState();
        std::cout << getButton(*controller, id, &keys, &joystick) << "\n";
    } else if (name == "standard") {
        std::cout << controller->useStandardLayout(id) << "\n";
    } else if (name == "scan") {
        printRecord(getButton(id));
    } else if (name == "key") {
        ALLEGRO_KEYBOARD_STATE keys;
        al_get_keyboard_state(&keys);
        std::cout << al_key_down(&keys, id) << "\n";
    } else if (name == "button") {
        std::cout << firstJoystickState().button[id] << "\n";
    } else if (name == "axis") {
        int axis = 0;
        command >> axis;
        std::cout << firstJoystickState().stick[id].axis[axis] << "\n";
    } else {
        std::cout << "unknown command " << name << "\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !al_init() || !al_install_keyboard() || !al_install_joystick()) {
        std::cout << "cannot start\n";
        return 1;
    }
    ALLEGRO_DISPLAY* display = al_create_display(160, 120);
    if (!display) {
        std::cout << "no display\n";
        return 1;
    }
    auto controller = std::make_unique<Controller>();
    // Enough digits to tell a centred stick's tiny reading from 0.
    std::cout << std::setprecision(9);
    std::cout << "joysticks " << al_get_num_joysticks() << "\n" << std::flush;

    std::ifstream commands(argv[1]);
    int count = 0;
    for (std::string line; std::getline(commands, line);) {
        std::istringstream command(line);
        execute(command, controller);
        std::cout << "ok " << ++count << "\n" << std::flush;
    }
    controller.reset();
    al_destroy_display(display);
    return 0;
}
