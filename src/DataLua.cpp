// The Lua part of Data.

#include <zarvo/Data.h>

#include <lua.hpp>

#include <algorithm>
#include <iostream>
#include <vector>

namespace zarvo {

namespace {

// Nested tables deeper than this are not walked: each level holds a few values on Lua's stack and
// a call on the C stack.
const int DEEPEST_TABLE = 100;

// Prints the key below the value on top of the stack, and " = "; a key that is neither a string
// nor a number as "?".
void printKey(lua_State* L) {
    // A copy is converted: lua_tolstring on a number key in place would change the key that
    // lua_next continues from.
    lua_pushvalue(L, -2);
    std::cout << (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?") << " = ";
    lua_pop(L, 1);
}

// Prints the entries of the table on top of the stack, and those of the tables in it that are
// not among `open`, the tables being walked (a table that holds itself, as the globals do).
void printEntries(lua_State* L, std::vector<const void*>& open) {
    if (static_cast<int>(open.size()) >= DEEPEST_TABLE || !lua_checkstack(L, 3)) {
        std::cout << "(tables nested too deep)\n";
        return;
    }
    open.push_back(lua_topointer(L, -1));
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_isstring(L, -1)) {
            printKey(L);
            std::cout << lua_tostring(L, -1) << "\n";
        } else if (lua_istable(L, -1)) {
            if (std::find(open.begin(), open.end(), lua_topointer(L, -1)) == open.end()) {
                printEntries(L, open);
            } else {
                printKey(L);
                std::cout << "(a table that holds this one)\n";
            }
        }
        lua_pop(L, 1);
    }
    open.pop_back();
}

} // namespace

void Data::PrintTable(lua_State* L) {
    if (lua_gettop(L) < 1 || !lua_istable(L, -1)) {
        std::cout << "PrintTable: no table on top of the stack\n";
        return;
    }
    std::vector<const void*> open;
    printEntries(L, open);
}

} // namespace zarvo
