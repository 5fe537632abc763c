#include "ParseJson.h"

#include <stdexcept>

namespace zarvo {

namespace {

template <typename Json> Json parseLimited(const std::string& text, int maxDepth) {
    // The depth is that of the array or object about to start: the number of those around it.
    return Json::parse(text,
                       [maxDepth](int depth, typename Json::parse_event_t event, const Json&) {
                           if (depth >= maxDepth && (event == Json::parse_event_t::object_start ||
                                                     event == Json::parse_event_t::array_start))
                               throw std::length_error("arrays and objects nest deeper than " +
                                                       std::to_string(maxDepth) + " levels");
                           return true;
                       });
}

} // namespace

nlohmann::json parseJson(const std::string& text, int maxDepth) {
    return parseLimited<nlohmann::json>(text, maxDepth);
}

nlohmann::ordered_json parseOrderedJson(const std::string& text, int maxDepth) {
    return parseLimited<nlohmann::ordered_json>(text, maxDepth);
}

} // namespace zarvo
