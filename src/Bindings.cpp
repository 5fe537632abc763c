// Bindings: a controller's mappings to and from JSON, by names a person can read and edit, and
// the players' bindings in a file.
#include <zarvo/Controller.h>
#include <zarvo/Data.h>
#include <zarvo/Misc.h>
#include <zarvo/Player.h>

#include "FileContent.h"
#include "ParseJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace zarvo {

namespace {

// The largest numbers the library has room for: buttons, sticks, axes of a stick.
const int MAX_PAD_BUTTONS = static_cast<int>(std::size(ALLEGRO_JOYSTICK_STATE{}.button));
const int MAX_STICKS = static_cast<int>(std::size(ALLEGRO_JOYSTICK_STATE{}.stick));
const int MAX_AXES = static_cast<int>(std::size(ALLEGRO_JOYSTICK_STATE{}.stick[0].axis));

// What a pad button's entry may hold.
const char* const ENTRY_NAMES[] = {"key",    "pad",   "seat", "place",
                                   "button", "stick", "axis", "direction"};

// Throws instead of returning, so the callers go on only with checked values; loadBindings turns
// the exception into a log line.
[[noreturn]] void bad(const std::string& problem) {
    throw std::invalid_argument(problem);
}

// Member `name` of `entry`: a whole number from `minimum` to `maximum`.
int wholeNumber(const nlohmann::json& entry, const char* name, int minimum, int maximum,
                const std::string& where) {
    const nlohmann::json& value = entry.at(name);
    // A JSON 3.0 is a float and is refused. The unsigned test comes before the conversion, since
    // 18446744073709551615 would turn into -1 as a long long.
    const bool whole = value.is_number_integer() &&
                       !(value.is_number_unsigned() && value.get<unsigned long long>() > INT_MAX);
    const long long number = whole ? value.get<long long>() : 0;
    if (!whole || number < minimum || number > maximum)
        bad(where + ": \"" + name + "\" must be a whole number from " + std::to_string(minimum) +
            " to " + std::to_string(maximum));
    return static_cast<int>(number);
}

// The mapping for pad button `id` that `entry` describes.
std::shared_ptr<Button> mappingFrom(const nlohmann::json& entry, int id, const std::string& where) {
    if (!entry.is_object())
        bad(where + " must be an object, not " + entry.type_name());
    // Refusing unknown members makes a misspelt name an error instead of a silently missing input.
    for (const auto& member : entry.items())
        if (std::none_of(std::begin(ENTRY_NAMES), std::end(ENTRY_NAMES),
                         [&](const char* name) { return member.key() == name; }))
            bad(where + ": unknown entry \"" + member.key() + "\"");

    // Starts blank, with key 0, place -1, direction 0 and button -1. Each part the entry holds
    // then fills its own fields, so a key, a button and a stick can stand together in one record.
    auto mapping = std::make_shared<Button>(id, 0, -1, 0, 0, 0.0f, -1);
    if (entry.contains("key")) {
        const nlohmann::json& key = entry.at("key");
        if (!key.is_string())
            bad(where + ": \"key\" must be a key name, not " + key.type_name());
        // The code is stored and tested in one go: 0 means that no key has this name.
        if (!(mapping->_idKey = keyCode(key.get<std::string>())))
            bad(where + ": no key is named \"" + key.get<std::string>() + "\"");
    }
    if (entry.contains("button"))
        mapping->_idButton = wholeNumber(entry, "button", 0, MAX_PAD_BUTTONS - 1, where);
    // Counts the stick parts given: an entry with only "axis" counts 1 and is refused, as half a
    // stick cannot be read.
    const int stickParts = static_cast<int>(entry.contains("stick") + entry.contains("axis") +
                                            entry.contains("direction"));
    if (stickParts != 0 && stickParts != 3)
        bad(where + ": a stick needs \"stick\", \"axis\" and \"direction\"");
    if (stickParts == 3) {
        mapping->_idStick = wholeNumber(entry, "stick", 0, MAX_STICKS - 1, where);
        mapping->_idAxis = wholeNumber(entry, "axis", 0, MAX_AXES - 1, where);
        const nlohmann::json& direction = entry.at("direction");
        // 0 is refused because direction 0 marks a record without a stick. Fractions pass, so -0.4
        // is stored as it stands, while entryOf writes only its sign, -1.
        if (!direction.is_number() || direction.get<double>() == 0 ||
            std::fabs(direction.get<double>()) > 1)
            bad(where + ": \"direction\" must be -1 or 1");
        mapping->_idDirection = direction.get<float>();
    }

    const bool named = entry.contains("pad") || entry.contains("seat");
    // A pad and an input on it must come together. A button without a pad compares true with true,
    // and a pad without an input false with false, so both are refused; a key alone compares false
    // with true and passes.
    if (mapping->readsPad() == (!named && !entry.contains("place")))
        bad(where + (mapping->readsPad() ? ": a button or stick needs its \"pad\""
                                         : ": a pad needs a \"button\" or a \"stick\""));
    if (named && entry.contains("place"))
        bad(where + ": a pad is named by \"pad\" and \"seat\", or by \"place\", not both");
    if (entry.contains("place"))
        mapping->_idJoy = wholeNumber(entry, "place", 0, MAX_JOYSTICK - 1, where);
    // "seat" alone fails here for want of a pad name, while "pad" alone means seat 0.
    if (named) {
        const auto pad = entry.find("pad");
        if (pad == entry.end() || !pad->is_string())
            bad(where + ": \"pad\" must be the pad's name");
        mapping->_padName = pad->get<std::string>();
        mapping->_padSeat =
            entry.contains("seat") ? wholeNumber(entry, "seat", 0, MAX_JOYSTICK - 1, where) : 0;
    }
    return mapping;
}

// The mapping for pad button `id` that `entries` describes: one entry, or a list of them, each a
// record (see Button).
std::shared_ptr<Button> mappingFromEntries(const nlohmann::json& entries, int id,
                                           const std::string& where) {
    if (!entries.is_array() && !entries.is_object())
        bad(where + " must be an object or a list of objects, not " + entries.type_name());
    if (entries.is_object())
        return mappingFrom(entries, id, where);
    // An empty list returns this blank mapping, not nullptr, so install still replaces the slot:
    // that is how a file leaves a pad button without any input.
    auto mapping = std::make_shared<Button>(id, 0, -1, 0, 0, 0.0f, -1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto record = mappingFrom(entries[i], id, where + " [" + std::to_string(i) + "]");
        // The mapping is itself the first record, and only the later ones go into _moreInputs:
        // three entries leave two there.
        if (i == 0)
            *mapping = *record;
        else
            mapping->_moreInputs.push_back(*record);
    }
    return mapping;
}

using Mappings = std::array<std::shared_ptr<Button>, MAX_BUTTONS>;

// The mappings that `bindings` gives, by slot; empty where it names none.
Mappings mappingsFrom(const nlohmann::json& bindings, const std::string& whose) {
    if (!bindings.is_object())
        bad(whose + " must be an object, not " + bindings.type_name());
    // The slots start as null pointers, and install relies on that to tell the buttons not named
    // here from the others.
    Mappings mappings;
    for (const auto& member : bindings.items()) {
        const int id = padButtonNamed(member.key());
        if (id == PAD_UNDEFINED)
            bad(whose + ": no pad button is named \"" + member.key() + "\"");
        mappings[id] = mappingFromEntries(member.value(), id, whose + " " + member.key());
    }
    return mappings;
}

// Replaces only the slots that have a mapping; the others keep what the controller had, so
// bindings that name two buttons change just those two.
void install(Controller& controller, const Mappings& mappings) {
    for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
        if (mappings[id])
            controller.addButton(id, mappings[id]);
}

} // namespace

// A record's entry: its key, and its pad with the inputs it reads there.
static nlohmann::json entryOf(const Button& record) {
    nlohmann::json entry = nlohmann::json::object();
    if (!keyName(record._idKey).empty())
        entry["key"] = keyName(record._idKey);
    // The pad is written only along with an input on it, as mappingFrom refuses a pad that has
    // none.
    if (!record.readsPad())
        return entry;
    // A seat of 0 or more means the pad is known by name and seat; otherwise its place is written.
    // Never both, which mappingFrom would refuse.
    if (record._padSeat >= 0) {
        entry["pad"] = record._padName;
        entry["seat"] = record._padSeat;
    } else {
        entry["place"] = record._idJoy;
    }
    if (record._idButton >= 0)
        entry["button"] = record._idButton;
    if (record._idDirection != 0.0f) {
        entry["stick"] = record._idStick;
        entry["axis"] = record._idAxis;
        entry["direction"] = record._idDirection > 0 ? 1 : -1;
    }
    return entry;
}

nlohmann::json Controller::bindings() const {
    nlohmann::json bindings = nlohmann::json::object();
    for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id) {
        // A slot without a mapping is left out, so reading the result back does not touch that
        // slot.
        Button* mapping = _arrayButton[id].get();
        if (!mapping)
            continue;
        // One record as one entry, as the bindings were before buttons had more.
        if (mapping->_moreInputs.empty()) {
            bindings[SNESButtonDico[id]] = entryOf(*mapping);
            continue;
        }
        nlohmann::json entries = nlohmann::json::array();
        for (const Button* record : mapping->records())
            entries.push_back(entryOf(*record));
        bindings[SNESButtonDico[id]] = entries;
    }
    return bindings;
}

// All of the JSON is checked before install runs, so a bad entry throws with the controller's
// mappings unchanged.
void Controller::setBindings(const nlohmann::json& bindings) {
    install(*this, mappingsFrom(bindings, "the bindings"));
}

nlohmann::json PlayerManager::bindings() {
    nlohmann::json bindings = nlohmann::json::object();
    // The name is the key: of two players with the same name, the later one's bindings replace the
    // earlier one's.
    for (Player* player : _vecPlayer)
        bindings[player->getName()] = player->getController()->bindings();
    return bindings;
}

void PlayerManager::setBindings(const nlohmann::json& bindings) {
    if (!bindings.is_object())
        bad(std::string("the bindings must be an object, not ") + bindings.type_name());
    // Collects the checked mappings of all players first and installs them in a second pass. If
    // the second player's entry is bad, the exception leaves before the first player's controller
    // has changed.
    std::vector<std::pair<Controller*, Mappings>> players;
    for (const auto& member : bindings.items()) {
        const auto named = std::find_if(_vecPlayer.begin(), _vecPlayer.end(), [&](Player* player) {
            return player->getName() == member.key();
        });
        if (named == _vecPlayer.end())
            bad("no player is named \"" + member.key() + "\"");
        players.emplace_back((*named)->getController(), mappingsFrom(member.value(), member.key()));
    }
    for (const auto& [controller, mappings] : players)
        install(*controller, mappings);
}

void PlayerManager::saveBindings(const std::string& filename) {
    Data().saveJsonFile(filename, bindings());
}

void PlayerManager::loadBindings(const std::string& filename) {
    // No file is the normal case: the defaults, silently.
    std::error_code error;
    // Only a file known to be absent returns silently. If the check itself fails, `error` is set
    // and the read below goes ahead, so that a failure there is logged.
    if (!std::filesystem::exists(filename, error) && !error)
        return;
    try {
        std::string why;
        const std::optional<std::string> text = fileContent(filename, JSON_FILE_LIMIT, why);
        if (!text)
            bad("the file cannot be read: " + why);
        // Errors from parsing and from checking both end in the handler below, and as setBindings
        // installs last, the players then keep the mappings they had.
        setBindings(parseJson(*text, JSON_DEPTH_LIMIT));
    } catch (const std::exception& error) {
        log(0, "- Bad bindings in " + oneLine(filename) + " : " + oneLine(error.what()) +
                   " ; the default bindings are used !\n");
    }
}

} // namespace zarvo
