#ifndef ZARVO_DATA_H
#define ZARVO_DATA_H

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

using json = nlohmann::json;

struct lua_State;

// The window a game starts with (ZarvoEngine::startWindow).
struct Settings {
    bool fullScreen; // start in fullscreen mode
    int width;       // the back buffer's size in pixels
    int height;
    int scaleWin;  // the whole-number factor in windowed mode; 0: the largest that fits, less one
    int scaleFull; // the factor in fullscreen mode; 0: the largest that fits
};

// Reads the window's settings from a settings file's value: the keys "fullscreen" (a boolean),
// "width" and "height" (1 to 8192), "scaleWin" and "scaleFull" (numbers; a fraction is
// truncated). Throws the JSON library's error for a missing key or a wrong type, and
// std::range_error for a number outside its range; each error's text names the key.
Settings readWindowSettings(const json& config);
// The demo's settings: those of readWindowSettings, and the grid spacing "gridW" and "gridH"
// (positive), checked here as the demo reads them every frame.
Settings readSettings(const json& config);

// Reads and writes JSON files; holds no state between calls.
class Data {
public:
    Data() = default;
    virtual ~Data() = default;

    // The parsed file, or nothing when the file is missing or cannot be read (a directory, a
    // file without read permission): then "JSON file not found ! " is printed. The text is
    // parsed as it is, so the parse error of invalid JSON names the line it stopped on.
    std::optional<json> readJsonFile(std::string filename);
    // As readJsonFile, with the number 0 in place of a file that cannot be read.
    json loadJsonFile(std::string filename);
    // Replaces the file as a whole or leaves it as it was: "JSON file save impossible ! " when
    // the data has no JSON text (a string that is not UTF-8), the file is not a regular file
    // the process may write, or the new text cannot be written in full beside it.
    void saveJsonFile(std::string filename, json data);
    // Prints the entries of the Lua table on top of the stack, nested tables included. Built
    // only where Lua is (src/DataLua.cpp): the Windows build has no Lua.
    void PrintTable(lua_State* L);
};

#endif
