#pragma once

namespace zarvo::test {

// A port of 127.0.0.1 that no socket of `type` (SOCK_STREAM, SOCK_DGRAM) is bound to now: the
// system's choice for one bound to port 0.
int freePort(int type);

} // namespace zarvo::test
