// The engine's parts (ZarvoEngine::ttf, images, audio): a program holds the addons of the parts
// its build names and none of the others', and a game that names none runs and draws its text
// in Allegro's built-in font.
#include "Program.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"
#include "pixel_bounds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

// Each part's start-up functions, the ones the engine's own code no longer calls.
const std::set<std::string> TTF = {"al_init_ttf_addon"};
const std::set<std::string> IMAGES = {"al_init_image_addon"};
const std::set<std::string> AUDIO = {"al_install_audio", "al_init_acodec_addon",
                                     "al_reserve_samples"};

struct Linked {
    std::string name;
    std::string binary;
    std::vector<std::set<std::string>> parts;
};

void PrintTo(const Linked& linked, std::ostream* out) {
    *out << linked.name;
}

// The addons' functions `binary` calls: its undefined dynamic symbols among the parts'.
std::set<std::string> addonFunctionsOf(const std::string& binary) {
    const std::string command = "nm -D --undefined-only --format=just-symbols '" + binary + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> found;
    char line[512];
    while (pipe && std::fgets(line, sizeof line, pipe.get())) {
        std::string symbol(line);
        symbol.erase(symbol.find_last_not_of("\n") + 1);
        symbol = symbol.substr(0, symbol.find('@'));
        for (const auto* part : {&TTF, &IMAGES, &AUDIO})
            if (part->count(symbol))
                found.insert(symbol);
    }
    return found;
}

class LinkedPartsTest : public ::testing::TestWithParam<Linked> {};

TEST_P(LinkedPartsTest, TheProgramHoldsTheAddonsOfThePartsItNamesOnly) {
    std::set<std::string> expected;
    for (const auto& part : GetParam().parts)
        expected.insert(part.begin(), part.end());
    EXPECT_EQ(addonFunctionsOf(GetParam().binary), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, LinkedPartsTest,
    ::testing::Values(Linked{"Demo", Program::defaultBinary(), {TTF, IMAGES, AUDIO}},
                      Linked{"GameWithTheTtfPart", GLOBAL_GAME, {TTF}},
                      Linked{"GameNamingNoPart", PLAIN_GAME, {}}),
    [](const auto& info) { return info.param.name; });

class PlainGameTest : public XvfbSuite<> {
protected:
    Sandbox sandbox;
    XClient client{server->display()};
};

const Rgb background{10, 10, 30};
const Rgb rectangle{255, 120, 0};
const Rgb circle{0, 200, 255};
const Rgb text{220, 220, 220};

// The built-in font is a bitmap font: its text has no anti-aliased fringe, each pixel of the
// text's box is the text's colour or the background, and a line of it is 8 buffer pixels high
// (16 at the window's factor 2).
TEST_F(PlainGameTest, AGameNamingNoPartDrawsItsShapesAndItsTextInTheBuiltInFont) {
    Program game(sandbox, server->environment(), PLAIN_GAME);
    const WindowId window = client.waitForWindow(game.pid(), 30s);
    Image picture;
    const auto drawn = [&](Rgb colour) {
        return extent(
            picture, [&](Rgb pixel) { return pixel == colour; },
            Box{0, 0, picture.width() - 1, picture.height() - 1});
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            picture = client.readPixels(window);
            return drawn(rectangle) && drawn(circle) && drawn(text);
        },
        30s))
        << game.output() << game.errorOutput();

    const Box box = *drawn(text);
    EXPECT_LE(box.bottom - box.top + 1, 16);
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            ASSERT_TRUE(picture.at(x, y) == text || picture.at(x, y) == background)
                << "at " << x << "," << y;

    client.focus(window);
    client.tap(XK_Escape);
    EXPECT_EQ(game.wait(30s), 0) << game.output() << game.errorOutput();
}

} // namespace
