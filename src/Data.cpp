#include "Data.h"

#include "Misc.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <stdexcept>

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

} // namespace

Settings readSettings(const json& config) {
    Settings settings;
    settings.fullScreen = setting(config, "fullscreen", &json::is_boolean, "boolean").get<bool>();
    settings.width = wholeNumber(config, "width", BUFFER_SIDE);
    settings.height = wholeNumber(config, "height", BUFFER_SIDE);
    settings.scaleWin = wholeNumber(config, "scaleWin", ANY_INT);
    settings.scaleFull = wholeNumber(config, "scaleFull", ANY_INT);
    // The renderer reads the grid spacing every frame: checked once, here.
    wholeNumber(config, "gridW", POSITIVE);
    wholeNumber(config, "gridH", POSITIVE);
    return settings;
}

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
