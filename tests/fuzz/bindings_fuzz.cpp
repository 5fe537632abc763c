// Feeds arbitrary bytes through the bindings path a game starts with: the file is read as the
// engine reads a player's bindings.json, and the bindings it installs are read back as a save
// would write them.
#include <zarvo/Player.h>

#include <allegro5/allegro.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace zarvo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A bindings file names pads: the joystick driver answers, with no pad connected.
    al_init();
    al_install_joystick();
    // The bindings' lines would flood the fuzzer's own report.
    std::cout.setstate(std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const std::string path = "/tmp/zarvo-bindings-fuzz-" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
    PlayerManager players;
    players.add(new Player("Left"));
    players.add(new Player("Right"));
    players.add(new Player("Player 1"));
    players.add(new Player("Player 2"));
    players.loadBindings(path);
    players.bindings().dump();
    return 0;
}
