#ifndef ZARVO_PARSEJSON_H
#define ZARVO_PARSEJSON_H

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace zarvo {

// The limits of JSON from outside the program: how deep its arrays and objects may nest, and how
// large a settings or bindings file may be.
const int JSON_DEPTH_LIMIT = 64;
const std::size_t JSON_FILE_LIMIT = 1 << 20;

// Parses JSON text from outside the program. Throws the JSON library's parse error for text that
// is not JSON, and std::length_error as soon as arrays and objects nest deeper than `maxDepth`:
// copying, comparing or printing a value takes the stack once per level, and a value nested deep
// enough would overflow it.
nlohmann::json parseJson(const std::string& text, int maxDepth);
// As parseJson, and gives the names of the members of the top-level object's `member`, in the
// file's order, where the parsed value holds them sorted (each name once).
nlohmann::json parseJson(const std::string& text, int maxDepth, const std::string& member,
                         std::vector<std::string>& memberNames);

} // namespace zarvo

#endif
