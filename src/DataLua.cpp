// The Lua part of Data, built where a Lua 5.3 library is available (not in the Windows build).

#include "Data.h"

#include <lua.hpp>

#include <iostream>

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
