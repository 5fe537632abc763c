// Netplay's datagrams as bytes, in-process: each kind written and read back whole, texts and
// inputs cut to their limits, and the malformed packets a stranger or a broken peer could send,
// which are dropped. Also the input a peer's next step is predicted with.
#include "NetplayPacket.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace zarvo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every field of `packet`, to compare packets and to show them.
std::string describe(const Packet& packet) {
    // Visitor for the packet's variant, with one overload for each kind. The overloads all write
    // to the same stream, which the caller reads once the visit is over.
    struct Describe {
        std::ostringstream out;
        void operator()(const HelloPacket& hello) {
            out << "hello " << hello.game << "|" << hello.version << "|" << hello.stepsPerSecond;
        }
        void operator()(const WelcomePacket& welcome) { out << "welcome " << welcome.seed; }
        void operator()(const RefusedPacket& refused) { out << "refused " << refused.reason; }
        void operator()(const InputsPacket& inputs) {
            out << "inputs " << inputs.received << " " << inputs.reached << " " << inputs.time
                << " " << inputs.echo << " first " << inputs.first;
            // Written just when present, so a packet without a checksum reads differently from one
            // whose checksum is 0:0.
            if (inputs.checksum)
                out << " checksum " << inputs.checksum->first << ":" << inputs.checksum->second;
            for (const PlayerInput& input : inputs.inputs) {
                out << " [" << input.down << " " << input.pressed << " " << input.released;
                // Taken as int because a stream would print an 8-bit number as a character.
                for (int strength : input.strength)
                    out << " " << strength;
                out << " keys " << input.keysDown << " " << input.keysPressed << " "
                    << input.keysReleased << "]";
            }
        }
    } describe;
    // The visitor is passed as a named object, not a temporary, so its text is still there to
    // return.
    std::visit(describe, packet);
    return describe.out.str();
}

// An empty vector gives size 0, and its data() may be null; the "nothing" row below relies on that
// being dropped.
std::optional<Packet> read(const Bytes& bytes) {
    return readPacket(bytes.data(), bytes.size());
}

// An input with every field set, from `seed` on.
PlayerInput someInput(int seed) {
    PlayerInput input;
    // Stays within the low twelve bits, so that the reader accepts it, and differs from seed to
    // seed.
    input.down = static_cast<std::uint16_t>(0xfff - seed);
    // % binds tighter than <<, so one bit is set and it moves with the seed. Seed 3 gives 0x8 here
    // and 0x800 >> 3 = 0x100 for released, so swapped fields would show.
    input.pressed = static_cast<std::uint16_t>(1 << seed % PlayerInput::PAD_BUTTONS);
    input.released = static_cast<std::uint16_t>(0x800 >> seed % PlayerInput::PAD_BUTTONS);
    // Each strength differs from its neighbour by 20, modulo 256: seed 3 gives 48, 68, 88 and on,
    // while seed 16 starts again at 0.
    for (std::size_t i = 0; i < input.strength.size(); ++i)
        input.strength[i] = static_cast<std::uint8_t>(seed * 16 + static_cast<int>(i) * 20);
    // Unlike the pad's buttons, the keys use all sixteen bits: seed 0 sets every one.
    input.keysDown = static_cast<std::uint16_t>(0xffff - seed);
    input.keysPressed = static_cast<std::uint16_t>(0x8000 >> seed % 16);
    input.keysReleased = static_cast<std::uint16_t>(1 << seed % 16);
    return input;
}

InputsPacket inputsPacket(std::size_t count, bool withChecksum) {
    InputsPacket packet;
    // Four different bytes, so a number written in one byte order and read in another would not
    // compare equal. The next one has its top bit set, to show a sign or width lost on the way.
    packet.received = 0x01020304;
    packet.reached = 0xfffffffe;
    packet.time = 81234567;
    packet.echo = 81234001;
    if (withChecksum)
        packet.checksum = {{0x7fffffff, 0xdeadbeef}};
    packet.first = 1000;
    for (std::size_t i = 0; i < count; ++i)
        packet.inputs.push_back(someInput(static_cast<int>(i)));
    return packet;
}

const HelloPacket HELLO{"pong", "1.0", 60};
const RefusedPacket REFUSED{"the host plays pong, not catch"};

// Where an inputs packet without a checksum holds its fields: after the magic, the version, the
// kind and four numbers, its checksum's flag; its count last before the inputs, each as long.
const std::size_t KIND_AT = 3;
// Two bytes of magic, one of version, one of kind and four numbers of four bytes: 2 + 1 + 1 + 16 =
// 20.
const std::size_t CHECKSUM_FLAG_AT = 20;
// With no inputs the count is the packet's last byte, so its offset is the size less one.
const std::size_t COUNT_AT = writePacket(inputsPacket(0, false)).size() - 1;
// What one input adds: the size less the COUNT_AT + 1 bytes that end with the count.
const std::size_t INPUT_SIZE = writePacket(inputsPacket(1, false)).size() - COUNT_AT - 1;

TEST(NetplayPacketTest, EachKindReadsBackAsWritten) {
    // Texts and numbers are taken at both ends of their ranges, and inputs at none, one and the
    // most.
    const Packet packets[] = {
        HELLO,
        HelloPacket{"", "", 0},
        HelloPacket{std::string(LONGEST_NAME, 'g'), std::string(LONGEST_NAME, 'v'), 65535},
        WelcomePacket{0},
        WelcomePacket{0x9e3779b9},
        REFUSED,
        RefusedPacket{std::string(LONGEST_REASON, 'r')},
        inputsPacket(0, false),
        inputsPacket(1, true),
        inputsPacket(MOST_INPUTS_A_PACKET, true),
    };
    for (const Packet& packet : packets) {
        SCOPED_TRACE(describe(packet));
        const std::optional<Packet> back = read(writePacket(packet));
        // An assertion, not an expectation: the lines below dereference the result, which must not
        // be empty.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->index(), packet.index());
        EXPECT_EQ(describe(*back), describe(packet));
    }
}

// What the writer cuts is read back cut, not dropped.
TEST(NetplayPacketTest, TextsAndInputsAreCutToTheirLimits) {
    const std::string longName(LONGEST_NAME + 10, 'n');
    const std::optional<Packet> hello =
        read(writePacket(HelloPacket{longName, longName + "v", 60}));
    ASSERT_TRUE(hello);
    EXPECT_EQ(describe(*hello), describe(HelloPacket{longName.substr(0, LONGEST_NAME),
                                                     longName.substr(0, LONGEST_NAME), 60}));

    const std::optional<Packet> refused =
        read(writePacket(RefusedPacket{std::string(LONGEST_REASON + 1, 'r')}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(describe(*refused), describe(RefusedPacket{std::string(LONGEST_REASON, 'r')}));

    // Each input is made from its index, so this also checks that the first ones are kept and the
    // last five cut.
    const std::optional<Packet> inputs =
        read(writePacket(inputsPacket(MOST_INPUTS_A_PACKET + 5, false)));
    ASSERT_TRUE(inputs);
    EXPECT_EQ(describe(*inputs), describe(inputsPacket(MOST_INPUTS_A_PACKET, false)));
}

// Every shorter piece of a packet of each kind is no packet.
TEST(NetplayPacketTest, ATruncatedPacketIsDropped) {
    const Packet packets[] = {HELLO, WelcomePacket{7}, REFUSED, inputsPacket(0, false),
                              inputsPacket(3, true)};
    for (const Packet& packet : packets) {
        const Bytes whole = writePacket(packet);
        // Stops one short of the whole size. The pointer still leads to the whole packet, so a
        // reader that ignored the size it was given would find everything and fail here.
        for (std::size_t size = 0; size < whole.size(); ++size)
            EXPECT_FALSE(readPacket(whole.data(), size))
                << describe(packet) << ", cut to " << size << " of " << whole.size() << " bytes";
    }
}

// Works on a copy, so one written packet can serve several rows; at() throws if the offset lies
// outside it.
Bytes changed(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

// The 16-bit number at `at` with `bits` set.
Bytes withBits(Bytes bytes, std::size_t at, std::uint16_t bits) {
    // The low byte comes first: 0x8000 leaves the byte at `at` alone and sets 0x80 in the next.
    // Or-ing keeps the bits already there.
    bytes.at(at) |= static_cast<std::uint8_t>(bits);
    bytes.at(at + 1) |= static_cast<std::uint8_t>(bits >> 8);
    return bytes;
}

Bytes appended(Bytes bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// A hello whose game's name says it is `size` bytes long, and holds `held` bytes.
Bytes helloNamed(std::size_t size, std::size_t held) {
    // The empty name is a lone length byte of 0 right after the kind. That byte is overwritten and
    // the letters go in behind it, so the claim and the content can disagree. The version and step
    // rate still follow, so a claim has to outrun those too. `size` must fit in a byte.
    Bytes bytes = writePacket(HelloPacket{"", "1.0", 60});
    const std::size_t nameAt = KIND_AT + 1;
    bytes[nameAt] = static_cast<std::uint8_t>(size);
    bytes.insert(bytes.begin() + nameAt + 1, held, 'g');
    return bytes;
}

Bytes refusedSaying(std::size_t size, std::size_t held) {
    Bytes bytes = writePacket(RefusedPacket{});
    // The empty reason's length is the packet's last byte, so the letters can simply be appended.
    bytes.back() = static_cast<std::uint8_t>(size);
    bytes.insert(bytes.end(), held, 'r');
    return bytes;
}

TEST(NetplayPacketTest, AMalformedPacketIsDropped) {
    const Bytes hello = writePacket(HELLO);
    const Bytes inputs = writePacket(inputsPacket(2, false));
    const Bytes checksummed = writePacket(inputsPacket(2, true));
    // For the row with one input too many, the count goes up by one and the last input's bytes are
    // repeated. Length and count then agree, which leaves the limit as the reason to drop it.
    const Bytes full = writePacket(inputsPacket(MOST_INPUTS_A_PACKET, false));
    // Holds for packets without a checksum, as COUNT_AT does. Within an input, down is at 0,
    // pressed at 2 and released at 4.
    const std::size_t secondInputAt = COUNT_AT + 1 + INPUT_SIZE;
    // The first bit past the pad buttons, and the last one a number holds.
    const auto pastButtons = static_cast<std::uint16_t>(1u << PlayerInput::PAD_BUTTONS);
    const std::uint16_t lastBit = 0x8000;
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"a hello with a byte more", appended(hello, {0})},
        {"inputs with a byte more", appended(inputs, {0})},
        {"another magic", changed(hello, 0, 'X')},
        {"another magic's second byte", changed(inputs, 1, 'n')},
        {"protocol version 0", changed(hello, 2, 0)},
        {"protocol version 2", changed(inputs, 2, 2)},
        {"kind 4", changed(hello, KIND_AT, 4)},
        {"kind 255", changed(inputs, KIND_AT, 255)},
        {"one input more than a packet holds",
         appended(changed(full, COUNT_AT, MOST_INPUTS_A_PACKET + 1),
                  Bytes(full.end() - static_cast<long>(INPUT_SIZE), full.end()))},
        {"a count of 255 with no inputs",
         changed(writePacket(inputsPacket(0, false)), COUNT_AT, 255)},
        {"a game's name one byte too long", helloNamed(LONGEST_NAME + 1, LONGEST_NAME + 1)},
        {"a game's name longer than the bytes left", helloNamed(11, 4)},
        {"a reason one byte too long", refusedSaying(LONGEST_REASON + 1, LONGEST_REASON + 1)},
        {"a reason longer than the bytes left", refusedSaying(30, 29)},
        {"checksum flag 2", changed(checksummed, CHECKSUM_FLAG_AT, 2)},
        {"checksum flag 255", changed(checksummed, CHECKSUM_FLAG_AT, 255)},
        {"a button past the pad's down", withBits(inputs, COUNT_AT + 1, pastButtons)},
        {"a button past the pad's pressed, second input",
         withBits(inputs, secondInputAt + 2, pastButtons)},
        {"the last bit of released, second input", withBits(inputs, secondInputAt + 4, lastBit)},
    };
    for (const auto& row : cases)
        EXPECT_FALSE(read(row.bytes)) << row.what;
    // Each case is one change from a packet that is read: the change alone drops it.
    for (const Bytes& whole : {hello, inputs, checksummed, full})
        EXPECT_TRUE(read(whole));
    // The helpers' own packets are read when claim and content agree at the limit, so the rows
    // above fail by their lengths and not by how they were built.
    EXPECT_TRUE(read(helloNamed(LONGEST_NAME, LONGEST_NAME)));
    EXPECT_TRUE(read(refusedSaying(LONGEST_REASON, LONGEST_REASON)));
    EXPECT_TRUE(read(changed(writePacket(inputsPacket(0, false)), COUNT_AT, 0)));
}

TEST(NetplayPacketTest, HeldKeepsWhatIsHeldAndClearsTheEdges) {
    // Seed 3 sets all four edge fields, so clearing them is a visible change and the last check
    // can tell held() from a plain copy.
    const PlayerInput input = someInput(3);
    PlayerInput expected = input;
    expected.pressed = expected.released = expected.keysPressed = expected.keysReleased = 0;
    EXPECT_TRUE(input.held() == expected);
    EXPECT_TRUE(input.held() != input);
}

} // namespace
