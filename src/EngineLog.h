#ifndef ZARVO_ENGINELOG_H
#define ZARVO_ENGINELOG_H

#include "Misc.h"

// As log, for the engine's own lines: written only while the engine's lines are on
// (setEngineLines); the status is handed back either way.
template <typename E, typename M> E engineLog(E error, const M& msg) {
    return engineLines() ? log(error, msg) : error;
}

#endif
