#ifndef ZARVO_DATA_H
#define ZARVO_DATA_H

#include <nlohmann/json.hpp>

#include <string>

using json = nlohmann::json;

struct lua_State;

// The settings the game starts with.
struct Settings {
    bool fullScreen;
    int width;
    int height;
    int scaleWin;
    int scaleFull;
};

// Reads the start-up settings from the settings file's value and checks every key the game
// uses, the grid spacing included. Throws the JSON library's error for a missing key or a wrong
// type, and std::range_error for a number outside its range.
Settings readSettings(const json& config);

// Reads and writes JSON files; holds no state between calls.
class Data {
public:
    Data() = default;
    virtual ~Data() = default;

    // The parsed file, or the number 0 when the file cannot be opened. Invalid JSON throws the
    // JSON library's parse error.
    json loadJsonFile(std::string filename);
    void saveJsonFile(std::string filename, json data);
    // Prints the entries of the Lua table on top of the stack, nested tables included. Built
    // only where Lua is (src/DataLua.cpp): the Windows build has no Lua.
    void PrintTable(lua_State* L);
};

#endif
