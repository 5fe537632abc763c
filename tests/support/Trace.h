#ifndef ZARVO_TEST_TRACE_H
#define ZARVO_TEST_TRACE_H

#include <string>

namespace zarvo::test {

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

} // namespace zarvo::test

#endif
