// Feeds arbitrary bytes through the bindings path a game starts with: the file is read as the
// engine reads a player's bindings.json, and the bindings it installs are read back as a save
// would write them.
#include "fuzzed_file.h"

#include <zarvo/Player.h>

#include <nlohmann/json.hpp>

#include <string>

using namespace zarvo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startQuietlyWithoutPads();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = asFile("bindings-fuzz", bytes, size);
    PlayerManager players;
    players.add(new Player("Left"));
    players.add(new Player("Right"));
    players.add(new Player("Player 1"));
    players.add(new Player("Player 2"));
    players.loadBindings(path);
    players.bindings().dump();
    return 0;
}
