// The data files besides the settings, through the real program on Xvfb: a font or cursor image
// that is missing or cannot be loaded ends the run with one clear line naming the file, the
// engine's two error lines and exit status 1. A game's window font likewise, its failure saying
// what is wrong with the file too.
#include "Files.h"
#include "Program.h"
#include "Trace.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/stat.h>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const std::string fontFile = "Vedra.ttf";
const std::string cursorFile = "mouse_cursor.png";
const std::string fontLine = "- Unable to load the font data/Vedra.ttf ! \n";
const std::string cursorLine = "- Unable to load the cursor image data/mouse_cursor.png !\n";

// The file as shipped, read from the sandbox's copy of the repository's data/.
enum class Content { Absent, Empty, FirstHalf, OtherFileType };

struct AssetCase {
    std::string name;
    std::string file;
    Content content;
    std::string clearLine;
};

std::string caseName(const ::testing::TestParamInfo<AssetCase>& info) {
    return info.param.name;
}

const AssetCase assetCases[] = {
    {"FontAbsent", fontFile, Content::Absent, fontLine},
    {"FontEmpty", fontFile, Content::Empty, fontLine},
    {"FontTruncated", fontFile, Content::FirstHalf, fontLine},
    {"FontIsAPng", fontFile, Content::OtherFileType, fontLine},
    {"CursorAbsent", cursorFile, Content::Absent, cursorLine},
    {"CursorEmpty", cursorFile, Content::Empty, cursorLine},
    {"CursorTruncated", cursorFile, Content::FirstHalf, cursorLine},
    {"CursorIsATrueTypeFont", cursorFile, Content::OtherFileType, cursorLine},
};

class AssetTest : public XvfbSuite<::testing::TestWithParam<AssetCase>> {
protected:
    Sandbox sandbox;
};

TEST_P(AssetTest, EndsWithOneClearLineAndStatusOne) {
    const AssetCase& asset = GetParam();
    const std::string shipped = sandbox.readDataFile(asset.file);
    const std::string other = sandbox.readDataFile(asset.file == fontFile ? cursorFile : fontFile);
    switch (asset.content) {
    case Content::Absent:
        sandbox.removeDataFile(asset.file);
        break;
    case Content::Empty:
        sandbox.writeDataFile(asset.file, "");
        break;
    case Content::FirstHalf:
        sandbox.writeDataFile(asset.file, shipped.substr(0, shipped.size() / 2));
        break;
    case Content::OtherFileType:
        sandbox.writeDataFile(asset.file, other);
        break;
    }

    Program program(sandbox, server->environment());
    EXPECT_EQ(program.wait(), 1);
    EXPECT_NE(program.output().find(asset.clearLine + demoFailedStartEnd), std::string::npos)
        << program.output();
    EXPECT_EQ(program.errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Files, AssetTest, ::testing::ValuesIn(assetCases), caseName);

// A game with the ttf part (tests/programs/game_probe.cpp, which prints its window's failure)
// copied into a folder whose data/Vedra.ttf is made bad each way; a FIFO would have the library
// wait for a writer for ever.
struct GameFontCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* fault;
};

const GameFontCase gameFontCases[] = {
    {"Missing", [](const std::filesystem::path&) {}, "No such file or directory"},
    {"Empty", [](const std::filesystem::path& font) { writeFile(font, ""); },
     "it is not a font the library reads"},
    {"APng",
     [](const std::filesystem::path& font) {
         writeFile(font, readFile(std::filesystem::path(ZARVO_SOURCE_DIR) / "data" / cursorFile));
     },
     "it is not a font the library reads"},
    {"AFifo", [](const std::filesystem::path& font) { ASSERT_EQ(mkfifo(font.c_str(), 0600), 0); },
     "it is not a regular file"},
    {"AFolder", [](const std::filesystem::path& font) { std::filesystem::create_directory(font); },
     "it is not a regular file"},
};

class GameFontTest : public XvfbSuite<::testing::TestWithParam<GameFontCase>> {};

TEST_P(GameFontTest, TheWindowFailsNamingTheFileAndWhatIsWrong) {
    TempDirectory folder{"zarvo-font"};
    std::filesystem::copy_file(GAME_PROBE, folder.path() / "game");
    std::filesystem::create_directory(folder.path() / "data");
    const std::filesystem::path font = folder.path() / "data" / fontFile;
    GetParam().make(font);
    Sandbox sandbox;
    Program game(sandbox, server->environment(), (folder.path() / "game").string());
    EXPECT_NE(game.wait(), 0);
    EXPECT_EQ(game.errorOutput(),
              "Unable to load the font " + font.string() + ": " + GetParam().fault + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, GameFontTest, ::testing::ValuesIn(gameFontCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
