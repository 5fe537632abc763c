#ifndef ZARVO_TEST_TRACE_H
#define ZARVO_TEST_TRACE_H

#include <string>

namespace zarvo::test {

// What the demo prints before it reads its settings, and the line that says it has read them.
inline const std::string demoConstructionTrace = "+++ Controller \n "
                                                 "- ZarvoEgine Created !\n"
                                                 "+++ PlayerManager  \n";
inline const std::string demoLoadLine = "Json File Loaded : data/config.json\n";

// What the demo prints from its start to its first frame, with `joysticks` joysticks plugged in.
inline std::string demoStartUpTrace(int joysticks) {
    const char* const buttons[] = {"PAD_START", "PAD_SELECT", "PAD_UP", "PAD_DOWN",
                                   "PAD_LEFT",  "PAD_RIGHT",  "PAD_A",  "PAD_B",
                                   "PAD_X",     "PAD_Y",      "PAD_L",  "PAD_R"};
    std::string trace = demoConstructionTrace + demoLoadLine +
                        "- init Window OK !\n"
                        "+++ Player Zarvo \n+++ Controller \n "
                        "+++ Player Orkanvale \n+++ Controller \n "
                        "Num of Joystick : " +
                        std::to_string(joysticks) + "\n*** show Controller *** \n";
    // Player 0's default slots: the stick mapping is given after the listing.
    for (int id = 1; id <= 12; ++id)
        trace += " id = " + std::to_string(id) + " ::  > " + buttons[id - 1] + " = 0 0 0 0 0 -1\n";
    return trace + "- init Game OK !\n- init ZarvoEngine OK !\n";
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
