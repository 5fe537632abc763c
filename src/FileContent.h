#ifndef ZARVO_FILECONTENT_H
#define ZARVO_FILECONTENT_H

#include <optional>
#include <string>

namespace zarvo {

// The whole content of `filename`, byte for byte, or nothing when it cannot be opened or read (a
// directory opens, but cannot be read); errno says why.
std::optional<std::string> fileContent(const std::string& filename);

} // namespace zarvo

#endif
