// Ordinary mistakes in a game's calls give an error or a defined result, never a crash: a window
// without pixels, a random count of 0, the listing of a pad that is not there, a controller
// copied.
#include "ZarvoEngine.h"
#include "stdout_capture.h"
#include <zarvo/Controller.h>
#include <zarvo/Data.h>
#include <zarvo/Misc.h>
#include <zarvo/ZarvoGame.h>

#include <gtest/gtest.h>

#include <climits>

using namespace zarvo;
using zarvo::test::StdoutCapture;

namespace {

// A game whose init opens a window of `width` by `height` pixels.
class SizedGame : public ZarvoGame {
public:
    SizedGame(int width, int height) : _settings{false, width, height, 2, 0} {}
    using ZarvoGame::window;

protected:
    int init() override { return startWindow("sized", _settings); }
    int done() override { return 0; }
    void step(double) override { quit(); }
    void draw() override {}

private:
    Settings _settings;
};

TEST(ArgumentsTest, AWindowWithoutPixelsIsRefusedWithItsReason) {
    const struct {
        int width;
        int height;
        std::string failure;
    } sizes[] = {{0, 90, "Unable to make a back buffer of 0x90 pixels"},
                 {160, 0, "Unable to make a back buffer of 160x0 pixels"},
                 {-4, -4, "Unable to make a back buffer of -4x-4 pixels"}};
    for (const auto& size : sizes) {
        SizedGame game(size.width, size.height);
        EXPECT_EQ(game.run(), 1);
        EXPECT_EQ(game.window().failure(), size.failure);
    }
}

// The demo's frame timer at 0 ticks a second would never tick (its loop hangs), and at less the
// library aborts: such a rate is refused, and no queue or timer is made.
TEST(ArgumentsTest, AFrameRateBelowOneIsRefused) {
    struct Loop : ZarvoEngine {
        int init() override { return 0; }
        int done() override { return 0; }
        void update() override {}
        void render() override {}
    } loop;
    for (int rate : {0, -60, INT_MIN}) {
        EXPECT_FALSE(loop.setFramerate(rate)) << rate;
        EXPECT_EQ(loop.eventQueue(), nullptr) << rate;
    }
}

TEST(ArgumentsTest, ARandomCountBelowOneGivesTheBeginning) {
    for (int count : {0, -1, -100, INT_MIN})
        EXPECT_EQ(random(5, count), 5) << count;
    EXPECT_EQ(random(5, 1), 5);
}

TEST(ArgumentsTest, TheListingOfAPadThatIsNotThereSaysSo) {
    ASSERT_TRUE(al_init() && al_install_joystick());
    const int absent = al_get_num_joysticks();
    StdoutCapture capture;
    showGamePadInfo(absent);
    showGamePadInfo(-1);
    const std::string dashes = "-------------------------------------\n";
    EXPECT_EQ(capture.take(), dashes + "- GamePad : " + std::to_string(absent) +
                                  " is not connected \n" + dashes + dashes +
                                  "- GamePad : -1 is not connected \n" + dashes);
}

TEST(ArgumentsTest, ACopiedControllerHasMappingsOfItsOwn) {
    StdoutCapture capture;
    Controller original;
    original.mapKey(PAD_UP, ALLEGRO_KEY_W);
    Controller copy = original;
    copy.mapKey(PAD_UP, ALLEGRO_KEY_I);
    copy.addKey(PAD_A, ALLEGRO_KEY_X);
    EXPECT_EQ(original.mapping(PAD_UP)->_idKey, ALLEGRO_KEY_W);
    EXPECT_EQ(original.mapping(PAD_A)->_idKey, NO_KEY);
    EXPECT_EQ(copy.mapping(PAD_UP)->_idKey, ALLEGRO_KEY_I);
    original = copy;
    copy.mapKey(PAD_UP, ALLEGRO_KEY_K);
    EXPECT_EQ(original.mapping(PAD_UP)->_idKey, ALLEGRO_KEY_I);
}

} // namespace
