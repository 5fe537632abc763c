// The demo's pictures, whole: demo_frames plays the scene frame by frame through a scripted
// session on Xvfb and saves the window at fixed frames; each picture must equal, pixel for pixel,
// its reference in tests/pictures/. On a mismatch the picture and a diff are kept in the build
// folder. After a change to the picture that is meant, `scripts/update-pictures BUILD_DIR` makes
// the references again (it runs this test with ZARVO_UPDATE_PICTURES set).
#include "Files.h"
#include "Image.h"
#include "Program.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

using namespace zarvo::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const fs::path REFERENCES = fs::path(ZARVO_SOURCE_DIR) / "tests" / "pictures";
const fs::path FAILURES = PICTURE_FAILURES;

// The PNG files of `folder` by name; none where there is no such folder.
std::map<std::string, fs::path> pictures(const fs::path& folder) {
    std::map<std::string, fs::path> found;
    if (!fs::is_directory(folder))
        return found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png")
            found.emplace(entry.path().filename().string(), entry.path());
    return found;
}

std::string names(const std::map<std::string, fs::path>& pictures) {
    std::string text;
    for (const auto& [name, path] : pictures)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// Where `actual` differs from `reference`, for the failure message; empty where it does not.
// The pictures are then kept in FAILURES: the actual one, and the reference dimmed with the
// differing pixels in magenta.
std::string difference(const std::string& name, const Image& actual, const Image& reference) {
    std::ostringstream message;
    const fs::path actualFile = FAILURES / name;
    const fs::path diffFile = FAILURES / (fs::path(name).stem().string() + "-diff.png");
    if (actual.width() != reference.width() || actual.height() != reference.height()) {
        message << name << " is " << actual.width() << "x" << actual.height() << ", its reference "
                << reference.width() << "x" << reference.height();
        fs::create_directories(FAILURES);
        actual.savePng(actualFile);
        return message.str() + "\n  the picture: " + actualFile.string();
    }
    Image diff(reference.width(), reference.height());
    int count = 0;
    int left = reference.width(), top = reference.height(), right = -1, bottom = -1;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            const Rgb want = reference.at(x, y);
            const Rgb got = actual.at(x, y);
            const auto dim = static_cast<std::uint8_t>((want.r + want.g + want.b) / 9);
            diff.set(x, y, got == want ? Rgb{dim, dim, dim} : Rgb{255, 0, 255});
            if (got == want)
                continue;
            if (count++ == 0)
                message << name << ": pixel (" << x << ", " << y << ") is " << got << ", expected "
                        << want;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    if (count == 0)
        return "";
    fs::create_directories(FAILURES);
    actual.savePng(actualFile);
    diff.savePng(diffFile);
    message << "; " << count << " pixels differ, within (" << left << ", " << top << ") to ("
            << right << ", " << bottom << ")\n  the picture: " << actualFile.string()
            << "\n  the differences: " << diffFile.string();
    return message.str();
}

TEST(PictureTest, DemoFramesEqualTheReferencePictures) {
    fs::remove_all(FAILURES);
    const std::unique_ptr<XServer> server = XServer::startXvfb();
    Sandbox sandbox;
    // The demo as it comes, without the bindings of an assignment made in the repository.
    std::error_code ignored;
    fs::remove(sandbox.dataPath("bindings.json"), ignored);
    const TempDirectory output("zarvo-pictures");
    Program program(sandbox, server->environment(), DEMO_FRAMES, {output.path().string()});
    ASSERT_EQ(program.wait(90s), 0)
        << program.output() << program.errorOutput() << server->diagnostics();
    const std::map<std::string, fs::path> rendered = pictures(output.path());
    ASSERT_FALSE(rendered.empty());

    if (const char* update = std::getenv("ZARVO_UPDATE_PICTURES"); update && *update) {
        fs::create_directories(REFERENCES);
        for (const auto& [name, path] : pictures(REFERENCES))
            fs::remove(path);
        for (const auto& [name, path] : rendered)
            fs::copy_file(path, REFERENCES / name);
        std::cout << "made " << names(rendered) << " in " << REFERENCES.string() << "\n";
        return;
    }

    const std::map<std::string, fs::path> references = pictures(REFERENCES);
    EXPECT_EQ(names(rendered), names(references))
        << "the session's pictures and the references differ: make the references again with "
           "scripts/update-pictures BUILD_DIR";
    for (const auto& [name, path] : rendered) {
        const auto reference = references.find(name);
        if (reference == references.end())
            continue;
        const std::string problem =
            difference(name, decodePng(readFile(path)), decodePng(readFile(reference->second)));
        if (!problem.empty())
            ADD_FAILURE() << problem
                          << "\n  where the change is meant, make the references again with "
                             "scripts/update-pictures BUILD_DIR";
    }
}

} // namespace
