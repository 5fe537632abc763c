#include "ParseJson.h"

#include <stdexcept>

namespace zarvo {

nlohmann::json parseJson(const std::string& text, int maxDepth) {
    // The depth is that of the array or object about to start: the number of those around it.
    return nlohmann::json::parse(
        text, [maxDepth](int depth, nlohmann::json::parse_event_t event, const nlohmann::json&) {
            if (depth >= maxDepth && (event == nlohmann::json::parse_event_t::object_start ||
                                      event == nlohmann::json::parse_event_t::array_start))
                throw std::length_error("arrays and objects nest deeper than " +
                                        std::to_string(maxDepth) + " levels");
            return true;
        });
}

} // namespace zarvo
