#ifndef ZARVO_NETPLAY_H
#define ZARVO_NETPLAY_H

// What the engine's frame asks of a netplay game's session, which the netplay part makes
// (ZarvoGame::hostNetplay, joinNetplay): the engine names nothing of the part's code.

namespace zarvo {

class NetplayDriver {
public:
    virtual ~NetplayDriver() = default;
    // In run, before init: the seeds of seedRandom become the two peers' own from now on.
    virtual void begin() = 0;
    // After init: false, with the reason in a line, when the game cannot be played so.
    virtual bool ready() = 0;
    // The steps of a frame whose timer ticked `ticks` times.
    virtual void runSteps(int ticks) = 0;
    // After the last frame: the peer is told, and the session's figures are given in a line.
    // false when the peers' states differed (a desync).
    virtual bool end() = 0;
};

} // namespace zarvo

#endif
