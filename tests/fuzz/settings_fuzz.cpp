// Feeds arbitrary bytes through the settings paths games start with: the file is read as the
// engine reads it, parsed, and every setting fetched, converted and checked, by the demo's reader
// and by a game's typed reads (the window's settings, then a number, a flag and a string of its
// own, as pong and catch read theirs).
#include "DemoSettings.h"
#include <zarvo/Data.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace zarvo;

namespace {

std::string settingsFile() {
    return "/tmp/zarvo-settings-fuzz-" + std::to_string(getpid()) + ".json";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The load trace would flood the fuzzer's own report.
    std::cout.setstate(std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const std::string path = settingsFile();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
    try {
        Data data;
        readSettings(data.loadJsonFile(path));
    } catch (const json::exception&) {
    } catch (const std::range_error&) {
    } catch (const std::length_error&) { // nested too deep
    }
    // A game's reads: every error is an exception the game catches, with its reason.
    try {
        if (const std::optional<json> file = Data().readJsonFile(path)) {
            readWindowSettings(*file);
            readNumber(*file, "ballSpeed");
            readBoolean(*file, "sound");
            readString(*file, "name");
        }
    } catch (const std::exception&) {
    }
    return 0;
}
