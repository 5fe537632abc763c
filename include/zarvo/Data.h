#ifndef ZARVO_DATA_H
#define ZARVO_DATA_H

#include <nlohmann/json_fwd.hpp>

#include <climits>
#include <optional>
#include <string>

struct lua_State;

namespace zarvo {

using json = nlohmann::json;

// The window a game starts with (ZarvoGame::startWindow).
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

// A game's own settings, read by type. Each throws, naming the key, when it is missing (the JSON
// library's out_of_range: "key 'speed' not found"), holds a value of another type (its type_error:
// "\"speed\": type must be number, but is string") or, for a whole number, one outside
// `minimum` .. `maximum` (std::range_error: "\"speed\" must be a whole number from 1 to 10"; a
// fraction is truncated). All three derive from std::exception: print what().
bool readBoolean(const json& settings, const char* key);
int readWholeNumber(const json& settings, const char* key, int minimum = INT_MIN,
                    int maximum = INT_MAX);
double readNumber(const json& settings, const char* key);
std::string readString(const json& settings, const char* key);

// Where a game's files are. gameDataFile: `name` in the game's data folder, data/ beside its
// executable, wherever the game is started from (in a browser, data/ among the page's files).
// userFile: `name` in the user's own folder for the game, made when missing, where a game saves
// what the player changes even when the game is installed read-only: Allegro's user settings path
// ($XDG_CONFIG_HOME/<executable's name>/, by default ~/.config/<name>/, on Linux; the name's
// folder in %APPDATA% on Windows); empty when there is none. Both start Allegro's core if it has
// not started yet.
std::string gameDataFile(const std::string& name);
std::string userFile(const std::string& name);

// Reads and writes JSON files; holds no state between calls.
class Data {
public:
    Data() = default;
    virtual ~Data() = default;

    // The parsed file, or nothing when the file is missing or cannot be read: not a regular file
    // (a directory, a FIFO, a device), larger than 1 MiB, without read permission; then "JSON
    // file not found ! " is printed. The text is parsed as it is, so the parse error of invalid
    // JSON names the line it stopped on. Arrays and objects nested deeper than 64 levels throw
    // std::length_error ("arrays and objects nest deeper than 64 levels").
    std::optional<json> readJsonFile(std::string filename);
    // As readJsonFile, with the number 0 in place of a file that cannot be read.
    json loadJsonFile(std::string filename);
    // Replaces the file as a whole or leaves it as it was: "JSON file save impossible ! " when
    // the name is empty, the data has no JSON text (a string that is not UTF-8), the file is not
    // a regular file the process may write, or is read-only (no write bit, also for root; on
    // Windows, the read-only attribute), or the new text cannot be written in full beside it.
    void saveJsonFile(std::string filename, json data);
    // Prints the entries of the Lua table on top of the stack, nested tables included. A table
    // that holds a table being printed (the globals hold themselves) is printed once:
    // where it comes again, its key is followed by "(a table that holds this one)". Anything but
    // a table on top gives one line that says so.
    void PrintTable(lua_State* L);
};

} // namespace zarvo

#endif
