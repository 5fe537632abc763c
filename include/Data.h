#ifndef ZARVO_DATA_H
#define ZARVO_DATA_H

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include <string>

using json = nlohmann::json;

// Reads and writes JSON files; holds no state between calls.
class Data {
public:
    Data() = default;
    virtual ~Data() = default;

    // The parsed file, or the number 0 when the file cannot be opened. Invalid JSON throws the
    // JSON library's parse error.
    json loadJsonFile(std::string filename);
    void saveJsonFile(std::string filename, json data);
    // Prints the entries of the Lua table on top of the stack, nested tables included.
    void PrintTable(lua_State* L);
};

#endif
