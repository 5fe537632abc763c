// Players and the player manager: trace lines, ownership and lookup. A player's controller asks
// the library for its joysticks, which works before the library is started and finds none.
#include "stdout_capture.h"
#include <zarvo/Player.h>

#include <gtest/gtest.h>

using namespace zarvo;

using zarvo::test::StdoutCapture;

namespace {

// These tests read the engine's lines.
const testing::Environment* const ENGINE_LINES =
    testing::AddGlobalTestEnvironment(new zarvo::test::EngineLinesOn);

TEST(PlayerTest, ConstructionPrintsThePlayerLineThenItsControllerLine) {
    StdoutCapture capture;
    Player player("P1");
    // The whole text is compared, so the space before the first newline and the one after the last
    // count too.
    EXPECT_EQ(capture.take(), "+++ Player P1 \n+++ Controller \n ");
    EXPECT_NE(player.getController(), nullptr);
    EXPECT_EQ(player.getData(), &player);
}

TEST(PlayerTest, GetNameReturnsACopy) {
    StdoutCapture capture;
    Player player("Zarvo");
    std::string name = player.getName();
    name[0] = 'X';
    name += " changed";
    EXPECT_EQ(player.getName(), "Zarvo");
}

TEST(PlayerTest, DestructionPrintsThePlayerLineThenItsControllerLine) {
    StdoutCapture capture;
    // Creating and deleting in one statement leaves both pairs of lines in the capture, so the
    // single take below sees the construction lines followed by the destruction lines.
    delete new Player("P1");
    EXPECT_EQ(capture.take(), "+++ Player P1 \n+++ Controller \n --- Player \n--- Controller \n ");
}

TEST(PlayerManagerTest, TracesItsLifeAndDeletesItsPlayersInOrder) {
    StdoutCapture capture;
    {
        // The inner block ends the manager's life before the last take, while the capture is still
        // running.
        PlayerManager manager;
        EXPECT_EQ(capture.take(), "+++ PlayerManager  \n");
        // The test keeps no pointer and deletes nothing itself: the manager owns what it is given.
        manager.add(new Player("A"));
        manager.add(new Player("B"));
        // Discards the lines of the two constructions, so that the final comparison sees only what
        // destruction prints.
        capture.take();
    }
    EXPECT_EQ(capture.take(), "--- PlayerManager \n"
                              "--- Player \n--- Controller \n "
                              "--- Player \n--- Controller \n ");
}

struct LookupCase {
    unsigned int index;
    const char* name; // nullptr: no player there
};

TEST(PlayerManagerTest, LooksPlayersUpByTheirNumberWithinBounds) {
    StdoutCapture capture;
    PlayerManager manager;
    EXPECT_EQ(manager.getNum(), 0);
    EXPECT_EQ(manager.getPlayer(0), nullptr);

    manager.add(new Player("A"));
    manager.add(new Player("B"));
    EXPECT_EQ(manager.getNum(), 2);
    // With two players, 2 is the first index past the end, and -1 converts to the largest unsigned
    // value.
    const LookupCase cases[] = {
        {0, "A"},
        {1, "B"},
        {2, nullptr},
        {static_cast<unsigned int>(-1), nullptr},
    };
    for (const LookupCase& lookup : cases) {
        Player* player = manager.getPlayer(lookup.index);
        if (lookup.name) {
            // An assertion that ends the test here, because the next line dereferences the
            // pointer.
            ASSERT_NE(player, nullptr) << lookup.index;
            EXPECT_EQ(player->getName(), lookup.name);
        } else {
            EXPECT_EQ(player, nullptr) << lookup.index;
        }
    }
    EXPECT_NE(manager.getPlayer(0)->getController(), manager.getPlayer(1)->getController());
}

} // namespace
