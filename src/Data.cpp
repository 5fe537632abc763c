#include <zarvo/Data.h>

#include "EngineLog.h"
#include "FileContent.h"
#include "ParseJson.h"

#include <nlohmann/json.hpp>

#include "Platform.h"

#include <allegro5/allegro.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

// The buffer must fit a bitmap, so its sides stay well below what graphics drivers refuse.
const int LARGEST_BUFFER_SIDE = 8192;

// The setting `key`, which must hold a JSON value of the kind `is` tests for. The library's own
// type error does not say which key holds the wrong value; this one does.
const json& setting(const json& settings, const char* key, bool (json::*is)() const,
                    const char* typeName) {
    const json& value = settings.at(key);
    if (!(value.*is)())
        throw json::type_error::create(302,
                                       "\"" + std::string(key) + "\": type must be " + typeName +
                                           ", but is " + value.type_name(),
                                       &value);
    return value;
}

// Creates a file of a name that no file has yet beside `filename`, for writing: its name is set
// in `temporary`. The file gets read and write for everyone, less what the umask takes away, as
// every file the process creates. -1 when none can be made.
int createTemporary(const std::string& filename, std::string& temporary) {
    static std::mt19937 names{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = filename + "." + std::to_string(names() % 1000000000);
        const int descriptor =
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | platform::binaryFileFlag(), 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// Whether a save may replace the file `status` describes: a regular file the process may write,
// and one with a write bit, since root may write any file (on Windows, a file of the read-only
// attribute has none).
bool replaceable(const std::string& filename, const struct stat& status) {
    return S_ISREG(status.st_mode) && (status.st_mode & 0222) != 0 &&
           access(filename.c_str(), W_OK) == 0;
}

// Writes all of `text`.
bool writeAll(int descriptor, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const auto written = write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno != EINTR)
            return false;
        if (written > 0)
            done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

namespace {

// Allegro's standard path `which` as a folder name ending in the separator, or empty.
std::string standardPath(int which) {
    if (!al_is_system_installed())
        al_init();
    ALLEGRO_PATH* path = al_get_standard_path(which);
    if (!path)
        return "";
    const std::string folder = al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP);
    al_destroy_path(path);
    return folder;
}

} // namespace

std::string gameDataFile(const std::string& name) {
    return standardPath(ALLEGRO_RESOURCES_PATH) + "data" + ALLEGRO_NATIVE_PATH_SEP + name;
}

std::string userFile(const std::string& name) {
    const std::string folder = standardPath(ALLEGRO_USER_SETTINGS_PATH);
    if (folder.empty() || !al_make_directory(folder.c_str()))
        return "";
    return folder + name;
}

bool readBoolean(const json& settings, const char* key) {
    return setting(settings, key, &json::is_boolean, "boolean").get<bool>();
}

int readWholeNumber(const json& settings, const char* key, int minimum, int maximum) {
    const double number = std::trunc(readNumber(settings, key));
    if (number < minimum || number > maximum)
        throw std::range_error("\"" + std::string(key) + "\" must be a whole number from " +
                               std::to_string(minimum) + " to " + std::to_string(maximum));
    return static_cast<int>(number);
}

double readNumber(const json& settings, const char* key) {
    return setting(settings, key, &json::is_number, "number").get<double>();
}

std::string readString(const json& settings, const char* key) {
    return setting(settings, key, &json::is_string, "string").get<std::string>();
}

// A scale may be any int: below 1 the buffer is shown at factor 1.
Settings readWindowSettings(const json& config) {
    Settings settings;
    settings.fullScreen = readBoolean(config, "fullscreen");
    settings.width = readWholeNumber(config, "width", 1, LARGEST_BUFFER_SIDE);
    settings.height = readWholeNumber(config, "height", 1, LARGEST_BUFFER_SIDE);
    settings.scaleWin = readWholeNumber(config, "scaleWin");
    settings.scaleFull = readWholeNumber(config, "scaleFull");
    return settings;
}

std::optional<json> Data::readJsonFile(std::string filename) {
    // Read only: settings the user may not change still load.
    std::string why;
    const std::optional<std::string> text = fileContent(filename, JSON_FILE_LIMIT, why);
    if (!text)
        return engineLog(std::nullopt, "JSON file not found ! \n");
    engineLog(0, "Json File Loaded : " + filename + "\n");
    return parseJson(*text, JSON_DEPTH_LIMIT);
}

json Data::loadJsonFile(std::string filename) {
    return readJsonFile(std::move(filename)).value_or(json(0));
}

void Data::saveJsonFile(std::string filename, json data) {
    const auto impossible = [] { engineLog(0, "JSON file save impossible ! \n"); };
    std::string text;
    try {
        // The JSON library writes numbers locale-independently; dump() bypasses the stream's
        // locale.
        text = data.dump(4);
    } catch (const json::type_error&) {
        return impossible();
    }
    // The rename below replaces whatever is in place: a device such as /dev/full or a file the
    // user made read-only would be replaced too.
    struct stat old;
    const bool replacing = stat(filename.c_str(), &old) == 0;
    // An empty name would put the temporary file in the current directory, as ".NNN".
    if (filename.empty() || (replacing ? !replaceable(filename, old) : errno != ENOENT))
        return impossible();

    std::string temporary;
    const int descriptor = createTemporary(filename, temporary);
    if (descriptor < 0)
        return impossible();
    bool saved = writeAll(descriptor, text);
    saved = close(descriptor) == 0 && saved;
    // A file replaced keeps its permissions. std::filesystem's rename replaces an existing file
    // on every system (the C library's does not on Windows).
    std::error_code error;
    if (replacing)
        std::filesystem::permissions(
            temporary, static_cast<std::filesystem::perms>(old.st_mode & 0777), error);
    if (saved && !error)
        std::filesystem::rename(temporary, filename, error);
    if (!saved || error) {
        unlink(temporary.c_str());
        return impossible();
    }
    platform::keepSavedFiles();
    engineLog(0, "Json File Saved : " + filename + "\n");
}

} // namespace zarvo
