// The connected pads and their seats, followed as the library reports pads plugged in or
// unplugged; the pad a mapping names; the standard layout of a pad.
#include "Pads.h"

#include "Platform.h"

#include <algorithm>

namespace zarvo {

namespace {

std::vector<SeatedPad> pads;
int listVersion = 0;
// Whether the engine-owned frame takes the changes (followPadChanges) in place of the queries.
bool changesTakenByFrame = false;
// Receives the library's joystick events, of which only the configuration events (a pad plugged
// in or unplugged) count here; made once the joystick driver is installed.
ALLEGRO_EVENT_QUEUE* configurationEvents = nullptr;

// Whether the library has reported a change of pads since the last call (or this is the first
// call since the joystick driver was installed).
bool padsReportedChanged() {
    if (!al_is_joystick_installed())
        return false;
    bool changed = false;
    if (!configurationEvents) {
        configurationEvents = al_create_event_queue();
        al_register_event_source(configurationEvents, al_get_joystick_event_source());
        changed = true;
    }
    ALLEGRO_EVENT event;
    while (al_get_next_event(configurationEvents, &event))
        changed |= event.type == ALLEGRO_EVENT_JOYSTICK_CONFIGURATION;
    return changed;
}

// Pads plugged in or unplugged are taken into the library's list only when it is asked to look
// again (al_reconfigure_joysticks): until then a new pad is not listed, and an unplugged one keeps
// its place and reports its last state for ever (a direction held when it went stays held). The
// library says when to ask, with a configuration event. A pad that stays keeps its handle, and
// here its seat. The library may give an unplugged pad's handle to a pad plugged in later: that
// one shows under its own name, or, with the same name, is taken for the same pad (nothing tells
// two pads of one name apart).
void followJoystickChanges() {
    if (!padsReportedChanged())
        return;
    al_reconfigure_joysticks();
    const int count = std::min(al_get_num_joysticks(), MAX_JOYSTICK);
    const auto listed = [](const SeatedPad& pad, ALLEGRO_JOYSTICK* joystick) {
        return pad.joystick == joystick && pad.name == al_get_joystick_name(joystick);
    };
    std::vector<SeatedPad> now;
    for (int i = 0; i < count; ++i) {
        ALLEGRO_JOYSTICK* joystick = al_get_joystick(i);
        now.push_back({joystick, al_get_joystick_name(joystick), -1});
        // A pad that stays keeps its seat.
        for (const SeatedPad& before : pads)
            if (listed(before, joystick))
                now.back().seat = before.seat;
    }
    // The new pads take the lowest seats free for their names, in list order.
    for (SeatedPad& pad : now) {
        const auto taken = [&](int seat) {
            return std::any_of(now.begin(), now.end(), [&](const SeatedPad& other) {
                return other.name == pad.name && other.seat == seat;
            });
        };
        for (int seat = 0; pad.seat < 0; ++seat)
            if (!taken(seat))
                pad.seat = seat;
    }
    const bool same =
        std::equal(now.begin(), now.end(), pads.begin(), pads.end(),
                   [](const SeatedPad& a, const SeatedPad& b) {
                       return a.joystick == b.joystick && a.name == b.name && a.seat == b.seat;
                   });
    if (!same) {
        pads = std::move(now);
        ++listVersion;
    }
}

} // namespace

void followPadChanges() {
    changesTakenByFrame = true;
    followJoystickChanges();
}

const std::vector<SeatedPad>& seatedPads() {
    if (!changesTakenByFrame)
        followJoystickChanges();
    return pads;
}

int padListVersion() {
    if (!changesTakenByFrame)
        followJoystickChanges();
    return listVersion;
}

const SeatedPad* padAt(int place) {
    const std::vector<SeatedPad>& listed = seatedPads();
    if (place < 0 || place >= static_cast<int>(listed.size()))
        return nullptr;
    return &listed[place];
}

void namePadAt(Button& mapping, int place) {
    mapping._idJoy = place;
    if (const SeatedPad* pad = padAt(place)) {
        mapping._padName = pad->name;
        mapping._padSeat = pad->seat;
    }
}

ALLEGRO_JOYSTICK* padJoystick(Button& mapping) {
    if (mapping._padSeat < 0)
        namePadAt(mapping, mapping._idJoy);
    for (const SeatedPad& pad : seatedPads())
        if (pad.seat == mapping._padSeat && pad.name == mapping._padName)
            return pad.joystick;
    return nullptr;
}

bool buttonDown(ALLEGRO_JOYSTICK* joystick, const ALLEGRO_JOYSTICK_STATE& state, int button) {
    const int buttons =
        std::min(al_get_joystick_num_buttons(joystick), static_cast<int>(std::size(state.button)));
    return button >= 0 && button < buttons && state.button[button] != 0;
}

float padAxisReading(ALLEGRO_JOYSTICK* joystick, const ALLEGRO_JOYSTICK_STATE& state, int stick,
                     int axis) {
    if (stick < 0 || stick >= al_get_joystick_num_sticks(joystick) || axis < 0 ||
        axis >= al_get_joystick_num_axes(joystick, stick))
        return 0.0f;
    return axisReading(state, stick, axis);
}

std::optional<PadLayout> standardLayout(int place) {
    PadLayout layout;
    const SeatedPad* pad = padAt(place);
    if (!pad || !platform::standardLayout(pad->joystick, layout))
        return std::nullopt;
    return layout;
}

} // namespace zarvo
