#include "Data.h"

#include "Misc.h"

#include <fstream>

json Data::loadJsonFile(std::string filename) {
    std::ifstream file(filename);
    if (!file.is_open())
        return log(json(0), "JSON file not found ! \n");
    std::string text;
    for (std::string line; std::getline(file, line);)
        text += line;
    file.close();
    log(0, "Json File Loaded : " + filename + "\n");
    return json::parse(text);
}

void Data::saveJsonFile(std::string filename, json data) {
    std::ofstream file(filename);
    if (!file.is_open()) {
        log(0, "JSON file save impossible ! \n");
        return;
    }
    // The JSON library writes numbers locale-independently; dump() bypasses the stream's locale.
    file << data.dump(4);
    file.close();
    log(0, "Json File Saved : " + filename + "\n");
}

void Data::PrintTable(lua_State* L) {
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_isstring(L, -1)) {
            // Convert a copy of the key: lua_tolstring on a number key in place would change
            // the key that lua_next continues from.
            lua_pushvalue(L, -2);
            const char* key = lua_tostring(L, -1);
            std::cout << (key ? key : "") << " = " << lua_tostring(L, -2) << "\n";
            lua_pop(L, 1);
        } else if (lua_istable(L, -1)) {
            PrintTable(L);
        }
        lua_pop(L, 1);
    }
}
