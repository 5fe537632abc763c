// SDL's game controller database format read, its lines kept by GUID and found for a pad as
// SDL 2.26 finds them (SDL_gamecontroller.c: SDL_PrivateGetControllerMappingForGUID), and the
// lines a game adds.
#include "PadMappings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace zarvo {

namespace {

// SDL's own lines are below 500 characters.
const std::size_t MAX_LINE_LENGTH = 4096;
// Beyond any device's inputs: a larger number is no input.
const int MAX_INPUT_NUMBER = 9999;

std::uint16_t little16(const PadGuid& guid, int at) {
    return static_cast<std::uint16_t>(guid[at] | guid[at + 1] << 8);
}

void setLittle16(PadGuid& guid, int at, std::uint16_t value) {
    guid[at] = value & 0xff;
    guid[at + 1] = value >> 8;
}

// The whole of `text` as a number in `base`, or nothing.
template <typename Number> std::optional<Number> numberIn(std::string_view text, int base = 10) {
    Number number{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number, base);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

std::optional<int> inputNumber(std::string_view text) {
    const std::optional<int> number = numberIn<int>(text);
    if (!number || *number < 0 || *number > MAX_INPUT_NUMBER)
        return std::nullopt;
    return number;
}

std::optional<PadGuid> guidIn(std::string_view text) {
    PadGuid guid;
    if (text.size() != 2 * guid.size())
        return std::nullopt;
    for (std::size_t i = 0; i < guid.size(); ++i) {
        const std::optional<std::uint8_t> byte = numberIn<std::uint8_t>(text.substr(2 * i, 2), 16);
        if (!byte)
            return std::nullopt;
        guid[i] = *byte;
    }
    return guid;
}

// An input as the database writes it: "b3", "h0.4", "a2", "+a1", "-a1", "a5~". Nothing when it
// is none of them; an input of no single direction (a hat's "h0.3", a half axis inverted) is
// NONE.
std::optional<DeviceInput> inputIn(std::string_view text) {
    int half = 0;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        half = text.front() == '+' ? 1 : -1;
        text.remove_prefix(1);
    }
    const bool inverted = !text.empty() && text.back() == '~';
    if (inverted)
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    const char kind = text.front();
    text.remove_prefix(1);
    DeviceInput input;
    if (kind == 'a') {
        const std::optional<int> axis = inputNumber(text);
        if (!axis)
            return std::nullopt;
        // A whole axis presses past its middle, where an axis that rests at its minimum (a
        // trigger) crosses zero; inverted, below it. A half axis inverted presses near its rest.
        if (!(half && inverted))
            input = {DeviceInput::AXIS, *axis, 0, half ? half : inverted ? -1 : 1};
        return input;
    }
    if (half || inverted)
        return std::nullopt;
    if (kind == 'b') {
        const std::optional<int> button = inputNumber(text);
        if (!button)
            return std::nullopt;
        return DeviceInput{DeviceInput::BUTTON, *button};
    }
    const std::size_t dot = text.find('.');
    if (kind != 'h' || dot == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> hat = inputNumber(text.substr(0, dot));
    const std::optional<int> directions = inputNumber(text.substr(dot + 1));
    if (!hat || !directions)
        return std::nullopt;
    if (*directions == 1 || *directions == 2 || *directions == 4 || *directions == 8)
        input = {DeviceInput::HAT, *hat, *directions};
    return input;
}

// "[!]NAME[:=DEFAULT]": whether the line's hint holds.
bool hintHolds(std::string_view hint) {
    const bool negated = !hint.empty() && hint.front() == '!';
    if (negated)
        hint.remove_prefix(1);
    const std::size_t colon = hint.find(':');
    const std::string_view name = hint.substr(0, colon);
    bool value = false;
    if (colon != std::string_view::npos && hint.substr(colon, 2) == ":=")
        value = numberIn<int>(hint.substr(colon + 2)).value_or(0) != 0;
    // Labels would put the button labelled A where the pad's maker puts it, not at the bottom.
    if (name == "SDL_GAMECONTROLLER_USE_BUTTON_LABELS")
        value = false;
    return value != negated;
}

bool isLinux(std::string_view platform) {
    const std::string_view name = "Linux";
    return std::equal(platform.begin(), platform.end(), name.begin(), name.end(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

const struct {
    std::string_view name;
    SNESButton button;
} padButtonFields[] = {{"a", PAD_B},
                       {"b", PAD_A},
                       {"x", PAD_Y},
                       {"y", PAD_X},
                       {"leftshoulder", PAD_L},
                       {"rightshoulder", PAD_R},
                       {"back", PAD_SELECT},
                       {"start", PAD_START},
                       {"dpup", PAD_UP},
                       {"dpdown", PAD_DOWN},
                       {"dpleft", PAD_LEFT},
                       {"dpright", PAD_RIGHT}};

// Whether a field that is no pad button's is well formed, and leaves the line for this
// platform.
bool otherFieldHolds(std::string_view name, std::string_view value,
                     std::optional<std::uint16_t>& crc) {
    if (name == "platform")
        return isLinux(value);
    if (name == "hint")
        return hintHolds(value);
    if (name == "crc") {
        crc = value.size() <= 4 ? numberIn<std::uint16_t>(value, 16) : std::nullopt;
        return crc.has_value();
    }
    return true;
}

// The standard form of a GUID, with a vendor and a product in it (SDL_GetJoystickGUIDInfo).
bool hasVendorAndProduct(const PadGuid& guid) {
    return little16(guid, 0) < ' ' && little16(guid, 6) == 0 && little16(guid, 10) == 0 &&
           little16(guid, 4) != 0 && little16(guid, 8) != 0;
}

} // namespace

std::uint16_t nameCrc(const std::string& name) {
    std::uint16_t crc = 0;
    for (const unsigned char byte : name) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

PadGuid padGuid(std::uint16_t bus, std::uint16_t vendor, std::uint16_t product,
                std::uint16_t version, const std::string& name) {
    PadGuid guid{};
    setLittle16(guid, 0, bus);
    setLittle16(guid, 2, nameCrc(name));
    if (vendor && product) {
        setLittle16(guid, 4, vendor);
        setLittle16(guid, 8, product);
        setLittle16(guid, 12, version);
    } else {
        // As much of the name as fits with its terminating zero.
        std::copy_n(name.begin(), std::min<std::size_t>(name.size(), guid.size() - 5),
                    guid.begin() + 4);
    }
    return guid;
}

std::optional<PadMappingLine> readPadMappingLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const std::size_t guidEnd = line.find(',');
    if (line.size() > MAX_LINE_LENGTH || guidEnd == std::string_view::npos)
        return std::nullopt;
    const std::size_t nameEnd = line.find(',', guidEnd + 1);
    const std::optional<PadGuid> guid = guidIn(line.substr(0, guidEnd));
    if (nameEnd == std::string_view::npos || !guid)
        return std::nullopt;
    PadMappingLine read{*guid, 0, {}};
    std::optional<std::uint16_t> crc;
    for (std::size_t start = nameEnd + 1; start < line.size();) {
        const std::size_t end = std::min(line.find(',', start), line.size());
        std::string field(line.substr(start, end - start));
        start = end + 1;
        // SDL reads a line's fields without their spaces.
        field.erase(std::remove(field.begin(), field.end(), ' '), field.end());
        if (field.empty())
            continue;
        const std::size_t colon = field.find(':');
        if (colon == 0 || colon == std::string::npos)
            return std::nullopt;
        const std::string_view name = std::string_view(field).substr(0, colon);
        const std::string_view value = std::string_view(field).substr(colon + 1);
        const auto padButton = std::find_if(std::begin(padButtonFields), std::end(padButtonFields),
                                            [&](const auto& known) { return known.name == name; });
        if (padButton != std::end(padButtonFields)) {
            const std::optional<DeviceInput> input = inputIn(value);
            if (!input)
                return std::nullopt;
            read.mapping[padButton->button] = *input;
        } else if (!otherFieldHolds(name, value, crc)) {
            return std::nullopt;
        }
    }
    read.crc = crc.value_or(little16(read.guid, 2));
    setLittle16(read.guid, 2, 0);
    return read;
}

int PadMappings::add(std::string_view text, PadMappingSource source) {
    int taken = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::optional<PadMappingLine> line =
            readPadMappingLine(text.substr(start, end - start));
        start = end + 1;
        if (!line)
            continue;
        ++taken;
        const auto known = std::find_if(_known.begin(), _known.end(), [&](const Known& other) {
            return other.line.guid == line->guid && other.line.crc == line->crc;
        });
        if (known == _known.end())
            _known.push_back({*line, source});
        else if (known->source <= source)
            *known = {*line, source};
    }
    return taken;
}

std::optional<PadMapping> PadMappings::find(const PadGuid& guid) const {
    const std::uint16_t crc = little16(guid, 2);
    PadGuid exact = guid;
    setLittle16(exact, 2, 0);
    PadGuid withoutVersion = exact;
    setLittle16(withoutVersion, 12, 0);
    const auto lineFor = [&](const PadGuid& wanted, bool versioned,
                             std::uint16_t lineCrc) -> std::optional<PadMapping> {
        for (const Known& known : _known) {
            PadGuid candidate = known.line.guid;
            if (!versioned)
                setLittle16(candidate, 12, 0);
            if (candidate == wanted && known.line.crc == lineCrc)
                return known.line.mapping;
        }
        return std::nullopt;
    };
    for (const bool versioned : {true, false}) {
        if (!versioned && !hasVendorAndProduct(exact))
            break;
        const PadGuid& wanted = versioned ? exact : withoutVersion;
        if (crc != 0)
            if (std::optional<PadMapping> found = lineFor(wanted, versioned, crc))
                return found;
        if (std::optional<PadMapping> found = lineFor(wanted, versioned, 0))
            return found;
    }
    return std::nullopt;
}

PadMappings& padMappings() {
    static PadMappings mappings;
    return mappings;
}

int addPadMappings(const std::string& text) {
    return padMappings().add(text, PadMappingSource::GAME);
}

} // namespace zarvo
