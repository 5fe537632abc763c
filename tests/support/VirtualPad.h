#pragma once

#include "Files.h"
#include "Process.h"

#include <string>
#include <vector>

namespace zarvo::test {

struct PadAxis {
    int code; // ABS_X, ABS_HAT0Y, ...
    int minimum;
    int maximum;
};

// What EVIOCGID reports of a pad; all 0 by default, a pad that SDL's database does not know.
struct PadIds {
    int bus = 0; // BUS_USB, ...
    int vendor = 0;
    int product = 0;
    int version = 0;
};

struct PadDescription {
    std::string name;
    std::vector<PadAxis> axes;
    std::vector<int> buttons; // BTN_SOUTH, ...
    PadIds ids = {};

    // A pad named `name` with ABS_X/ABS_Y and ABS_RX/ABS_RY from -32768 to 32767, the d-pad as
    // ABS_HAT0X/ABS_HAT0Y from -1 to 1 and the 15 buttons BTN_SOUTH..BTN_THUMBR. Allegro sees
    // stick 0 = X/Y, stick 1 = RX/RY, stick 2 = the d-pad (axis 0 horizontal, axis 1 vertical)
    // and buttons 0..14.
    static PadDescription standard(const std::string& name = "Zarvo Virtual Pad");
};

// Gamepads fed to Allegro's own Linux joystick driver: each pad is a FIFO named as
// device0, device1, ... in an allegro5rc, and the fakepad shim (LD_PRELOAD) answers the
// driver's evdev ioctls on it. The program under test only needs environment().
class VirtualPad {
public:
    explicit VirtualPad(const std::vector<PadDescription>& pads = {PadDescription::standard()});
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // HOME (holding allegro5rc) and LD_PRELOAD (the shim).
    Environment environment() const;
    const std::filesystem::path& home() const { return _home.path(); }

    // Each sends one event followed by a SYN_REPORT. Events sent before the program opens the pad
    // wait in the FIFO and reach it then.
    void setAxis(int code, int value, int pad = 0);
    void setButton(int code, bool pressed, int pad = 0);
    // The test's end of the pad goes away; sending to it afterwards throws. The driver holds the
    // FIFO open read-write itself, so it sees no end-of-file: the pad just falls silent.
    void closeWriter(int pad = 0);
    // The pad is unplugged: its device file goes, and the library's hot-plug watch on
    // /dev/input is woken as the kernel would wake it. Needs that directory to exist when the
    // program starts (see hotPlugWatchAvailable).
    void unplug(int pad = 0);
    // An unplugged pad is plugged in again, as a new device.
    void plugIn(int pad = 0);
    // Makes /dev/input, where the library watches for devices coming and going, when it is
    // missing (as on machines without input devices); false when that is not possible.
    static bool hotPlugWatchAvailable();

private:
    void send(int pad, int type, int code, int value);
    void createDevice(int pad);

    TempDirectory _home{"zarvo-pad"};
    std::vector<int> _writers;
};

} // namespace zarvo::test
