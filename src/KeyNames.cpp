// The names of the keys, as in Allegro's constants: the same on every platform and keyboard
// layout, for bindings a person can read and edit.
#include <zarvo/Controller.h>

#include <allegro5/keycodes.h>

#include <string_view>

namespace zarvo {

namespace {

// The names of Allegro's key constants without "ALLEGRO_KEY_", by key code; codes without a
// constant are empty.
constexpr const char* KEY_NAMES[ALLEGRO_KEY_MAX] = {
    "", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "PAD_0", "PAD_1", "PAD_2", "PAD_3", "PAD_4", "PAD_5", "PAD_6", "PAD_7", "PAD_8", "PAD_9", "F1",
    "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "ESCAPE", "TILDE", "MINUS",
    "EQUALS", "BACKSPACE", "TAB", "OPENBRACE", "CLOSEBRACE", "ENTER", "SEMICOLON", "QUOTE",
    "BACKSLASH", "BACKSLASH2", "COMMA", "FULLSTOP", "SLASH", "SPACE", "INSERT", "DELETE", "HOME",
    "END", "PGUP", "PGDN", "LEFT", "RIGHT", "UP", "DOWN", "PAD_SLASH", "PAD_ASTERISK", "PAD_MINUS",
    "PAD_PLUS", "PAD_DELETE", "PAD_ENTER", "PRINTSCREEN", "PAUSE", "ABNT_C1", "YEN", "KANA",
    "CONVERT", "NOCONVERT", "AT", "CIRCUMFLEX", "COLON2", "KANJI", "PAD_EQUALS", "BACKQUOTE",
    "SEMICOLON2", "COMMAND", "BACK", "VOLUME_UP", "VOLUME_DOWN", "SEARCH", "DPAD_CENTER",
    "BUTTON_X", "BUTTON_Y", "DPAD_UP", "DPAD_DOWN", "DPAD_LEFT", "DPAD_RIGHT", "SELECT", "START",
    "BUTTON_L1", "BUTTON_R1", "BUTTON_L2", "BUTTON_R2", "BUTTON_A", "BUTTON_B", "THUMBL", "THUMBR",
    "UNKNOWN",
    // 129 .. 214 have no constant.
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "LSHIFT", "RSHIFT", "LCTRL", "RCTRL",
    "ALT", "ALTGR", "LWIN", "RWIN", "MENU", "SCROLLLOCK", "NUMLOCK", "CAPSLOCK"};
static_assert(std::string_view(KEY_NAMES[ALLEGRO_KEY_LSHIFT]) == "LSHIFT" &&
              std::string_view(KEY_NAMES[ALLEGRO_KEY_UNKNOWN]) == "UNKNOWN" &&
              std::string_view(KEY_NAMES[ALLEGRO_KEY_CAPSLOCK]) == "CAPSLOCK");

} // namespace

std::string keyName(int keyCode) {
    if (keyCode <= 0 || keyCode >= ALLEGRO_KEY_MAX)
        return "";
    return KEY_NAMES[keyCode];
}

int keyCode(const std::string& name) {
    for (int code = 1; code < ALLEGRO_KEY_MAX; ++code)
        if (!name.empty() && name == KEY_NAMES[code])
            return code;
    return 0;
}

} // namespace zarvo
