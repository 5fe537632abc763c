#include "Wine.h"

#include "XServer.h"

#include <filesystem>

using namespace std::chrono_literals;

namespace zarvo::test {

namespace {

const std::filesystem::path prefix = ZARVO_WINE_PREFIX;
// Written once the prefix is whole: a run interrupted while making it leaves none.
const std::filesystem::path prefixMade = prefix / "zarvo-prefix-made";

} // namespace

Wine::Wine() {
    writeFile(_home.path() / ".asoundrc", "pcm.!default { type null }\n");
    if (std::filesystem::exists(prefixMade))
        return;
    const auto server = XServer::startXvfb();
    const Environment environment = combined(this->environment(), server->environment());
    // Wine's first start in a new prefix now and then fails to load its own kernel32.dll while
    // the machine is busy; a second start in a fresh prefix has always succeeded.
    std::string errors;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::filesystem::remove_all(prefix);
        runCommand({"wineserver", "-k"}, environment, 30s);
        if (runCommand({"wineboot", "-i"}, environment, 300s, &errors) == 0 &&
            runCommand({"wineserver", "-w"}, environment, 60s, &errors) == 0) {
            writeFile(prefixMade, "");
            return;
        }
    }
    throw std::runtime_error("cannot make the Wine prefix " + prefix.string() + ":\n" + errors);
}

Wine::~Wine() {
    try {
        runCommand({"wineserver", "-k"}, environment(), 30s);
        runCommand({"wineserver", "-w"}, environment(), 30s);
    } catch (const std::exception&) {
        // A server that does not end in time is ended with the test run.
    }
}

Environment Wine::environment() const {
    return {
        {"WINEPREFIX", prefix.string()}, {"WINEDEBUG", "-all"}, {"HOME", _home.path().string()}};
}

Launch Wine::launch(const std::string& program) const {
    return {"wine", {program}, environment(), false};
}

std::string withUnixLineEnds(const std::string& text) {
    std::string unix;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            unix += text[i];
    return unix;
}

} // namespace zarvo::test
