// A game whose session is recorded, for the tests of what asking to record or replay keeps:
//   session_game FIRST SECOND
// asks to record into FIRST, then into SECOND, then to replay MISSING (no file), runs three steps,
// asking in the second to record into FIRST again, and ends. It prints one line per answer:
// "recordTo FIRST 1", "recordTo SECOND 1", "replayFrom 0: WHY", "recordTo while playing 0: WHY".
#include <zarvo/Data.h>
#include <zarvo/ZarvoGame.h>

#include <cstdio>
#include <string>

using namespace zarvo;

namespace {

class SessionGame : public ZarvoGame {
public:
    explicit SessionGame(std::string first) : _first(std::move(first)) {}

    void report(const std::string& asked, bool answer) {
        std::printf("%s %d%s%s\n", asked.c_str(), answer, answer ? "" : ": ",
                    answer ? "" : sessionError().c_str());
    }

private:
    int init() override {
        window().setAudio(false);
        return startWindow("session game", {false, 64, 36, 1, 0});
    }
    void step(double) override {
        if (steps() == 1)
            report("recordTo while playing", recordTo(_first, "session game"));
        if (steps() + 1 == 3)
            quit();
    }
    void draw() override {}
    int done() override { return 0; }

    std::string _first;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    SessionGame game(argv[1]);
    game.report("recordTo FIRST", game.recordTo(argv[1], "session game"));
    game.report("recordTo SECOND", game.recordTo(argv[2], "session game"));
    game.report("replayFrom", game.replayFrom("MISSING", "session game"));
    return game.run();
}
