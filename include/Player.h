#ifndef ZARVO_PLAYER_H
#define ZARVO_PLAYER_H

#include "Controller.h"

#include <functional>
#include <string>
#include <vector>

class Player {
public:
    explicit Player(std::string name);
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    Player* getData() { return this; }
    Controller* getController() { return _controller; }
    std::string getName() { return _name; }

private:
    std::string _name;
    int _life;
    int _force;
    int _power;
    Controller* _controller;
};

// The players in the order they joined; a player's number is its index. Owns the players.
class PlayerManager {
public:
    PlayerManager();
    ~PlayerManager();
    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;

    void add(Player* player);
    int getNum() { return static_cast<int>(_vecPlayer.size()); }
    Player* getPlayer(unsigned int index);

private:
    std::vector<Player*> _vecPlayer;
};

// Maps pad button `id` of player number `player` to the next input the user gives, calling
// `run(player, id)` to draw a prompt while it waits; returns once that input is released (or its
// pad unplugged).
void assignButton(PlayerManager& playerManager, int player, int id,
                  std::function<void(int, int)> run);

#endif
