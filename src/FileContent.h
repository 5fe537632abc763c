#ifndef ZARVO_FILECONTENT_H
#define ZARVO_FILECONTENT_H

#include <cstddef>
#include <optional>
#include <string>

namespace zarvo {

// The whole content of `filename`, byte for byte, when it is a regular file of at most
// `maxBytes`; otherwise nothing, and `why` says why in a few words.
std::optional<std::string> fileContent(const std::string& filename, std::size_t maxBytes,
                                       std::string& why);

} // namespace zarvo

#endif
