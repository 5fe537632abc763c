// Platform code for Linux pads: standardLayout, by SDL's game controller database where it knows
// the pad, otherwise from the kernel's gamepad codes, of the device Allegro opened. Allegro's
// Linux driver numbers a pad's buttons in the order of their codes and names them only "B1",
// "B2", ..., so the codes and ids are asked of the device itself, on the descriptor the driver
// holds (found by its device file), and numbered as the driver numbers them (src/linux/ljoynu.c
// in Allegro 5.2.8) and as SDL's driver does, whose numbers the database gives (ConfigJoystick in
// src/joystick/linux/SDL_sysjoystick.c in SDL 2.26.5). The standard layout's tests press every
// button of pads whose codes and axes shift those numberings, and fail where a copy differs.
// Left to Allegro: finding, opening and reading the pads.
//
// The driver takes no button outside its ranges, so a d-pad reported as BTN_DPAD_UP .. RIGHT
// (some kernel drivers do) cannot be read through it: such a pad's layout has no directions.

#include "../FileContent.h"
#include "../PadMappings.h"
#include "Platform.h"

#include <zarvo/Data.h>

#include <dirent.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

// Allegro's Linux driver loads no library.
void platform::keepJoystickLibrariesLoaded() {}

namespace {

const int BITS_PER_LONG = sizeof(long) * 8;

bool has(const unsigned long* bits, int code) {
    return (bits[code / BITS_PER_LONG] >> (code % BITS_PER_LONG)) & 1;
}

// The codes the driver takes for buttons and for stick axes.
bool isJoystickButton(int code) {
    return (code >= BTN_MISC && code <= BTN_9) || (code >= BTN_JOYSTICK && code <= BTN_DEAD) ||
           (code >= BTN_GAMEPAD && code <= BTN_THUMBR) ||
           (code >= BTN_WHEEL && code <= BTN_GEAR_UP) ||
           (code >= BTN_TRIGGER_HAPPY && code <= BTN_TRIGGER_HAPPY40);
}
bool isThrottle(int code) {
    return code == ABS_THROTTLE || code == ABS_RUDDER || code == ABS_WHEEL || code == ABS_GAS ||
           code == ABS_BRAKE || code == ABS_PRESSURE || code == ABS_DISTANCE ||
           code == ABS_TOOL_WIDTH;
}

// How the drivers number a device's inputs: Allegro's, button by code and stick and axis by code;
// SDL's, the codes by number. And the device's GUID, as SDL's database names it.
struct Numbering {
    std::map<int, int> buttons;
    std::map<int, std::pair<int, int>> axes;
    int sticks = 0;
    std::vector<int> sdlButtons;
    std::vector<int> sdlAxes;
    std::vector<int> sdlHats; // each hat's ABS_HATnX
    PadGuid guid{};
};

using AxisRanges = std::array<std::optional<input_absinfo>, ABS_CNT>;

// SDL takes a pair ABS_HATnX/Y for a hat when its ranges are -1 to 1, or unfiltered.
bool isDigitalHat(const std::optional<input_absinfo>& x, const std::optional<input_absinfo>& y) {
    const auto unitRange = [](const std::optional<input_absinfo>& range) {
        return !range || (range->minimum == -1 && range->maximum == 1);
    };
    const auto unfiltered = [](const std::optional<input_absinfo>& range) {
        return !range || (!range->fuzz && !range->flat && !range->resolution);
    };
    return (x || y) && ((unitRange(x) && unitRange(y)) || (unfiltered(x) && unfiltered(y)));
}

// SDL counts every key code, from BTN_JOYSTICK up, then those below it; the digital hats; then
// the other axes in the order of their codes.
void numberAsSdl(const unsigned long* keys, const AxisRanges& ranges, Numbering& numbering) {
    for (int code = BTN_JOYSTICK; code < KEY_MAX; ++code)
        if (has(keys, code))
            numbering.sdlButtons.push_back(code);
    for (int code = 0; code < BTN_JOYSTICK; ++code)
        if (has(keys, code))
            numbering.sdlButtons.push_back(code);
    bool digital[ABS_CNT] = {};
    for (int code = ABS_HAT0X; code <= ABS_HAT3Y; code += 2)
        if (isDigitalHat(ranges[code], ranges[code + 1])) {
            numbering.sdlHats.push_back(code);
            digital[code] = digital[code + 1] = true;
        }
    for (int code = 0; code < ABS_MAX; ++code)
        if (ranges[code] && !digital[code])
            numbering.sdlAxes.push_back(code);
}

std::optional<Numbering> numberingOf(int descriptor, const std::string& name) {
    unsigned long keys[KEY_CNT / BITS_PER_LONG + 1] = {};
    unsigned long absolutes[ABS_CNT / BITS_PER_LONG + 1] = {};
    if (ioctl(descriptor, EVIOCGBIT(EV_KEY, sizeof keys), keys) < 0 ||
        ioctl(descriptor, EVIOCGBIT(EV_ABS, sizeof absolutes), absolutes) < 0)
        return std::nullopt;
    Numbering numbering;
    // A device that tells no ids (all 0) is known to the database by its name only.
    input_id id{};
    ioctl(descriptor, EVIOCGID, &id);
    numbering.guid = padGuid(id.bustype, id.vendor, id.product, id.version, name);
    AxisRanges ranges;
    for (int code = 0; code < ABS_MAX; ++code) {
        input_absinfo range;
        if (has(absolutes, code) && ioctl(descriptor, EVIOCGABS(code), &range) >= 0)
            ranges[code] = range;
    }
    const int maxButtons = static_cast<int>(std::size(ALLEGRO_JOYSTICK_STATE{}.button));
    for (int code = BTN_MISC; code <= BTN_TRIGGER_HAPPY40; ++code)
        if (has(keys, code) && isJoystickButton(code) &&
            static_cast<int>(numbering.buttons.size()) < maxButtons)
            numbering.buttons.emplace(code, static_cast<int>(numbering.buttons.size()));
    int axis = 0;
    for (int code = ABS_X; code <= ABS_HAT3Y; ++code) {
        if (!ranges[code])
            continue;
        if (isThrottle(code)) {
            numbering.axes[code] = {numbering.sticks++, 0};
        } else {
            numbering.axes[code] = {numbering.sticks, axis};
            if (++axis == 2) {
                axis = 0;
                ++numbering.sticks;
            }
        }
    }
    numberAsSdl(keys, ranges, numbering);
    return numbering;
}

// The device files the library opens pads from: those its configuration names ([joystick]
// device0 ... device31), and those in /dev/input.
bool isPadDevice(const std::string& path) {
    if (path.rfind("/dev/input/", 0) == 0)
        return true;
    const ALLEGRO_CONFIG* config = al_get_system_config();
    for (int number = 0; config && number < 32; ++number) {
        const char* device =
            al_get_config_value(config, "joystick", ("device" + std::to_string(number)).c_str());
        if (device && path == device)
            return true;
    }
    return false;
}

// The numbering of the device the library opened for `joystick`: among the process's
// descriptors open on a pad's device file, an input device of the pad's name with the inputs the
// library counts. Two pads of one name are taken to be of one make, with the same codes.
std::optional<Numbering> numberingOf(ALLEGRO_JOYSTICK* joystick) {
    DIR* descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return std::nullopt;
    std::optional<Numbering> found;
    while (const dirent* entry = readdir(descriptors)) {
        char name[256] = {};
        char target[PATH_MAX] = {};
        const int descriptor = std::atoi(entry->d_name);
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || descriptor == dirfd(descriptors) ||
            readlinkat(dirfd(descriptors), entry->d_name, target, sizeof target - 1) < 0 ||
            !isPadDevice(target) || ioctl(descriptor, EVIOCGNAME(sizeof name - 1), name) < 0 ||
            std::strcmp(name, al_get_joystick_name(joystick)) != 0)
            continue;
        found = numberingOf(descriptor, name);
        if (found &&
            static_cast<int>(found->buttons.size()) == al_get_joystick_num_buttons(joystick) &&
            found->sticks == al_get_joystick_num_sticks(joystick))
            break;
        found.reset();
    }
    closedir(descriptors);
    return found;
}

// The player's file may hold SDL's whole database, of every platform.
const std::size_t MAX_PLAYER_MAPPINGS_BYTES = 4 << 20;

// SDL's database and the player's own lines join the game's as the first pad is laid out.
const PadMappings& knownMappings() {
    static const PadMappings& known = []() -> const PadMappings& {
        padMappings().add(sdlPadMappings, PadMappingSource::DATABASE);
        std::string why;
        if (const std::optional<std::string> own =
                fileContent(userFile(PLAYER_PAD_MAPPINGS), MAX_PLAYER_MAPPINGS_BYTES, why))
            padMappings().add(*own, PadMappingSource::PLAYER);
        return padMappings();
    }();
    return known;
}

// The library's input for an input in SDL's numbering, or none where the library has no such
// input.
PadInput libraryInput(const Numbering& numbering, const DeviceInput& input) {
    const auto axisInput = [&](int code, int direction) {
        const auto axis = numbering.axes.find(code);
        return axis == numbering.axes.end() ? PadInput{}
                                            : PadInput{-1, axis->second.first, axis->second.second,
                                                       static_cast<float>(direction)};
    };
    switch (input.kind) {
    case DeviceInput::BUTTON:
        if (input.number < static_cast<int>(numbering.sdlButtons.size()))
            if (const auto button = numbering.buttons.find(numbering.sdlButtons[input.number]);
                button != numbering.buttons.end())
                return {button->second};
        break;
    case DeviceInput::AXIS:
        if (input.number < static_cast<int>(numbering.sdlAxes.size()))
            return axisInput(numbering.sdlAxes[input.number], input.axisDirection);
        break;
    case DeviceInput::HAT:
        if (input.number < static_cast<int>(numbering.sdlHats.size())) {
            // A hat's directions: 1 up, 2 right, 4 down, 8 left.
            const int horizontal = numbering.sdlHats[input.number];
            const bool vertical = input.hatDirection == 1 || input.hatDirection == 4;
            return axisInput(vertical ? horizontal + 1 : horizontal,
                             input.hatDirection == 1 || input.hatDirection == 8 ? -1 : 1);
        }
        break;
    case DeviceInput::NONE:
        break;
    }
    return {};
}

} // namespace

bool platform::standardLayout(ALLEGRO_JOYSTICK* joystick, PadLayout& layout) {
    const std::optional<Numbering> numbering = numberingOf(joystick);
    if (!numbering)
        return false;
    if (const std::optional<PadMapping> mapping = knownMappings().find(numbering->guid)) {
        layout = {};
        for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
            layout[id] = libraryInput(*numbering, (*mapping)[id]);
        return true;
    }
    // Otherwise the kernel's gamepad convention, which names the four face buttons by where they
    // sit. Not every driver follows it: xpad reports the Xbox pad's left button as BTN_X, which
    // is BTN_NORTH.
    const int faces[] = {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST};
    if (!std::all_of(std::begin(faces), std::end(faces),
                     [&](int code) { return numbering->buttons.count(code) > 0; }))
        return false;
    layout = {};
    const struct {
        int code;
        SNESButton button;
    } buttons[] = {{BTN_SOUTH, PAD_B},       {BTN_EAST, PAD_A},     {BTN_WEST, PAD_Y},
                   {BTN_NORTH, PAD_X},       {BTN_TL, PAD_L},       {BTN_TR, PAD_R},
                   {BTN_SELECT, PAD_SELECT}, {BTN_START, PAD_START}};
    for (const auto& [code, button] : buttons)
        if (const auto number = numbering->buttons.find(code); number != numbering->buttons.end())
            layout[button].button = number->second;
    const struct {
        int code;
        float direction;
        SNESButton button;
    } hat[] = {{ABS_HAT0Y, -1, PAD_UP},
               {ABS_HAT0Y, +1, PAD_DOWN},
               {ABS_HAT0X, -1, PAD_LEFT},
               {ABS_HAT0X, +1, PAD_RIGHT}};
    for (const auto& [code, direction, button] : hat)
        if (const auto axis = numbering->axes.find(code); axis != numbering->axes.end())
            layout[button] = {-1, axis->second.first, axis->second.second, direction};
    return true;
}

} // namespace zarvo
