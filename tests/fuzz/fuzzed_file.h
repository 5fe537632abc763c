#pragma once

#include <allegro5/allegro.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

// For the fuzzers that go through what a game does with a file.

// The library as a game has it where files name pads (bindings, a recording's start): the joystick
// driver answers, with no pad connected. The engine's lines would flood the fuzzer's report.
inline void startQuietlyWithoutPads() {
    al_init();
    al_install_joystick();
    std::cout.setstate(std::ios::failbit);
}

// `bytes` written as the file `name` of this process's own; its path.
inline std::string asFile(const std::string& name, const std::uint8_t* bytes, std::size_t size) {
    const std::string path = "/tmp/zarvo-" + name + "-" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
    return path;
}
