#ifndef ZARVO_PLAYER_H
#define ZARVO_PLAYER_H

#include <zarvo/Controller.h>

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace zarvo {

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

    // Every player's bindings (Controller::bindings) in one object, by player name.
    nlohmann::json bindings();
    // Installs bindings made by bindings() over the current ones: the players it names get the
    // pad buttons it gives for them, everything else stays. Throws std::invalid_argument naming
    // what is wrong (an unknown player, or what Controller::setBindings rejects) and then changes
    // nothing.
    void setBindings(const nlohmann::json& bindings);
    // Saves bindings() to `filename` with Data::saveJsonFile (the whole file or nothing; its
    // line tells which).
    void saveBindings(const std::string& filename);
    // Installs the bindings saved in `filename`. Nothing is printed when the file does not exist;
    // a file that cannot be read (not a regular file, larger than 1 MiB) or holds bad bindings
    // (not JSON, nested deeper than 64 arrays and objects, not of the bindings' shape) gives one
    // line naming the file and what is wrong, and changes nothing.
    void loadBindings(const std::string& filename);

private:
    std::vector<Player*> _vecPlayer;
};

} // namespace zarvo

#endif
