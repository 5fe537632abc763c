// The data files besides the settings, through the real program on Xvfb: a font or cursor image
// that is missing or cannot be loaded ends the run with one clear line naming the file, the
// engine's two error lines and exit status 1.
#include "Program.h"
#include "Trace.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

#include <optional>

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

} // namespace
