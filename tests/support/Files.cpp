/*
 * Makes, fills and reads the files that tests work with, and arranges the ones a program must
 * refuse to read. A TempDirectory holds the only path to its tree: a move empties the source's
 * path, so that one object does the removal. readFile and writeFile work in binary and throw when
 * they fail, while fileTail gives an empty string for a file it cannot open, so that it can be
 * used while another error is being reported.
 */
#include "Files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace zarvo::test {

TempDirectory::TempDirectory(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so the buffer must be writable, and `pattern` holds
    // the real name only after this call.
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    _path = pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    // The path is empty after a move. The error_code overload reports a failed removal without
    // throwing, as a destructor must not.
    if (!_path.empty())
        std::filesystem::remove_all(_path, ignored);
}

const UnreadableFile unreadableFiles[4] = {
    {"AFifo",
     [](const std::filesystem::path& file) {
         if (mkfifo(file.c_str(), 0644) != 0)
             throw std::system_error(errno, std::generic_category(), "mkfifo " + file.string());
     },
     "it is not a regular file"},
    {"ADirectory",
     [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
     "it is not a regular file"},
    {"ALinkToDevZero",
     [](const std::filesystem::path& file) { std::filesystem::create_symlink("/dev/zero", file); },
     "it is not a regular file"},
    {"AGigabyteFile",
     [](const std::filesystem::path& file) {
         writeFile(file, "");
         // Growing the empty file writes no data: its size becomes 1073741824 bytes, 1024 times
         // the 1048576 named in the reason.
         std::filesystem::resize_file(file, std::uintmax_t(1) << 30);
     },
     "it is larger than 1048576 bytes"},
};

std::string nestedArrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    // An empty file inserts no characters, which sets failbit on `content`, but str() still
    // returns "" as wanted.
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // One check covers opening and writing, since output to a stream that failed to open does
    // nothing and leaves it failed.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string fileTail(const std::filesystem::path& path, int lines) {
    std::ifstream in(path);
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);) {
        kept.push_back(line);
        // Keeps at most `lines` entries while reading: with 2 and a file of a, b, c, reading c
        // makes three and drops a.
        if (static_cast<int>(kept.size()) > lines)
            kept.erase(kept.begin());
    }
    std::string tail;
    for (const std::string& line : kept)
        tail += line + "\n";
    return tail;
}

} // namespace zarvo::test
