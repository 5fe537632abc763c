#ifndef ZARVO_NETPLAYPACKET_H
#define ZARVO_NETPLAYPACKET_H

// The datagrams two netplay peers exchange, as bytes. Every packet starts with the magic "ZN",
// the protocol's version and its kind; numbers are little-endian. readPacket takes a packet apart
// and gives nothing for one that is not exactly such a packet: a peer's bytes are never trusted.

#include <zarvo/Controller.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarvo {

// One player's input in one step, as both peers' steps read it: each pad button's state (bit
// `id - FIRST_PAD_BUTTON`) and how far it is pushed (0 to 255 for 0 to 1), and the state of
// each key the game declared (bit: its place in the game's list).
struct PlayerInput {
    static constexpr int PAD_BUTTONS = MAX_BUTTONS - FIRST_PAD_BUTTON;
    static constexpr int MOST_KEYS = 16;

    std::uint16_t down = 0;
    std::uint16_t pressed = 0;
    std::uint16_t released = 0;
    std::array<std::uint8_t, PAD_BUTTONS> strength{};
    std::uint16_t keysDown = 0;
    std::uint16_t keysPressed = 0;
    std::uint16_t keysReleased = 0;

    bool operator==(const PlayerInput& other) const;
    bool operator!=(const PlayerInput& other) const { return !(*this == other); }
    // The same buttons and keys held, none pressed or released: what the next step is likeliest
    // to bring.
    PlayerInput held() const;
};

// The joiner's first word: what it plays.
struct HelloPacket {
    std::string game;
    std::string version;
    std::uint16_t stepsPerSecond = 0;
};
// The host's answer: welcome, with the seed both peers' random starts from...
struct WelcomePacket {
    std::uint32_t seed = 0;
};
// ...or why not.
struct RefusedPacket {
    std::string reason;
};
// Each step's word: the sender's inputs from step `first` on (the ones its peer has not
// acknowledged yet), how many of the peer's steps it holds (`received`: all those before), the
// step it has reached, and the checksum of its state before a step that is final (none before
// the first). For the round trip: the sender's clock in milliseconds (`time`), and the peer's
// last `time` it received with the milliseconds it has held it since (`echo`; 0 for none), which
// the peer takes from its clock.
struct InputsPacket {
    std::uint32_t received = 0;
    std::uint32_t reached = 0;
    std::uint32_t time = 0;
    std::uint32_t echo = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> checksum; // step, checksum
    std::uint32_t first = 0;
    std::vector<PlayerInput> inputs;
};
using Packet = std::variant<HelloPacket, WelcomePacket, RefusedPacket, InputsPacket>;

// The most inputs a packet holds, and the longest texts.
const std::size_t MOST_INPUTS_A_PACKET = 64;
const std::size_t LONGEST_NAME = 64;
const std::size_t LONGEST_REASON = 200;

// The bytes of `packet`; its texts and inputs cut to the limits above.
std::vector<std::uint8_t> writePacket(const Packet& packet);
// The packet `bytes` hold, or nothing when they are not exactly one packet of this version.
std::optional<Packet> readPacket(const std::uint8_t* bytes, std::size_t size);

} // namespace zarvo

#endif
