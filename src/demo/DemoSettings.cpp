#include "DemoSettings.h"

#include <nlohmann/json.hpp>

zarvo::Settings readSettings(const zarvo::json& config) {
    const zarvo::Settings settings = zarvo::readWindowSettings(config);
    // The renderer reads the grid spacing every frame: checked once, here.
    zarvo::readWholeNumber(config, "gridW", 1);
    zarvo::readWholeNumber(config, "gridH", 1);
    return settings;
}
