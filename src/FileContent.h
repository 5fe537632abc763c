#ifndef ZARVO_FILECONTENT_H
#define ZARVO_FILECONTENT_H

#include <cstddef>
#include <optional>
#include <string>

namespace zarvo {

// The whole content of `filename`, byte for byte, when it is a regular file of at most
// `maxBytes`; otherwise nothing, and `why` says why in a few words ("it is not a regular file",
// "it is larger than 1048576 bytes", or the system's text, "No such file or directory"). Nothing
// else may block or fill the memory: a FIFO, a device or a directory is refused before it is read.
std::optional<std::string> fileContent(const std::string& filename, std::size_t maxBytes,
                                       std::string& why);
// As fileContent, the file opened for reading instead: its descriptor, for the caller to close,
// or -1.
int openRegularFile(const std::string& filename, std::size_t maxBytes, std::string& why);

} // namespace zarvo

#endif
