#include "NetplayLink.h"

#include <zarvo/Misc.h>

#include <enet/enet.h>

#include <chrono>
#include <cstdlib>

namespace zarvo {

namespace {

// The handshake's packets go on the reliable channel, the inputs on the other.
enum Channel : enet_uint8 { HANDSHAKE, INPUTS, CHANNELS };
// The word a joiner connects with: this protocol, not another program's.
const enet_uint32 CONNECT_WORD = 0x5a4e0001;
// Beyond the largest packet of inputs (MOST_INPUTS_A_PACKET of them) and the handshake's.
const std::size_t LARGEST_PACKET = 4096;
// The waits of one service call.
const enet_uint32 SERVICE_MILLISECONDS = 10;

bool startENet() {
    static const bool started = enet_initialize() == 0 && std::atexit(enet_deinitialize) == 0;
    return started;
}

void sendPacket(ENetPeer* peer, const Packet& packet, Channel channel) {
    const std::vector<std::uint8_t> bytes = writePacket(packet);
    enet_peer_send(peer, channel,
                   enet_packet_create(bytes.data(), bytes.size(),
                                      channel == HANDSHAKE ? ENET_PACKET_FLAG_RELIABLE
                                                           : ENET_PACKET_FLAG_UNSEQUENCED));
}

// The packet `event` received, which it releases.
std::optional<Packet> taken(ENetEvent& event) {
    std::optional<Packet> packet = readPacket(event.packet->data, event.packet->dataLength);
    enet_packet_destroy(event.packet);
    return packet;
}

// The ENet host on `port` (or on any port, to join), or null.
ENetHost* makeHost(const int* port, std::size_t peers) {
    if (!startENet())
        return nullptr;
    ENetAddress address{ENET_HOST_ANY, 0};
    if (port)
        address.port = static_cast<enet_uint16>(*port);
    ENetHost* host = enet_host_create(port ? &address : nullptr, peers, CHANNELS, 0, 0);
    // No packet of this protocol comes near this size; ENet would otherwise gather up to 32 MB
    // of a peer's fragments into one.
    if (host)
        host->maximumPacketSize = LARGEST_PACKET;
    return host;
}

// A peer is timed out by the session, not by ENet, which would otherwise drop one silent for a
// few seconds (a partition that heals).
void keepUntilTheSessionDrops(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, 60000, 60000);
}

} // namespace

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

NetplayLink::NetplayLink(ENetHost* host, ENetPeer* peer)
    : _host(host), _remote(peer), _lastHeard(steadySeconds()) {}

// A game that ends without a farewell (its start failed) still tells the peer it left.
NetplayLink::~NetplayLink() {
    if (_peerState == Peer::PLAYING)
        enet_peer_disconnect_now(_remote, 0);
    enet_host_destroy(_host);
}

std::unique_ptr<NetplayLink> NetplayLink::host(int port, const Check& check, std::uint32_t seed,
                                               std::string& error) {
    // A second peer's slot, so that a stranger who connects is heard and turned away.
    ENetHost* host = makeHost(&port, 2);
    if (!host) {
        error = "port " + std::to_string(port) + " cannot be taken";
        return nullptr;
    }
    log(0, "netplay: waiting for a peer on port " + std::to_string(port) + "\n");
    ENetEvent event;
    while (enet_host_service(host, &event, 100) >= 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT && event.data != CONNECT_WORD)
            enet_peer_disconnect_now(event.peer, 0);
        if (event.type != ENET_EVENT_TYPE_RECEIVE)
            continue;
        const std::optional<Packet> packet = taken(event);
        const HelloPacket* hello = packet ? std::get_if<HelloPacket>(&*packet) : nullptr;
        if (!hello) {
            enet_peer_disconnect_now(event.peer, 0);
            continue;
        }
        if (const std::optional<std::string> refusal = check(*hello)) {
            log(0, "netplay: a peer was refused: " + oneLine(*refusal) + "\n");
            sendPacket(event.peer, RefusedPacket{*refusal}, HANDSHAKE);
            enet_peer_disconnect_later(event.peer, 0);
            continue;
        }
        sendPacket(event.peer, WelcomePacket{seed}, HANDSHAKE);
        enet_host_flush(host);
        keepUntilTheSessionDrops(event.peer);
        return std::unique_ptr<NetplayLink>(new NetplayLink(host, event.peer));
    }
    enet_host_destroy(host);
    error = "the network failed";
    return nullptr;
}

std::unique_ptr<NetplayLink> NetplayLink::join(const std::string& address, int port,
                                               const HelloPacket& hello, double seconds,
                                               std::uint32_t& seed, std::string& error) {
    ENetHost* host = makeHost(nullptr, 1);
    ENetAddress to{0, static_cast<enet_uint16>(port)};
    if (!host || enet_address_set_host(&to, address.c_str()) != 0) {
        if (host)
            enet_host_destroy(host);
        error = host ? "no such host" : "the network failed";
        return nullptr;
    }
    ENetPeer* peer = enet_host_connect(host, &to, CHANNELS, CONNECT_WORD);
    const auto milliseconds = static_cast<enet_uint32>(seconds * 1000);
    enet_peer_timeout(peer, 0, milliseconds, milliseconds);
    const double until = steadySeconds() + seconds;
    std::string refusal;
    ENetEvent event;
    while (peer && steadySeconds() < until && enet_host_service(host, &event, 50) >= 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            sendPacket(peer, hello, HANDSHAKE);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            peer = nullptr;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE && event.peer == peer) {
            const std::optional<Packet> packet = taken(event);
            if (const auto* welcome = packet ? std::get_if<WelcomePacket>(&*packet) : nullptr) {
                seed = welcome->seed;
                keepUntilTheSessionDrops(peer);
                return std::unique_ptr<NetplayLink>(new NetplayLink(host, peer));
            }
            // The host's disconnect follows, which is waited for: acknowledged, it frees the
            // host's slot, which a peer reset here would hold until ENet timed it out.
            if (const auto* refused = packet ? std::get_if<RefusedPacket>(&*packet) : nullptr)
                refusal = "the host refused: " + oneLine(refused->reason);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
    }
    if (peer)
        enet_peer_reset(peer);
    enet_host_destroy(host);
    error = refusal.empty() ? "the host did not answer" : refusal;
    return nullptr;
}

void NetplayLink::send(const InputsPacket& packet) {
    if (_peerState != Peer::PLAYING)
        return;
    sendPacket(_remote, packet, INPUTS);
    enet_host_flush(_host);
}

void NetplayLink::heard() {
    _lastHeard = steadySeconds();
}

std::optional<InputsPacket> NetplayLink::receive() {
    ENetEvent event;
    while (_peerState == Peer::PLAYING && enet_host_service(_host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT && event.peer != _remote) {
            enet_peer_disconnect_now(event.peer, 0);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == _remote) {
            // The data is the step the game ended at, plus one; 0 for a peer that left.
            _peerState = event.data > 0 ? Peer::ENDED : Peer::LEFT;
            _endedAt = event.data - 1;
            heard();
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            const bool fromPeer = event.peer == _remote;
            std::optional<Packet> packet = taken(event);
            InputsPacket* inputs = packet ? std::get_if<InputsPacket>(&*packet) : nullptr;
            if (fromPeer && inputs) {
                heard();
                return std::move(*inputs);
            }
        }
    }
    return std::nullopt;
}

void NetplayLink::farewell(std::optional<std::uint32_t> step) {
    if (_peerState != Peer::PLAYING)
        return;
    enet_peer_disconnect_later(_remote, step ? *step + 1 : 0);
    const double until = steadySeconds() + 1;
    ENetEvent event;
    while (steadySeconds() < until && enet_host_service(_host, &event, SERVICE_MILLISECONDS) >= 0)
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == _remote)
            break;
    _peerState = Peer::LEFT;
}

} // namespace zarvo
