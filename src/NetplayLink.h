#ifndef ZARVO_NETPLAYLINK_H
#define ZARVO_NETPLAYLINK_H

// The link between two netplay peers over UDP, with ENet: the handshake (reliable), then the
// inputs of each step (unreliable, unsequenced: the session copes with loss and order itself).
// Only the one peer's packets count; anyone else's are dropped, and a second joiner is turned
// away.

#include "NetplayPacket.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace zarvo {

class NetplayLink {
public:
    // Why the host turns a joiner away (a reason), or nothing to welcome it.
    using Check = std::function<std::optional<std::string>(const HelloPacket&)>;

    // Waits on `port` until a joiner that `check` welcomes has joined, and gives it `seed`; each
    // one refused is told why and named in a line, and the host waits on. Nothing, with `error`,
    // when the port cannot be taken.
    static std::unique_ptr<NetplayLink> host(int port, const Check& check, std::uint32_t seed,
                                             std::string& error);
    // Joins the host at `address`:`port`, saying `hello`, and takes the host's seed. Nothing, with
    // `error`, when the host cannot be reached within `seconds` or refuses.
    static std::unique_ptr<NetplayLink> join(const std::string& address, int port,
                                             const HelloPacket& hello, double seconds,
                                             std::uint32_t& seed, std::string& error);
    ~NetplayLink();
    NetplayLink(const NetplayLink&) = delete;
    NetplayLink& operator=(const NetplayLink&) = delete;

    void send(const InputsPacket& packet);
    // The peer's next packet of inputs, or nothing when none waits. Whatever else arrives is
    // dropped: a stranger's packets, other kinds, bytes that are no packet.
    std::optional<InputsPacket> receive();

    // Where the peer is: playing, gone after the game ended at step `endedAt`, or gone otherwise.
    enum class Peer { PLAYING, ENDED, LEFT };
    Peer peer() const { return _peerState; }
    std::uint32_t endedAt() const { return _endedAt; }
    // When the peer was last heard from, on the steady clock's seconds.
    double lastHeard() const { return _lastHeard; }
    // Tells the peer that this game ended at step `step` (or that it left, with nothing), once
    // what was sent has gone; waits at most a second for it.
    void farewell(std::optional<std::uint32_t> step);

private:
    NetplayLink(ENetHost* host, ENetPeer* peer);
    void heard();

    ENetHost* _host;
    ENetPeer* _remote;
    Peer _peerState = Peer::PLAYING;
    std::uint32_t _endedAt = 0;
    double _lastHeard;
};

// The steady clock, in seconds.
double steadySeconds();

} // namespace zarvo

#endif
