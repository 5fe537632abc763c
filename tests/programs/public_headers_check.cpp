// Compiled, never run: a game that includes X11 first and names its own classes as the engine
// names some of its own still compiles beside every public header of the engine.
#include <X11/Xlib.h>

#include "Controller.h"
#include "Data.h"
#include "Input.h"
#include "Misc.h"
#include "Player.h"
#include "Rebind.h"
#include "Scale.h"
#include "Window.h"
#include "ZarvoEngine.h"
#include "ZarvoGame.h"

class Player {};
struct Button {};
struct Settings {};
class Data {};

// X11's Window beside the engine's.
int gameOwnNames(Window window, Player, Button, Settings, Data, zarvo::Window* engineWindow) {
    return static_cast<int>(window) + (engineWindow ? engineWindow->screenW() : 0);
}
