#include "FileContent.h"

#include "Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

std::optional<std::string> refused(std::string& why, std::string reason) {
    why = std::move(reason);
    return std::nullopt;
}

std::string largerThan(std::size_t maxBytes) {
    return "it is larger than " + std::to_string(maxBytes) + " bytes";
}

// Reads until the end of the file, or one byte beyond `maxBytes`: a file may grow while it is
// read, and some (those of /proc) say they are empty.
std::optional<std::string> readAll(int descriptor, std::size_t maxBytes, std::string& why) {
    std::string text;
    char block[65536];
    for (;;) {
        const std::size_t wanted = std::min(sizeof block, maxBytes + 1 - text.size());
        const auto count = read(descriptor, block, wanted);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return refused(why, std::strerror(errno));
        if (count == 0)
            return text;
        text.append(block, static_cast<std::size_t>(count));
        if (text.size() > maxBytes)
            return refused(why, largerThan(maxBytes));
    }
}

} // namespace

int openRegularFile(const std::string& filename, std::size_t maxBytes, std::string& why) {
    // Without blocking: opening a FIFO would wait for a writer before the type could be checked.
    const int descriptor =
        open(filename.c_str(), O_RDONLY | platform::nonBlockingFlag() | platform::binaryFileFlag());
    if (descriptor < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        why = "it is not a regular file";
    else if (static_cast<unsigned long long>(status.st_size) > maxBytes)
        why = largerThan(maxBytes);
    else
        return descriptor;
    close(descriptor);
    return -1;
}

std::optional<std::string> fileContent(const std::string& filename, std::size_t maxBytes,
                                       std::string& why) {
    const int descriptor = openRegularFile(filename, maxBytes, why);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<std::string> text = readAll(descriptor, maxBytes, why);
    close(descriptor);
    return text;
}

} // namespace zarvo
