/*
 * Keeps players with their controllers, and binds buttons to them interactively. PlayerManager
 * owns the players added to it, and each Player owns its Controller, so destroying the manager
 * frees the whole chain. assignButton looks the player up, waits for an input, stores it in that
 * controller, then waits for its release.
 */
#include "Player.h"

#include "Misc.h"

Player::Player(std::string name) : _name(std::move(name)) {
    log(0, "+++ Player " + _name + " \n");
    _life = 100;
    _force = 32;
    _power = 8;
    _controller = new Controller();
}

Player::~Player() {
    log(0, "--- Player \n");
    delete _controller;
}

PlayerManager::PlayerManager() {
    log(0, "+++ PlayerManager  \n");
}

PlayerManager::~PlayerManager() {
    log(0, "--- PlayerManager \n");
    for (Player* player : _vecPlayer)
        delete player;
    _vecPlayer.clear();
}

// Takes ownership: the destructor deletes the pointer, so it must come from new and be added once.
void PlayerManager::add(Player* player) {
    _vecPlayer.push_back(player);
}

// A negative int passed by assignButton converts to a huge unsigned index and also yields null.
Player* PlayerManager::getPlayer(unsigned int index) {
    return index < _vecPlayer.size() ? _vecPlayer[index] : nullptr;
}

// Prompt frames are drawn at most at the display's 60 Hz: a scan finds nothing new faster.
static const double PROMPT_FRAME_SECONDS = 1.0 / 60;
// The release wait polls the input without drawing: resting between polls spares a core.
static const double RELEASE_POLL_SECONDS = 0.001;

void assignButton(PlayerManager& playerManager, int player, int id,
                  std::function<void(int, int)> run) {
    Player* owner = playerManager.getPlayer(player);
    if (!owner)
        return;
    std::cout << " > Assign " << getSNESButtonDico(id) << " Button < ";
    std::shared_ptr<Button> button;
    while (!(button = getButton(id))) {
        const double frameStart = al_get_time();
        run(player, id);
        // If run() took 5 ms, about 11.7 ms remain; a slower frame gets no rest.
        const double rest = PROMPT_FRAME_SECONDS - (al_get_time() - frameStart);
        if (rest > 0)
            al_rest(rest);
    }
    Controller* controller = owner->getController();
    controller->addButton(id, button);
    log(0, " * OK * \n");
    // Without this wait, a button still held could be taken at once by the next assignment.
    while (controller->getButton(id))
        al_rest(RELEASE_POLL_SECONDS);
}
