/*
 * Builds gamepads out of FIFOs. The constructor gives each pad a description file and a FIFO in a
 * temporary home, then lists the FIFOs in an allegro5rc. Setting an axis or a button writes evdev
 * events through the descriptor that _writers holds at the pad's number, where -1 marks a pad
 * without one. Unplugging closes and removes the FIFO, plugging in makes it again at the same
 * path, and both then wake the library's watch.
 */
#include "VirtualPad.h"

#include <fcntl.h>
#include <linux/input.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/time.h>
#include <system_error>
#include <unistd.h>

namespace zarvo::test {

PadDescription PadDescription::standard(const std::string& name) {
    PadDescription pad{name, {}, {}};
    for (int code : {ABS_X, ABS_Y, ABS_RX, ABS_RY})
        pad.axes.push_back({code, -32768, 32767});
    for (int code : {ABS_HAT0X, ABS_HAT0Y})
        pad.axes.push_back({code, -1, 1});
    // The codes from BTN_SOUTH to BTN_THUMBR are consecutive, 0x130 to 0x13e, which gives 15
    // buttons.
    for (int code = BTN_SOUTH; code <= BTN_THUMBR; ++code)
        pad.buttons.push_back(code);
    return pad;
}

VirtualPad::VirtualPad(const std::vector<PadDescription>& pads) {
    std::string config = "[joystick]\n";
    for (std::size_t i = 0; i < pads.size(); ++i) {
        const std::filesystem::path fifo = _home.path() / ("pad" + std::to_string(i));
        const PadIds& ids = pads[i].ids;
        std::string description = "name " + pads[i].name + "\n" + "id " + std::to_string(ids.bus) +
                                  " " + std::to_string(ids.vendor) + " " +
                                  std::to_string(ids.product) + " " + std::to_string(ids.version) +
                                  "\n";
        for (const PadAxis& axis : pads[i].axes)
            description += "axis " + std::to_string(axis.code) + " " +
                           std::to_string(axis.minimum) + " " + std::to_string(axis.maximum) + "\n";
        for (int code : pads[i].buttons)
            description += "button " + std::to_string(code) + "\n";
        writeFile(fifo.string() + ".pad", description);
        // createDevice stores the descriptor through at(), so the slot has to exist first.
        _writers.push_back(-1);
        createDevice(i);
        config += "device" + std::to_string(i) + "=" + fifo.string() + "\n";
    }
    writeFile(_home.path() / "allegro5rc", config);
}

VirtualPad::~VirtualPad() {
    for (int writer : _writers)
        if (writer >= 0)
            close(writer);
}

Environment VirtualPad::environment() const {
    return {{"HOME", _home.path().string()}, {"LD_PRELOAD", ZARVO_FAKEPAD_LIBRARY}};
}

void VirtualPad::setAxis(int code, int value, int pad) {
    send(pad, EV_ABS, code, value);
}

void VirtualPad::setButton(int code, bool pressed, int pad) {
    send(pad, EV_KEY, code, pressed ? 1 : 0);
}

// The -1 makes later sends throw and keeps the destructor from closing a descriptor number that
// may by then belong to something else.
void VirtualPad::closeWriter(int pad) {
    close(_writers.at(pad));
    _writers.at(pad) = -1;
}

// mkfifo fails on a path that exists, so plugging in a pad that is still plugged in throws before
// its slot is overwritten.
void VirtualPad::createDevice(int pad) {
    const std::filesystem::path fifo = _home.path() / ("pad" + std::to_string(pad));
    if (mkfifo(fifo.c_str(), 0600) != 0)
        throw std::system_error(errno, std::generic_category(), "mkfifo " + fifo.string());
    // Read-write, so that opening never blocks and events wait in the FIFO until the program
    // opens it.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0)
        throw std::system_error(errno, std::generic_category(), "open " + fifo.string());
    _writers.at(pad) = writer;
}

// The library watches /dev/input for devices coming and going, then looks at its pads again.
static void wakeHotPlugWatch() {
    const std::filesystem::path wake = "/dev/input/zarvo-test-hotplug";
    writeFile(wake, "");
    std::filesystem::remove(wake);
}

// The FIFO has to be gone before the watch is woken, or the library would still find it when it
// looks. The .pad description stays for plugIn.
void VirtualPad::unplug(int pad) {
    closeWriter(pad);
    std::filesystem::remove(_home.path() / ("pad" + std::to_string(pad)));
    wakeHotPlugWatch();
}

void VirtualPad::plugIn(int pad) {
    createDevice(pad);
    wakeHotPlugWatch();
}

// create_directories also returns false for a directory that already exists, so the answer comes
// from the error code and a look at the path.
bool VirtualPad::hotPlugWatchAvailable() {
    std::error_code error;
    std::filesystem::create_directories("/dev/input", error);
    return !error && std::filesystem::is_directory("/dev/input");
}

// Writes the event and its SYN_REPORT with one time stamp: pressing BTN_SOUTH gives EV_KEY 304 1,
// then EV_SYN SYN_REPORT 0. The descriptor is non-blocking, so a full FIFO throws here instead of
// hanging the test.
void VirtualPad::send(int pad, int type, int code, int value) {
    const int writer = _writers.at(pad);
    if (writer < 0)
        throw std::logic_error("pad " + std::to_string(pad) + " has no writer any more");
    input_event events[2] = {};
    gettimeofday(&events[0].time, nullptr);
    events[1].time = events[0].time;
    events[0].type = type;
    events[0].code = code;
    events[0].value = value;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    // Below PIPE_BUF, so the reader gets the pair whole.
    if (write(writer, events, sizeof events) != static_cast<ssize_t>(sizeof events))
        throw std::system_error(errno, std::generic_category(), "writing to the virtual pad");
}

} // namespace zarvo::test
