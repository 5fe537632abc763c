// Joins a netplay host as a peer that plays GAME at VERSION, stepping STEPS times a second, and
// prints what happened: "netplay probe: welcomed, seed N" (status 0) or the error (status 1).
// With --junk, it first sends the host's port datagrams that are no ENet's: a stranger on the
// port, which a host must shrug off, waiting or playing.
//   netplay_probe [--junk] HOST PORT GAME VERSION STEPS
#include "NetplayLink.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using namespace zarvo;

namespace {

const std::size_t JUNK_DATAGRAMS = 300;
const std::size_t LONGEST_JUNK = 1400;
// Ample for a handshake on the loopback, and shorter than ENet takes to time out a peer that
// holds one of the host's slots.
const double JOIN_SECONDS = 3;

// Datagrams of random bytes and of netplay packets sent bare, without ENet's framing.
int sendJunk(const std::string& host, int port) {
    ENetAddress to{0, static_cast<enet_uint16>(port)};
    if (enet_initialize() != 0 || enet_address_set_host(&to, host.c_str()) != 0)
        return -1;
    const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL)
        return -1;
    std::mt19937 random(1);
    std::vector<std::vector<std::uint8_t>> datagrams = {
        writePacket(HelloPacket{"pong", "1.0", 60}), writePacket(WelcomePacket{1}),
        writePacket(InputsPacket{0, 100, 1, 0, std::nullopt, 0, {PlayerInput{}}})};
    while (datagrams.size() < JUNK_DATAGRAMS) {
        std::vector<std::uint8_t> bytes(random() % (LONGEST_JUNK + 1));
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        datagrams.push_back(bytes);
    }
    int sent = 0;
    for (std::vector<std::uint8_t>& bytes : datagrams) {
        const ENetBuffer buffer{bytes.data(), bytes.size()};
        sent += enet_socket_send(socket, &to, &buffer, 1) >= 0;
    }
    enet_socket_destroy(socket);
    return sent;
}

} // namespace

int main(int argc, char** argv) {
    const bool junk = argc > 1 && std::strcmp(argv[1], "--junk") == 0;
    if (argc != 6 + junk) {
        std::fputs("usage: netplay_probe [--junk] HOST PORT GAME VERSION STEPS\n", stderr);
        return 2;
    }
    char** arguments = argv + 1 + junk;
    const std::string host = arguments[0];
    const int port = std::stoi(arguments[1]);
    if (junk)
        std::printf("netplay probe: %d junk datagrams sent\n", sendJunk(host, port));
    const HelloPacket hello{arguments[2], arguments[3],
                            static_cast<std::uint16_t>(std::stoi(arguments[4]))};
    std::uint32_t seed = 0;
    std::string error;
    if (!NetplayLink::join(host, port, hello, JOIN_SECONDS, seed, error)) {
        std::printf("netplay probe: %s\n", error.c_str());
        return 1;
    }
    std::printf("netplay probe: welcomed, seed %u\n", seed);
    return 0;
}
