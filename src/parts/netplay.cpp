// A game played by two peers, rollback netplay (docs/engine.md, "Two players online"). Each step,
// each peer sends its player's input and steps on at once with the other's predicted: the last
// one with nothing newly pressed. When the other's real input differs, the game goes back to the
// step it differs at and steps again up to where it was, at most MOST_STEPS_RUN_AGAIN steps
// deep. A step both peers' inputs are known for, and run with them, is final: it is recorded, and
// every CHECKSUM_STEPS steps its state's checksum is compared with the peer's.
#include "Netplay.h"
#include "FrameInput.h"
#include "NetplayLink.h"
#include "Parts.h"
#include "Random.h"
#include "Session.h"

#include <zarvo/Misc.h>
#include <zarvo/ZarvoGame.h>

#include <allegro5/allegro.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <random>

namespace zarvo {

namespace {

// A checksum every this many steps.
const long long CHECKSUM_STEPS = 10;
// The peer's first inputs may take this long: its window is still opening.
const double FIRST_WORD_SECONDS = 30;
// Inputs further ahead of this peer's steps are no honest peer's.
const long long MOST_STEPS_AHEAD = 64;
// The joiner's wait for the host.
const double JOIN_SECONDS = 10;
// The checksums kept to compare with the peer's.
const std::size_t CHECKSUMS_KEPT = 64;

// The seed of seedRandom's `index`-th call in `step` (-1: init), the same on both peers.
std::uint32_t sharedSeed(std::uint32_t seed, long long step, std::uint32_t index) {
    // SplitMix64's finaliser over the three.
    std::uint64_t mixed = seed ^ static_cast<std::uint64_t>(step) * 0x9e3779b97f4a7c15u ^
                          static_cast<std::uint64_t>(index) << 40;
    mixed = (mixed ^ mixed >> 30) * 0xbf58476d1ce4e5b9u;
    mixed = (mixed ^ mixed >> 27) * 0x94d049bb133111ebu;
    return static_cast<std::uint32_t>(mixed ^ mixed >> 31);
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

class NetplaySession final : public NetplayDriver {
public:
    NetplaySession(ZarvoGame& game, std::unique_ptr<NetplayLink> link, int localPlayer,
                   std::uint32_t seed)
        : _game(game), _link(std::move(link)), _local(localPlayer), _seed(seed) {}
    ~NetplaySession() override { filterSeeds({}); }

    // Whether a netplay game may start now; if not, sessionError says why.
    static bool mayStart(ZarvoGame& game, int port);
    // Why a host plays no game with a peer that says `hello`; nothing when it does.
    static std::optional<std::string> refusal(const HelloPacket& hello, const std::string& game,
                                              const std::string& version);
    static void start(ZarvoGame& game, std::unique_ptr<NetplayLink> link, int localPlayer,
                      std::uint32_t seed);

    void begin() override;
    bool ready() override;
    void runSteps(int ticks) override;
    bool end() override;

private:
    // A step run but not final yet: the state before it, the peer's input it was run with, and
    // the seeds its seedRandom calls were given.
    struct Unconfirmed {
        GameState before;
        PlayerInput remoteUsed;
        std::vector<std::uint32_t> seeds;
    };

    long long stepsRun() const { return _game._steps; }
    // Milliseconds on the steady clock, never 0 (an echo's "none").
    static std::uint32_t clock() {
        return static_cast<std::uint32_t>(std::llround(steadySeconds() * 1000)) | 1;
    }
    int roundTrip() const { return static_cast<int>(std::lround(_roundTrip.value_or(0))); }
    std::uint32_t seedGiven();
    // This peer's player's input now: from the replay standing in for it, or live.
    PlayerInput sample();
    const PlayerInput& localInput(long long step) const {
        return _localInputs[static_cast<std::size_t>(step - _localFirst)];
    }
    PlayerInput remoteInput(long long step) const;
    // Runs step `step` (the next one) with the players' inputs; `again` after a rollback.
    void runStep(long long step, bool again);
    FrameInput stepInput(long long step, const PlayerInput& remote) const;
    void receive();
    void take(const InputsPacket& packet);
    void rollBack();
    bool mayStepOn() const;
    void confirm();
    void compareChecksums(long long step, std::uint32_t theirs);
    void send();
    void checkPeer();
    void lose(const std::string& line);

    ZarvoGame& _game;
    std::unique_ptr<NetplayLink> _link;
    const int _local;
    const std::uint32_t _seed;
    std::vector<ControllerHandle> _pads;
    std::vector<int> _keys;
    double _silentSeconds = 3;

    // Steps before _confirmed are final; each one from it on that has run is in _unconfirmed.
    long long _confirmed = 0;
    std::deque<Unconfirmed> _unconfirmed;
    // This player's inputs from step _localFirst up to _localKnown.
    std::deque<PlayerInput> _localInputs;
    long long _localFirst = 0;
    long long _localKnown = 0;
    // The peer's inputs from step _confirmed up to _remoteKnown, and its last one.
    std::deque<PlayerInput> _remoteInputs;
    long long _remoteKnown = 0;
    PlayerInput _lastRemote;
    // What the peer said last: how many of this peer's steps it holds, the step it had reached.
    long long _peerHolds = 0;
    long long _peerReached = 0;
    bool _peerHeard = false;
    // The round trip: the peer's last time, when it came, and the round trip measured so far
    // (smoothed), in milliseconds.
    std::uint32_t _peerTime = 0;
    std::uint32_t _peerTimeHeardAt = 0;
    std::optional<double> _roundTrip;
    std::optional<long long> _firstWrong;
    std::optional<long long> _quitAt;
    // The peer is lost; the game plays on alone, or ends.
    bool _lost = false;
    bool _alone = false;
    // Seeds: the step under way (none in init) and the calls so far in it.
    std::optional<long long> _seedingStep;
    std::uint32_t _seedsInStep = 0;
    std::vector<std::uint32_t> _stepSeeds;
    // Checksums of the states before steps, this peer's and the peer's not compared yet.
    std::deque<std::pair<long long, std::uint32_t>> _checksums;
    std::map<long long, std::uint32_t> _theirChecksums;
    bool _desync = false;
    // Figures.
    long long _rollbacks = 0;
    long long _deepest = 0;
    long long _stepsWaited = 0;
};

bool NetplaySession::mayStart(ZarvoGame& game, int port) {
    if (game._started)
        game._sessionError = "the game has started";
    else if (game._syncTest)
        game._sessionError = "a sync test runs";
    else if (game._netplay)
        game._sessionError = "a netplay game is set up already";
    else if (port < 1 || port > 65535)
        game._sessionError = "a port is 1 to 65535, not " + std::to_string(port);
    else
        return true;
    return false;
}

std::optional<std::string> NetplaySession::refusal(const HelloPacket& hello,
                                                   const std::string& game,
                                                   const std::string& version) {
    if (hello.game != game)
        return "the host plays " + game + ", not " + hello.game;
    if (hello.version != version)
        return "the host plays " + game + " " + version + ", not " + hello.version;
    if (hello.stepsPerSecond != ZarvoGame::STEPS_PER_SECOND)
        return "the host steps " + std::to_string(ZarvoGame::STEPS_PER_SECOND) +
               " times a second, not " + std::to_string(hello.stepsPerSecond);
    return std::nullopt;
}

void NetplaySession::start(ZarvoGame& game, std::unique_ptr<NetplayLink> link, int localPlayer,
                           std::uint32_t seed) {
    game._netplay = std::make_unique<NetplaySession>(game, std::move(link), localPlayer, seed);
    game._localPlayer = localPlayer;
}

bool ZarvoGame::hostNetplay(int port, const std::string& game, const std::string& version) {
    if (!NetplaySession::mayStart(*this, port))
        return false;
    const std::uint32_t seed = std::random_device()();
    std::unique_ptr<NetplayLink> link = NetplayLink::host(
        port,
        [&](const HelloPacket& hello) { return NetplaySession::refusal(hello, game, version); },
        seed, _sessionError);
    if (!link)
        return false;
    NetplaySession::start(*this, std::move(link), 0, seed);
    return true;
}

bool ZarvoGame::joinNetplay(const std::string& address, int port, const std::string& game,
                            const std::string& version) {
    if (!NetplaySession::mayStart(*this, port))
        return false;
    std::uint32_t seed = 0;
    std::unique_ptr<NetplayLink> link = NetplayLink::join(
        address, port, {game, version, STEPS_PER_SECOND}, JOIN_SECONDS, seed, _sessionError);
    if (!link)
        return false;
    NetplaySession::start(*this, std::move(link), 1, seed);
    return true;
}

void NetplaySession::begin() {
    // Both peers draw from the same generator, seeded alike, whatever a replay standing in for
    // the local player was recorded with.
    drawFrom(RandomGenerator::Pcg32);
    filterSeeds([this](std::uint32_t) { return seedGiven(); });
}

std::uint32_t NetplaySession::seedGiven() {
    const std::uint32_t seed = sharedSeed(_seed, _seedingStep.value_or(-1), _seedsInStep++);
    if (_seedingStep)
        _stepSeeds.push_back(seed);
    else if (_game._session && !_game._session->replaying())
        _game._session->seed(seed);
    return seed;
}

bool NetplaySession::ready() {
    const std::optional<NetplaySetup>& setup = _game._netplaySetup;
    std::string problem;
    if (!setup)
        problem = "the game sets up no netplay (setUpNetplay)";
    else if (setup->pads.size() != 2 ||
             std::count(setup->pads.begin(), setup->pads.end(), nullptr) > 0)
        problem = "a netplay game has two players' controllers";
    else if (setup->keys.size() > PlayerInput::MOST_KEYS)
        problem = "a netplay game's steps read at most 16 keys";
    else if (setup->inputDelay < 0 || setup->inputDelay > NetplaySetup::MOST_INPUT_DELAY)
        problem = "an input delay is 0 to 4 steps, not " + std::to_string(setup->inputDelay);
    else if (!(setup->silentSeconds > 0))
        problem = "a peer is lost after a silence longer than 0 seconds";
    if (!problem.empty()) {
        logFailure(0, "netplay: " + problem + "\n");
        _link->farewell(std::nullopt);
        return false;
    }
    for (Controller* pad : setup->pads)
        _pads.push_back(pad->handle());
    _keys = setup->keys;
    _silentSeconds = setup->silentSeconds;
    // The steps before the delay read no input of this player's.
    _localInputs.resize(static_cast<std::size_t>(setup->inputDelay));
    _localKnown = setup->inputDelay;
    return true;
}

PlayerInput NetplaySession::sample() {
    _game.closeInputStep();
    const Input* source = _game._liveInput.get();
    // A replay stands in for this player until it ends; then the player plays live.
    if (Session* replay = _game._session.get(); replay && replay->replaying()) {
        bool rebinding = false;
        if (replay->beforeStep(rebinding)) {
            source = &replay->input();
        } else {
            _game._session.reset();
            _game.readStepsFrom(nullptr, std::nullopt);
            // The replay took the seeds back as it went.
            begin();
        }
    }
    PlayerInput input;
    if (Controller* pad = _pads[static_cast<std::size_t>(_local)].get())
        for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id) {
            const auto bit = static_cast<std::uint16_t>(1u << (id - FIRST_PAD_BUTTON));
            input.down |= source->down(*pad, id) ? bit : 0;
            input.pressed |= source->pressed(*pad, id) ? bit : 0;
            input.released |= source->released(*pad, id) ? bit : 0;
            input.strength[static_cast<std::size_t>(id - FIRST_PAD_BUTTON)] =
                static_cast<std::uint8_t>(
                    std::lround(std::clamp(source->strength(*pad, id), 0.0f, 1.0f) * 255));
        }
    for (std::size_t i = 0; i < _keys.size(); ++i) {
        const auto bit = static_cast<std::uint16_t>(1u << i);
        input.keysDown |= source->keyDown(_keys[i]) ? bit : 0;
        input.keysPressed |= source->keyPressed(_keys[i]) ? bit : 0;
        input.keysReleased |= source->keyReleased(_keys[i]) ? bit : 0;
    }
    return input;
}

PlayerInput NetplaySession::remoteInput(long long step) const {
    if (step < _remoteKnown)
        return _remoteInputs[static_cast<std::size_t>(step - _confirmed)];
    // A peer lost leaves its player idle; otherwise its next input is guessed.
    return _alone ? PlayerInput{} : _lastRemote.held();
}

FrameInput NetplaySession::stepInput(long long step, const PlayerInput& remote) const {
    const PlayerInput& local = localInput(step);
    const PlayerInput* players[2] = {&local, &remote};
    if (_local == 1)
        std::swap(players[0], players[1]);
    FrameInput input;
    input.holdPadStates(false);
    std::vector<Controller*> pads;
    for (const ControllerHandle& pad : _pads)
        pads.push_back(pad.get());
    if (std::count(pads.begin(), pads.end(), nullptr) == 0)
        input.numberPads(pads);
    for (int player = 0; player < 2; ++player) {
        const PlayerInput& given = *players[player];
        for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id) {
            const unsigned bit = 1u << (id - FIRST_PAD_BUTTON);
            input.setPadState(
                player, id,
                {(given.down & bit) != 0, (given.pressed & bit) != 0, (given.released & bit) != 0,
                 given.strength[static_cast<std::size_t>(id - FIRST_PAD_BUTTON)] / 255.0f});
        }
    }
    // A key is the game's whichever peer gives it.
    for (std::size_t i = 0; i < _keys.size(); ++i) {
        const unsigned bit = 1u << i;
        input.setKey(_keys[i], ((local.keysDown | remote.keysDown) & bit) != 0,
                     ((local.keysPressed | remote.keysPressed) & bit) != 0,
                     ((local.keysReleased | remote.keysReleased) & bit) != 0);
    }
    return input;
}

void NetplaySession::runStep(long long step, bool again) {
    Unconfirmed& kept = _unconfirmed[static_cast<std::size_t>(step - _confirmed)];
    kept.before = GameState();
    _game.saveAll(kept.before);
    kept.remoteUsed = remoteInput(step);
    _seedingStep = step;
    _seedsInStep = 0;
    _stepSeeds.clear();
    _game.stepWith(stepInput(step, kept.remoteUsed), again);
    kept.seeds = _stepSeeds;
    _seedingStep.reset();
    // The game ends after the first step that quits, once that step is final.
    if (_game._quit) {
        _game._quit = false;
        _quitAt = step;
    }
}

void NetplaySession::runSteps(int ticks) {
    for (int tick = 0; tick < ticks && !_game._quit; ++tick) {
        receive();
        checkPeer();
        if (_game._quit)
            break;
        rollBack();
        if (mayStepOn()) {
            _localInputs.push_back(sample());
            ++_localKnown;
            const long long step = stepsRun();
            _unconfirmed.emplace_back();
            runStep(step, false);
        } else {
            ++_stepsWaited;
        }
        tellSoundsOfStep(-1, false);
        confirm();
        send();
        if (_quitAt && *_quitAt < _confirmed)
            _game._quit = true;
    }
}

void NetplaySession::receive() {
    while (std::optional<InputsPacket> packet = _link->receive())
        take(*packet);
}

void NetplaySession::take(const InputsPacket& packet) {
    // The peer cannot hold more of this peer's inputs than were sent.
    if (packet.received > _localKnown)
        return;
    _peerHeard = true;
    _peerHolds = std::max<long long>(_peerHolds, packet.received);
    _peerReached = std::max<long long>(_peerReached, packet.reached);
    _peerTime = packet.time;
    _peerTimeHeardAt = clock();
    // A round trip longer than the silence that loses a peer is no echo of this peer's.
    if (const std::uint32_t trip = clock() - packet.echo;
        packet.echo && trip < _silentSeconds * 1000)
        _roundTrip = _roundTrip ? (*_roundTrip * 7 + trip) / 8 : trip;
    for (std::size_t i = 0; i < packet.inputs.size(); ++i) {
        const long long step = static_cast<long long>(packet.first) + static_cast<long long>(i);
        // Inputs held already, or after a gap, or too far ahead, are dropped.
        if (step < _remoteKnown)
            continue;
        if (step > _remoteKnown || step >= stepsRun() + MOST_STEPS_AHEAD || _alone)
            break;
        const PlayerInput& input = packet.inputs[i];
        _remoteInputs.push_back(input);
        _lastRemote = input;
        ++_remoteKnown;
        if (step < stepsRun() &&
            _unconfirmed[static_cast<std::size_t>(step - _confirmed)].remoteUsed != input &&
            !_firstWrong)
            _firstWrong = step;
    }
    if (packet.checksum)
        compareChecksums(packet.checksum->first, packet.checksum->second);
}

void NetplaySession::rollBack() {
    if (!_firstWrong)
        return;
    const long long from = *_firstWrong;
    const long long to = stepsRun();
    _firstWrong.reset();
    _game.loadAll(_unconfirmed[static_cast<std::size_t>(from - _confirmed)].before);
    if (_quitAt && *_quitAt >= from)
        _quitAt.reset();
    for (long long step = from; step < to && !_quitAt; ++step)
        runStep(step, true);
    // Steps after a quit are no more: the game ends there.
    _unconfirmed.resize(static_cast<std::size_t>(stepsRun() - _confirmed));
    ++_rollbacks;
    _deepest = std::max(_deepest, to - from);
}

bool NetplaySession::mayStepOn() const {
    if (_quitAt)
        return false;
    if (_alone)
        return true;
    // No deeper a rollback than the sound and the steps can be kept for.
    if (stepsRun() + 1 - _remoteKnown > MOST_STEPS_RUN_AGAIN)
        return false;
    // The peer ahead waits: its steps, less where the other's would be now (its last word has
    // travelled half a round trip), less one for the time a step takes.
    if (!_peerHeard)
        return true;
    const double travelled = roundTrip() / 2000.0 * ZarvoGame::STEPS_PER_SECOND;
    return stepsRun() - (static_cast<double>(_peerReached) + travelled) < 2;
}

void NetplaySession::confirm() {
    const long long known = _alone ? stepsRun() : std::min(_remoteKnown, stepsRun());
    while (_confirmed < known) {
        const Unconfirmed& step = _unconfirmed.front();
        if (Session* recording = _game._session.get(); recording && !recording->replaying()) {
            bool rebinding = false;
            recording->beforeStep(rebinding);
            for (std::uint32_t seed : step.seeds)
                recording->seed(seed);
            recording->afterStep(stepInput(_confirmed, remoteInput(_confirmed)), false);
        }
        if (_confirmed % CHECKSUM_STEPS == 0) {
            _checksums.emplace_back(_confirmed, step.before.checksum());
            if (_checksums.size() > CHECKSUMS_KEPT)
                _checksums.pop_front();
            if (auto theirs = _theirChecksums.find(_confirmed); theirs != _theirChecksums.end())
                compareChecksums(_confirmed, theirs->second);
        }
        _unconfirmed.pop_front();
        if (!_remoteInputs.empty())
            _remoteInputs.pop_front();
        ++_confirmed;
    }
    // This player's inputs are kept until the peer holds them and their steps are final.
    while (_localFirst < std::min(_peerHolds, _confirmed)) {
        _localInputs.pop_front();
        ++_localFirst;
    }
}

void NetplaySession::compareChecksums(long long step, std::uint32_t theirs) {
    const auto ours = std::find_if(_checksums.begin(), _checksums.end(),
                                   [&](const auto& kept) { return kept.first == step; });
    if (ours == _checksums.end()) {
        // Not this far yet: kept until this peer is, a few at most.
        if (step > _confirmed && _theirChecksums.size() < CHECKSUMS_KEPT)
            _theirChecksums.emplace(step, theirs);
        return;
    }
    _theirChecksums.erase(step);
    if (ours->second == theirs || _desync)
        return;
    _desync = true;
    log(0, "netplay: desync at step " + std::to_string(step) + " (checksum " + hex(ours->second) +
               " here, " + hex(theirs) + " on the peer)\n");
}

void NetplaySession::send() {
    InputsPacket packet;
    packet.received = static_cast<std::uint32_t>(_remoteKnown);
    packet.reached = static_cast<std::uint32_t>(stepsRun());
    packet.time = clock();
    if (_peerTime)
        packet.echo = _peerTime + (clock() - _peerTimeHeardAt);
    if (!_checksums.empty())
        packet.checksum = {static_cast<std::uint32_t>(_checksums.back().first),
                           _checksums.back().second};
    const long long first = std::max(_peerHolds, _localFirst);
    packet.first = static_cast<std::uint32_t>(first);
    for (long long step = first; step < _localKnown && packet.inputs.size() < MOST_INPUTS_A_PACKET;
         ++step)
        packet.inputs.push_back(localInput(step));
    _link->send(packet);
}

void NetplaySession::checkPeer() {
    if (_lost)
        return;
    if (_link->peer() == NetplayLink::Peer::LEFT) {
        lose("netplay: the peer has left\n");
        return;
    }
    // A peer that ended is waited for no longer than one that went silent.
    const double limit = _peerHeard ? _silentSeconds : std::max(_silentSeconds, FIRST_WORD_SECONDS);
    if (steadySeconds() - _link->lastHeard() > limit)
        lose("netplay: the peer has been silent for " + seconds(limit) + " seconds\n");
}

void NetplaySession::lose(const std::string& line) {
    _lost = true;
    log(0, line);
    if (!_game.peerLost()) {
        _game._quit = true;
        return;
    }
    // Alone: the peer's player is idle from its last input on.
    _alone = true;
    for (long long step = _remoteKnown; step < stepsRun() && !_firstWrong; ++step)
        if (_unconfirmed[static_cast<std::size_t>(step - _confirmed)].remoteUsed != PlayerInput{})
            _firstWrong = step;
}

bool NetplaySession::end() {
    // The peer is waited for until it holds this player's inputs up to the last step, so that it
    // ends there too.
    if (_quitAt && !_lost) {
        const double until = steadySeconds() + _silentSeconds;
        while (_peerHolds <= *_quitAt && _link->peer() == NetplayLink::Peer::PLAYING &&
               steadySeconds() < until) {
            receive();
            send();
            al_rest(0.005);
        }
    }
    _link->farewell(_quitAt && !_lost ? std::optional<std::uint32_t>(*_quitAt) : std::nullopt);
    log(0, "netplay: " + std::to_string(stepsRun()) + " steps, " + std::to_string(_rollbacks) +
               " rollbacks, the deepest " + std::to_string(_deepest) + " steps, " +
               std::to_string(_stepsWaited) + " steps waited, round trip " +
               std::to_string(roundTrip()) + " ms\n");
    return !_desync;
}

} // namespace zarvo
