#pragma once

#include <filesystem>
#include <string>

namespace zarvo::test {

// A fresh directory under /tmp, removed with everything in it when the object goes away.
class TempDirectory {
public:
    explicit TempDirectory(const std::string& prefix = "zarvo-test");
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    TempDirectory(TempDirectory&& other) noexcept : _path(std::move(other._path)) {
        other._path.clear();
    }

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

// What a player may leave where a program reads a settings or bindings file, and the program must
// refuse before it reads it, as it could block or fill the memory: `arrange` puts it at `file`.
struct UnreadableFile {
    std::string name;
    void (*arrange)(const std::filesystem::path& file);
    std::string reason; // why the engine refuses it
};
// A FIFO no one writes to, a directory, a link to /dev/zero, a sparse file of one gigabyte.
extern const UnreadableFile unreadableFiles[4];

// JSON text of arrays nested `depth` deep, "[[[]]]" for 3.
std::string nestedArrays(std::size_t depth);

// The last `lines` lines of a file, for failure messages; empty if the file cannot be read.
std::string fileTail(const std::filesystem::path& path, int lines = 30);

} // namespace zarvo::test
