// Netplay in a browser: a page has no UDP, so a game's netplay calls fail and say so.
#include <zarvo/ZarvoGame.h>

namespace zarvo {

namespace {

const char* const NO_UDP = "netplay is a desktop feature: a browser has no UDP";

} // namespace

bool ZarvoGame::hostNetplay(int, const std::string&, const std::string&) {
    _sessionError = NO_UDP;
    return false;
}

bool ZarvoGame::joinNetplay(const std::string&, int, const std::string&, const std::string&) {
    _sessionError = NO_UDP;
    return false;
}

} // namespace zarvo
