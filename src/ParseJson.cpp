#include "ParseJson.h"

#include <stdexcept>

namespace zarvo {

namespace {

using Json = nlohmann::json;

// Where parseJson writes the names of one member's members as they come.
struct MemberOrder {
    const std::string& member;
    std::vector<std::string>& names;
    bool inMember = false;
};

Json parseLimited(const std::string& text, int maxDepth, MemberOrder* order) {
    // The depth is that of the array or object about to start: the number of those around it.
    // A key's depth is the number of objects and arrays it is in.
    return Json::parse(text,
                       [maxDepth, order](int depth, Json::parse_event_t event, const Json& parsed) {
                           if (depth >= maxDepth && (event == Json::parse_event_t::object_start ||
                                                     event == Json::parse_event_t::array_start))
                               throw std::length_error("arrays and objects nest deeper than " +
                                                       std::to_string(maxDepth) + " levels");
                           if (order && event == Json::parse_event_t::key) {
                               if (depth == 1) {
                                   // A member given twice: the library keeps the last one.
                                   order->inMember = parsed == order->member;
                                   if (order->inMember)
                                       order->names.clear();
                               } else if (depth == 2 && order->inMember) {
                                   order->names.push_back(parsed.get<std::string>());
                               }
                           }
                           return true;
                       });
}

} // namespace

Json parseJson(const std::string& text, int maxDepth) {
    return parseLimited(text, maxDepth, nullptr);
}

Json parseJson(const std::string& text, int maxDepth, const std::string& member,
               std::vector<std::string>& memberNames) {
    MemberOrder order{member, memberNames};
    memberNames.clear();
    return parseLimited(text, maxDepth, &order);
}

} // namespace zarvo
