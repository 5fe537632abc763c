// Feeds arbitrary bytes through what a game does with a recording it is given: the file is read as
// a replay, the game's start values are read from it as pong reads its own (the window's
// settings and a number of the game's, then two players' bindings installed), and every step it
// holds is replayed, each step's input asked about as a game's step asks.
#include "Session.h"
#include "fuzzed_file.h"

#include <zarvo/Controller.h>
#include <zarvo/Data.h>
#include <zarvo/Player.h>

#include <nlohmann/json.hpp>

#include <string>

using namespace zarvo;

namespace {

// A start value read as a game reads it: false when the game would refuse it.
template <typename Read>
bool readStart(Session& session, const char* name, const json& live, Read read) {
    bool recorded = false;
    try {
        read(session.value(name, live, recorded));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startQuietlyWithoutPads();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = asFile("replay-fuzz", bytes, size);
    std::string error;
    std::unique_ptr<Session> session = Session::replay(path, "pong", error);
    if (!session)
        return 0;
    PlayerManager players;
    players.add(new Player("Left"));
    players.add(new Player("Right"));
    const bool started = readStart(*session, "settings", json::object(),
                                   [](const json& settings) {
                                       readWindowSettings(settings);
                                       readNumber(settings, "ballSpeed");
                                   }) &&
                         readStart(*session, "bindings", players.bindings(),
                                   [&](const json& bindings) { players.setBindings(bindings); });
    if (!started)
        return 0;
    bool rebinding = false;
    while (session->beforeStep(rebinding)) {
        const Input& input = session->input();
        input.anyKeyPressed();
        input.keyDown(ALLEGRO_KEY_ESCAPE);
        input.mousePressed(1);
        for (int player = 0; player < 2; ++player)
            for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
                input.pressed(*players.getPlayer(player)->getController(), id);
    }
    return 0;
}
