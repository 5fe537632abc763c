/*
 * Finds an unused loopback port by letting the system choose one for a short-lived socket.
 */
#include "Ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zarvo::test {

int freePort(int type) {
    const int probe = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0 here, which makes bind choose a port; getsockname then writes the chosen
    // number into the same `address`.
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::system_error(errno, std::generic_category(), "no free port");
    // Closed before returning, so that this socket does not stand in the way of the caller's own
    // bind.
    close(probe);
    return ntohs(address.sin_port);
}

} // namespace zarvo::test
