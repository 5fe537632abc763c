/*
 * Gives the drawing programs the same scene to work on. The view's position follows from the step
 * number alone, while sprites are drawn once from a fixed seed and then advanced in place, one
 * call per step. The file readers turn parse errors and missing or mistyped fields into a
 * std::runtime_error that starts with the file's name, so callers handle one kind of failure.
 */
#include "map_scene.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

namespace bench::maps {

namespace {

nlohmann::json readJson(const std::string& file) {
    std::ifstream in(file);
    // With exceptions off, bad text gives a discarded value; a file that cannot be opened reads as
    // empty and ends the same way.
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded())
        throw std::runtime_error(file + ": no JSON");
    return json;
}

} // namespace

Point cameraAt(long long step, int worldW, int worldH) {
    // Across the whole map and back, on both axes at different rates: every step scrolls.
    const double spanX = worldW - BUFFER_W, spanY = worldH - BUFFER_H;
    // Seconds at 60 steps each. The cosine starts at 1, so step 0 is the top left corner, and at
    // -1 the view reaches the far edge.
    const double t = step / 60.0;
    return {int(std::lround(spanX / 2 * (1 - std::cos(t * 0.31)))),
            int(std::lround(spanY / 2 * (1 - std::cos(t * 0.23))))};
}

std::vector<Sprite> sprites(int tags) {
    std::minstd_rand random(20270104);
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<Sprite> made(SPRITES);
    for (Sprite& sprite : made) {
        sprite.at = {between(0, BUFFER_W - SPRITE), between(0, BUFFER_H - SPRITE)};
        // One draw picks the sign and the next the size, so no speed is 0. Reordering the draws
        // changes the whole scene.
        sprite.dx = between(0, 1) ? between(1, 2) : -between(1, 2);
        sprite.dy = between(0, 1) ? between(1, 2) : -between(1, 2);
        sprite.tag = between(0, tags - 1);
        sprite.startStep = between(0, 59);
    }
    return made;
}

void move(Sprite& sprite) {
    // An overshoot is undone and one step taken back: with limit 304, 303 at speed 2 reaches 305,
    // then turns to 301 at speed -2.
    const auto bounce = [](int& position, int& speed, int limit) {
        position += speed;
        if (position < 0 || position > limit) {
            speed = -speed;
            position += 2 * speed;
        }
    };
    bounce(sprite.at.x, sprite.dx, BUFFER_W - SPRITE);
    bounce(sprite.at.y, sprite.dy, BUFFER_H - SPRITE);
}

int Sheet::frameAt(int tag, long long steps) const {
    const Tag& played = tags[tag];
    long long total = 0;
    for (int frame = played.from; frame <= played.to; ++frame)
        total += frames[frame].durationMs;
    // Two 100 ms frames at step 7: 116 ms, less the first 100, falls in the second. A zero total
    // would divide by zero.
    long long ms = total > 0 ? steps * 1000 / 60 % total : 0;
    for (int frame = played.from; frame < played.to; ++frame) {
        if (ms < frames[frame].durationMs)
            return frame;
        ms -= frames[frame].durationMs;
    }
    return played.to;
}

Sheet readSheet(const std::string& file) {
    const nlohmann::json json = readJson(file);
    Sheet sheet;
    try {
        for (const nlohmann::json& frame : json.at("frames")) {
            const nlohmann::json& place = frame.at("frame");
            sheet.frames.push_back(
                {place.at("x"), place.at("y"), place.at("w"), place.at("h"), frame.at("duration")});
        }
        for (const nlohmann::json& tag : json.at("meta").at("frameTags"))
            sheet.tags.push_back({tag.at("from"), tag.at("to")});
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(file + ": " + error.what());
    }
    return sheet;
}

Map readMap(const std::string& file) {
    const nlohmann::json json = readJson(file);
    Map map;
    try {
        map.width = json.at("width");
        map.height = json.at("height");
        map.gids = json.at("layers").at(0).at("data").get<std::vector<std::uint32_t>>();
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(file + ": " + error.what());
    }
    // Drawing code indexes gids by row * width + column without a check of its own.
    if (map.gids.size() != std::size_t(map.width) * map.height)
        throw std::runtime_error(file + ": a layer not of the map's size");
    return map;
}

} // namespace bench::maps
