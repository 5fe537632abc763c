#ifndef ZARVO_TEST_TRACE_H
#define ZARVO_TEST_TRACE_H

#include <zarvo/Controller.h>

#include <map>
#include <string>

namespace zarvo::test {

// The final state pong prints after replaying its attract mode's recording (examples/pong/
// attract.zrec, made on Linux) to its end: the same on every platform.
inline const std::string pongAttractFinalState = "pong: score 0 8, ball at 80 68.5 moving -2 -0.5";
// And the platformer after replaying its recorded run (examples/platformer/data/demo.zrec, made
// on Linux with the keys of tests/example_test.cpp's recorded run).
inline const std::string platformerDemoFinalState =
    "platformer: at 415.75 224.75, 4 of 18 coins, 381 steps";

// What the demo prints before it reads its settings, and the line that says it has read them.
inline const std::string demoConstructionTrace = "+++ Controller \n "
                                                 "- ZarvoEgine Created !\n"
                                                 "+++ PlayerManager  \n";
inline const std::string demoLoadLine = "Json File Loaded : data/config.json\n";

// A controller's listing (Controller::showController): each pad button with the values `mapped`
// gives it (its key, joystick, stick, axis, direction and button, as printed), or else those of
// an empty mapping.
inline std::string controllerListing(const std::map<int, std::string>& mapped = {}) {
    std::string listing = "*** show Controller *** \n";
    for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id) {
        const auto values = mapped.find(id);
        listing += " id = " + std::to_string(id) + " ::  > " + std::string(SNESButtonDico[id]) +
                   " = " + (values == mapped.end() ? "0 0 0 0 0 -1" : values->second) + "\n";
    }
    return listing;
}

// What the demo prints from its start to its first frame, with `joysticks` joysticks plugged in.
inline std::string demoStartUpTrace(int joysticks) {
    std::string trace = demoConstructionTrace + demoLoadLine +
                        "- init Window OK !\n"
                        "+++ Player Zarvo \n+++ Controller \n "
                        "+++ Player Orkanvale \n+++ Controller \n "
                        "Num of Joystick : " +
                        std::to_string(joysticks) + "\n";
    // Player 0's default slots: the stick mapping is given after the listing.
    return trace + controllerListing() + "- init Game OK !\n- init ZarvoEngine OK !\n";
}

// What the demo prints when it ends normally: from the end of its loop to the engine's own
// controller, the last object destroyed.
inline const std::string demoShutdownTrace = "- loop ZarvoEngine OK !\n"
                                             "- done Window OK \n"
                                             "- done Game OK !\n"
                                             "- done ZarvoEngine OK !\n"
                                             "- run ZarvoEngine OK !\n"
                                             "- Program terminated OK !\n"
                                             "--- PlayerManager \n"
                                             "--- Player \n"
                                             "--- Controller \n "
                                             "--- Player \n"
                                             "--- Controller \n "
                                             "- ZarvoEgine Deleted !\n"
                                             "--- Controller \n ";

// After a failed start: the two error lines, then the end of main and the destructors of the
// objects built so far (no player exists yet).
inline const std::string demoFailedStartEnd = "- init Game error !\n"
                                              "- init ZarvoEngine error !\n"
                                              "- Program terminated OK !\n"
                                              "--- PlayerManager \n"
                                              "- ZarvoEgine Deleted !\n"
                                              "--- Controller \n ";

} // namespace zarvo::test

#endif
