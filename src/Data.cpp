#include "Data.h"

#include "EngineLog.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The ranges of the whole-number settings. The buffer must fit a bitmap, so its sides stay well
// below what graphics drivers refuse; the grid spacing divides the buffer every frame; a scale
// may be any int (below 1 the buffer is shown at factor 1).
struct Range {
    double minimum;
    double maximum;
};
const Range BUFFER_SIDE = {1, 8192};
const Range POSITIVE = {1, INT_MAX};
const Range ANY_INT = {INT_MIN, INT_MAX};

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

// A setting as an int, the fraction truncated.
int wholeNumber(const json& settings, const char* key, Range range) {
    const double number =
        std::trunc(setting(settings, key, &json::is_number, "number").get<double>());
    if (number < range.minimum || number > range.maximum)
        throw std::range_error("\"" + std::string(key) + "\" must be a whole number from " +
                               std::to_string(static_cast<long long>(range.minimum)) + " to " +
                               std::to_string(static_cast<long long>(range.maximum)));
    return static_cast<int>(number);
}

// The whole content of an open file, or nothing when reading fails: a directory opens, but
// cannot be read.
std::optional<std::string> contentOf(std::ifstream& file) {
    std::string text;
    char block[4096];
    while (file.read(block, sizeof block), file.gcount() > 0)
        text.append(block, static_cast<std::size_t>(file.gcount()));
    if (file.bad())
        return std::nullopt;
    return text;
}

// The permissions of a file the process creates: what the umask leaves of read and write for
// everyone. The umask can only be read by setting it; the program creates files on its main
// thread only, so no file is created under the changed mask meanwhile.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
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

Settings readWindowSettings(const json& config) {
    Settings settings;
    settings.fullScreen = setting(config, "fullscreen", &json::is_boolean, "boolean").get<bool>();
    settings.width = wholeNumber(config, "width", BUFFER_SIDE);
    settings.height = wholeNumber(config, "height", BUFFER_SIDE);
    settings.scaleWin = wholeNumber(config, "scaleWin", ANY_INT);
    settings.scaleFull = wholeNumber(config, "scaleFull", ANY_INT);
    return settings;
}

Settings readSettings(const json& config) {
    const Settings settings = readWindowSettings(config);
    // The renderer reads the grid spacing every frame: checked once, here.
    wholeNumber(config, "gridW", POSITIVE);
    wholeNumber(config, "gridH", POSITIVE);
    return settings;
}

std::optional<json> Data::readJsonFile(std::string filename) {
    // Opened for reading only: settings the user may not change still load.
    std::ifstream file(filename);
    const std::optional<std::string> text = file.is_open() ? contentOf(file) : std::nullopt;
    if (!text)
        return engineLog(std::nullopt, "JSON file not found ! \n");
    file.close();
    engineLog(0, "Json File Loaded : " + filename + "\n");
    return json::parse(*text);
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
    if (replacing ? !S_ISREG(old.st_mode) || access(filename.c_str(), W_OK) != 0 : errno != ENOENT)
        return impossible();

    std::string temporary = filename + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return impossible();
    bool saved = writeAll(descriptor, text);
    saved = close(descriptor) == 0 && saved;
    // mkstemp makes the file private: it gets the permissions the old file had, or those of
    // any file the process creates. std::filesystem's rename replaces an existing file on every
    // system (the C library's does not on Windows).
    std::error_code error;
    std::filesystem::permissions(
        temporary,
        static_cast<std::filesystem::perms>(replacing ? old.st_mode & 0777 : newFileMode()), error);
    if (saved && !error)
        std::filesystem::rename(temporary, filename, error);
    if (!saved || error) {
        unlink(temporary.c_str());
        return impossible();
    }
    engineLog(0, "Json File Saved : " + filename + "\n");
}
