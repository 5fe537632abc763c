#ifndef ZARVO_ENGINELOG_H
#define ZARVO_ENGINELOG_H

#include <zarvo/Misc.h>

namespace zarvo {

// As log, for the engine's own lines: written only while the engine's lines are on
// (setEngineLines); the status is handed back either way.
template <typename E, typename M> E engineLog(E error, const M& msg) {
    return engineLines() ? log(error, msg) : error;
}

// As logFailure, for the engine's own failure lines.
inline int engineFailure(int error, const std::string& msg) {
    return engineLines() ? logFailure(error, msg) : error;
}

} // namespace zarvo

#endif
