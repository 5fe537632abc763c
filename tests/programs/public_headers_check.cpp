// Compiled, never run: a game that includes X11 first and names its own classes as the engine
// names some of its own still compiles beside every public header of the engine.
#include <X11/Xlib.h>

#include <zarvo/Animation.h>
#include <zarvo/Camera.h>
#include <zarvo/Collision.h>
#include <zarvo/Controller.h>
#include <zarvo/Data.h>
#include <zarvo/Input.h>
#include <zarvo/Misc.h>
#include <zarvo/Player.h>
#include <zarvo/Rebind.h>
#include <zarvo/Sound.h>
#include <zarvo/SpriteSheet.h>
#include <zarvo/Text.h>
#include <zarvo/TileMap.h>
#include <zarvo/Window.h>
#include <zarvo/ZarvoGame.h>

class Player {};
struct Button {};
struct Settings {};
class Data {};

// X11's Window beside the engine's.
int gameOwnNames(Window window, Player, Button, Settings, Data, zarvo::Window* engineWindow) {
    return static_cast<int>(window) + (engineWindow ? engineWindow->screenW() : 0);
}
