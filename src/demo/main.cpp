#include "Game.h"
#include <zarvo/Misc.h>

int main() {
    // The demo's console shows the engine's lines, from the first object made on.
    setEngineLines(true);
    Game game;
    // A failed start or shutdown must not be reported as success.
    const int status = game.run();
    return log(status, "- Program terminated OK !\n");
}
