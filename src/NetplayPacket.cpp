/*
 * Turns netplay packets into bytes and back. writePacket hands the packet to the Write overload
 * for its kind, which fills a Writer that starts with a four-byte header: two magic bytes, the
 * version and the kind. readPacket checks that header, lets readBody pick the fields by kind, and
 * accepts the packet only if the bytes end exactly there. Fields carry no tags, so both sides must
 * keep the same order, widths and limits.
 */
#include "NetplayPacket.h"

#include <algorithm>

namespace zarvo {

namespace {

const std::uint8_t MAGIC[2] = {'Z', 'N'};
// The third byte of a packet. A reader drops a packet with another number, so a changed layout
// needs a new one to keep the two from being mixed up.
const std::uint8_t PROTOCOL_VERSION = 1;
// The kinds, in the order of Packet's alternatives.
enum Kind : std::uint8_t { HELLO, WELCOME, REFUSED, INPUTS };

class Writer {
public:
    explicit Writer(Kind kind) : _bytes{MAGIC[0], MAGIC[1], PROTOCOL_VERSION, kind} {}

    void put(std::uint8_t value) { _bytes.push_back(value); }
    // Low byte first, whatever the machine's own order: 0x1234 goes out as 34 12.
    void put(std::uint16_t value) {
        for (int shift = 0; shift < 16; shift += 8)
            put(static_cast<std::uint8_t>(value >> shift));
    }
    void put(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            put(static_cast<std::uint8_t>(value >> shift));
    }
    // A length byte, then the text with no terminator. Longer text is cut without a word, and the
    // length fits its byte only while `longest` is at most 255.
    void put(const std::string& text, std::size_t longest) {
        const std::size_t size = std::min(text.size(), longest);
        put(static_cast<std::uint8_t>(size));
        _bytes.insert(_bytes.end(), text.begin(), text.begin() + static_cast<long>(size));
    }
    // Called on an rvalue, as the bytes are moved out and the writer is done with.
    std::vector<std::uint8_t> bytes() && { return std::move(_bytes); }

private:
    std::vector<std::uint8_t> _bytes;
};

// Reads from the bytes until they run out; then every read fails, and the packet is dropped.
class Reader {
public:
    // Keeps a pointer into the caller's bytes, which must outlive the reader.
    Reader(const std::uint8_t* bytes, std::size_t size) : _bytes(bytes), _left(size) {}

    bool get(std::uint8_t& value) {
        if (_left == 0)
            return false;
        value = *_bytes++;
        --_left;
        return true;
    }
    // With one byte left, that byte is consumed and `value` stays as it was; callers give up at
    // the first failure, so the lost place does not matter.
    bool get(std::uint16_t& value) {
        std::uint8_t low, high;
        if (!get(low) || !get(high))
            return false;
        value = static_cast<std::uint16_t>(low | high << 8);
        return true;
    }
    bool get(std::uint32_t& value) {
        std::uint16_t low, high;
        if (!get(low) || !get(high))
            return false;
        // The high half is widened before the shift: as a promoted int, 0x8000 shifted by 16 would
        // not fit.
        value = low | static_cast<std::uint32_t>(high) << 16;
        return true;
    }
    // The length is held against both the limit and the bytes left before anything is copied, so a
    // length of 200 with 10 bytes left fails instead of reading past the end.
    bool get(std::string& text, std::size_t longest) {
        std::uint8_t size;
        if (!get(size) || size > longest || size > _left)
            return false;
        text.assign(reinterpret_cast<const char*>(_bytes), size);
        _bytes += size;
        _left -= size;
        return true;
    }
    bool atEnd() const { return _left == 0; }

private:
    const std::uint8_t* _bytes;
    std::size_t _left;
};

void put(Writer& out, const PlayerInput& input) {
    out.put(input.down);
    out.put(input.pressed);
    out.put(input.released);
    for (std::uint8_t strength : input.strength)
        out.put(strength);
    out.put(input.keysDown);
    out.put(input.keysPressed);
    out.put(input.keysReleased);
}

// Mirrors put above, field for field. On failure `input` may be half filled, and the caller drops
// it.
bool get(Reader& in, PlayerInput& input) {
    for (std::uint16_t* bits : {&input.down, &input.pressed, &input.released})
        if (!in.get(*bits))
            return false;
    for (std::uint8_t& strength : input.strength)
        if (!in.get(strength))
            return false;
    for (std::uint16_t* bits : {&input.keysDown, &input.keysPressed, &input.keysReleased})
        if (!in.get(*bits))
            return false;
    // Bits of no button are no input.
    const std::uint16_t buttons = (1u << PlayerInput::PAD_BUTTONS) - 1;
    // With 8 buttons, say, the mask would be 0x00FF, and a set bit 8 in any of the three fails the
    // packet. The key bits and strengths are taken as they come.
    return ((input.down | input.pressed | input.released) & ~buttons) == 0;
}

// One overload for each kind of packet. std::visit does not compile when an alternative lacks one,
// but a case forgotten in readBody goes unnoticed: its packets just read as nothing.
struct Write {
    std::vector<std::uint8_t> operator()(const HelloPacket& hello) const {
        Writer out(HELLO);
        out.put(hello.game, LONGEST_NAME);
        out.put(hello.version, LONGEST_NAME);
        out.put(hello.stepsPerSecond);
        return std::move(out).bytes();
    }
    std::vector<std::uint8_t> operator()(const WelcomePacket& welcome) const {
        Writer out(WELCOME);
        out.put(welcome.seed);
        return std::move(out).bytes();
    }
    std::vector<std::uint8_t> operator()(const RefusedPacket& refused) const {
        Writer out(REFUSED);
        out.put(refused.reason, LONGEST_REASON);
        return std::move(out).bytes();
    }
    std::vector<std::uint8_t> operator()(const InputsPacket& inputs) const {
        Writer out(INPUTS);
        out.put(inputs.received);
        out.put(inputs.reached);
        out.put(inputs.time);
        out.put(inputs.echo);
        // One byte, 0 or 1, tells the reader whether the eight bytes of the pair follow.
        out.put(static_cast<std::uint8_t>(inputs.checksum.has_value()));
        if (inputs.checksum) {
            out.put(inputs.checksum->first);
            out.put(inputs.checksum->second);
        }
        out.put(inputs.first);
        // The same limit as in readInputs, which refuses a larger count. Inputs beyond it are left
        // out from the end of the list.
        const std::size_t count = std::min(inputs.inputs.size(), MOST_INPUTS_A_PACKET);
        out.put(static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < count; ++i)
            put(out, inputs.inputs[i]);
        return std::move(out).bytes();
    }
};

std::optional<Packet> readInputs(Reader& in) {
    InputsPacket inputs;
    std::uint8_t hasChecksum, count;
    // Accepting just 0 and 1 as the flag leaves one way to write a given packet.
    if (!in.get(inputs.received) || !in.get(inputs.reached) || !in.get(inputs.time) ||
        !in.get(inputs.echo) || !in.get(hasChecksum) || hasChecksum > 1)
        return std::nullopt;
    if (hasChecksum) {
        std::uint32_t step, checksum;
        if (!in.get(step) || !in.get(checksum))
            return std::nullopt;
        inputs.checksum = {step, checksum};
    }
    // The count is checked before the resize, so a stray byte cannot make the list longer than a
    // writer would.
    if (!in.get(inputs.first) || !in.get(count) || count > MOST_INPUTS_A_PACKET)
        return std::nullopt;
    inputs.inputs.resize(count);
    for (PlayerInput& input : inputs.inputs)
        if (!get(in, input))
            return std::nullopt;
    return inputs;
}

// `kind` is a raw byte from the packet, so it may match no case. Bytes left after the fields are
// readPacket's concern.
std::optional<Packet> readBody(Reader& in, std::uint8_t kind) {
    switch (kind) {
    case HELLO: {
        HelloPacket hello;
        if (in.get(hello.game, LONGEST_NAME) && in.get(hello.version, LONGEST_NAME) &&
            in.get(hello.stepsPerSecond))
            return hello;
        return std::nullopt;
    }
    case WELCOME: {
        WelcomePacket welcome;
        if (in.get(welcome.seed))
            return welcome;
        return std::nullopt;
    }
    case REFUSED: {
        RefusedPacket refused;
        if (in.get(refused.reason, LONGEST_REASON))
            return refused;
        return std::nullopt;
    }
    case INPUTS:
        return readInputs(in);
    default:
        return std::nullopt;
    }
}

} // namespace

// A field added to PlayerInput must be compared here too, or inputs that differ in it alone count
// as equal.
bool PlayerInput::operator==(const PlayerInput& other) const {
    return down == other.down && pressed == other.pressed && released == other.released &&
           strength == other.strength && keysDown == other.keysDown &&
           keysPressed == other.keysPressed && keysReleased == other.keysReleased;
}

// Keeps what is down and the strengths but clears the edges: a button that went down in this step
// stays down in the result without being pressed again.
PlayerInput PlayerInput::held() const {
    PlayerInput next = *this;
    next.pressed = next.released = next.keysPressed = next.keysReleased = 0;
    return next;
}

std::vector<std::uint8_t> writePacket(const Packet& packet) {
    return std::visit(Write{}, packet);
}

std::optional<Packet> readPacket(const std::uint8_t* bytes, std::size_t size) {
    Reader in(bytes, size);
    std::uint8_t magic0, magic1, version, kind;
    // The reads come first in the chain, so the four bytes are compared only once they are there;
    // an empty or short buffer gives nothing.
    if (!in.get(magic0) || !in.get(magic1) || !in.get(version) || !in.get(kind) ||
        magic0 != MAGIC[0] || magic1 != MAGIC[1] || version != PROTOCOL_VERSION)
        return std::nullopt;
    std::optional<Packet> packet = readBody(in, kind);
    // Bytes left over make it another packet than the one read.
    if (!packet || !in.atEnd())
        return std::nullopt;
    return packet;
}

} // namespace zarvo
