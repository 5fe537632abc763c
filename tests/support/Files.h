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

// The last `lines` lines of a file, for failure messages; empty if the file cannot be read.
std::string fileTail(const std::filesystem::path& path, int lines = 30);

} // namespace zarvo::test
