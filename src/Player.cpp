/*
 * Players create and delete their own controller, and the manager deletes the players added to it
 * when it is destroyed, so a pointer may be added just once and must not be deleted elsewhere.
 */
#include <zarvo/Player.h>

#include "EngineLog.h"

namespace zarvo {

Player::Player(std::string name) : _name(std::move(name)) {
    engineLog(0, "+++ Player " + _name + " \n");
    _life = 100;
    _force = 32;
    _power = 8;
    _controller = new Controller();
}

Player::~Player() {
    engineLog(0, "--- Player \n");
    delete _controller;
}

PlayerManager::PlayerManager() {
    engineLog(0, "+++ PlayerManager  \n");
}

PlayerManager::~PlayerManager() {
    engineLog(0, "--- PlayerManager \n");
    for (Player* player : _vecPlayer)
        delete player;
    _vecPlayer.clear();
}

void PlayerManager::add(Player* player) {
    _vecPlayer.push_back(player);
}

// An index past the end gives null.
Player* PlayerManager::getPlayer(unsigned int index) {
    return index < _vecPlayer.size() ? _vecPlayer[index] : nullptr;
}

} // namespace zarvo
