#pragma once

#include "Files.h"
#include "Program.h"

#include <array>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zarvo::test {

// One way of an emulated wire.
struct WireWay {
    unsigned delayMs = 0;
    // The delay varies evenly by up to this much either way; packets still keep their order.
    unsigned jitterMs = 0;
    // Each frame is lost with this chance, independently of the others.
    double lossPercent = 0;
};

// Two Linux network namespaces joined by one emulated wire (Debian's vde tools), for two peers of
// a game: side A at 10.77.0.1, side B at 10.77.0.2. Delay, jitter and loss act on each way apart;
// a partition drops everything between the sides until it heals. Needs root. Everything it made
// goes with the object, also when a test fails midway.
//
// Loss is wirefilter's own, not an nftables rule: it hits every frame on the wire, like a lossy
// link, and the chance given is the chance per frame, set and changed at run time through the same
// management socket as the delay. Each side holds a static neighbour entry for the other, as the
// loss drops ARP frames too.
class ImpairedLink {
public:
    enum class Side { A, B };
    struct Options {
        WireWay aToB;
        WireWay bToA;
    };

    explicit ImpairedLink(const Options& options = {});
    ~ImpairedLink();
    ImpairedLink(const ImpairedLink&) = delete;
    ImpairedLink& operator=(const ImpairedLink&) = delete;

    // The namespace's name, unique to this link in this run.
    const std::string& namespaceName(Side side) const { return at(side).namespaceName; }
    // The side's IPv4 address on the wire (IPv6 is off).
    const std::string& address(Side side) const { return at(side).address; }

    // `command` run inside the side's namespace (`ip netns exec NAME command...`), for
    // Process::Options::command.
    std::vector<std::string> inNamespace(Side side, const std::vector<std::string>& command) const;
    // `launch` run inside the side's namespace, for Program. A program there still opens its
    // windows on an X server outside, through the server's socket file.
    Launch launchInNamespace(Side side, Launch launch) const;

    // Changes the way from `from` to the other side at once.
    void setWay(Side from, const WireWay& way);

    // Drops every packet from each side on its way into the other, on input (a drop on output
    // would make the sender's sendto fail), until heal().
    void partition();
    void heal();
    // How many packets the partition has dropped on their way into `side` (0 when healed), so
    // that a test can tell its traffic has met the partition.
    unsigned long droppedByPartition(Side side) const;

private:
    struct End {
        std::string namespaceName;
        std::string address;
        std::string tap;
        std::string hardwareAddress;
    };
    const End& at(Side side) const { return _ends[side == Side::A ? 0 : 1]; }
    const End& other(Side side) const { return at(side == Side::A ? Side::B : Side::A); }
    std::filesystem::path managementSocket() const { return _directory.path() / "wire.mgmt"; }

    void start(const Options& options);
    pid_t startDaemon(Side side, std::vector<std::string> command,
                      const std::filesystem::path& pidFile);
    void configureEnd(Side side);
    void stop();

    TempDirectory _directory{"zarvo-link"};
    std::array<End, 2> _ends;
    std::vector<std::string> _namespacesMade;
    std::vector<pid_t> _daemons;
    bool _partitioned = false;
};

// Whether the process has ended: gone, or a zombie not yet reaped by its parent.
bool goneOrZombie(pid_t pid);

} // namespace zarvo::test
