#include "Session.h"

#include "FileContent.h"

#include <zarvo/Misc.h>

#include <algorithm>

#include <limits>

namespace zarvo {

namespace {

std::uint8_t stateOf(bool down, bool pressed, bool released) {
    return (down ? StepChanges::DOWN : 0) | (pressed ? StepChanges::PRESSED : 0) |
           (released ? StepChanges::RELEASED : 0);
}

bool operator!=(const FrameInput::PadButtonState& a, const FrameInput::PadButtonState& b) {
    return a.down != b.down || a.pressed != b.pressed || a.released != b.released ||
           a.strength != b.strength;
}

// The session the seeds of seedRandom pass through, and whose generator random draws from: the
// last one made that still lives.
Session* seedsTaker = nullptr;

// random's generator, as a recording's header names it ("random").
const char* const PCG32_NAME = "pcg32";

// The generator the steps of the recording with `header` drew from: the one it names, or, for a
// recording made before headers named one, the C standard's example of rand. Nothing for a name
// this engine does not know.
std::optional<RandomGenerator> generatorOf(const nlohmann::json& header) {
    const auto named = header.find("random");
    if (named == header.end())
        return RandomGenerator::StandardExample;
    if (*named == PCG32_NAME)
        return RandomGenerator::Pcg32;
    return std::nullopt;
}

// The pad buttons of recordings made before their headers named them (versions 1 to 3), in the
// order of their numbers, from 1: the buttons of the engines that made them, kept so here
// whatever buttons are added since.
const std::vector<std::string> UNNAMED_PAD_BUTTONS = {
    "PAD_START", "PAD_SELECT", "PAD_UP", "PAD_DOWN", "PAD_LEFT", "PAD_RIGHT",
    "PAD_A",     "PAD_B",      "PAD_X",  "PAD_Y",    "PAD_L",    "PAD_R"};

// This engine's pad buttons, in the order of their numbers, from 1, as a header names them.
nlohmann::json padButtonNames() {
    nlohmann::json names = nlohmann::json::array();
    for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
        names.push_back(SNESButtonDico[id]);
    return names;
}

} // namespace

std::optional<std::vector<int>> recordedPadButtons(const nlohmann::json& header,
                                                   std::string& error) {
    const auto named = header.find("padButtons");
    const nlohmann::json names =
        named != header.end() ? *named : nlohmann::json(UNNAMED_PAD_BUTTONS);
    if (!names.is_array() || names.size() >= MAX_BUTTONS) {
        error = "its header is damaged";
        return std::nullopt;
    }
    std::vector<int> buttons(MAX_BUTTONS, PAD_UNDEFINED);
    for (std::size_t number = 1; number <= names.size(); ++number) {
        const nlohmann::json& name = names[number - 1];
        const int id = name.is_string() ? padButtonNamed(name.get<std::string>()) : PAD_UNDEFINED;
        if (id == PAD_UNDEFINED || std::count(buttons.begin(), buttons.end(), id) > 0) {
            error = "it names a pad button this engine does not have, or one twice: " +
                    oneLine(name.dump());
            return std::nullopt;
        }
        buttons[number] = id;
    }
    return buttons;
}

RecordingLimits recordingLimits() {
    // Pads are numbered as a game first reads them, as many as it has.
    return {ALLEGRO_KEY_MAX, Input::MOUSE_BUTTONS + 1, MAX_BUTTONS,
            std::numeric_limits<int>::max()};
}

Session::Session(std::string game, RandomGenerator generator) : _game(std::move(game)) {
    seedsTaker = this;
    filterSeeds([this](std::uint32_t given) { return seed(given); });
    drawFrom(generator);
}

Session::~Session() {
    // A replay started during another one is made before the other goes.
    if (seedsTaker != this)
        return;
    seedsTaker = nullptr;
    filterSeeds({});
    drawFrom(RandomGenerator::Pcg32);
}

std::unique_ptr<Session> Session::recording(const std::string& file, const std::string& game,
                                            std::string& error) {
    // Tried now, so that a file that cannot be written is said before the game starts; opened
    // once it has, so that nothing is written for a start that fails.
    if (!RecordingWriter::canWrite(file, error))
        return nullptr;
    std::unique_ptr<Session> session(new Session(game, RandomGenerator::Pcg32));
    session->_recordingFile = file;
    return session;
}

std::unique_ptr<Session> Session::replay(const std::string& file, const std::string& game,
                                         std::string& error) {
    const std::optional<std::string> bytes = fileContent(file, RecordingReader::SIZE_LIMIT, error);
    if (!bytes)
        return nullptr;
    std::optional<RecordingReader> reader =
        RecordingReader::read(*bytes, game, recordingLimits(), error);
    if (!reader)
        return nullptr;
    const std::optional<RandomGenerator> generator = generatorOf(reader->header());
    if (!generator) {
        error = "it was made with a random generator this engine does not know";
        return nullptr;
    }
    std::optional<std::vector<int>> padButtons = recordedPadButtons(reader->header(), error);
    if (!padButtons)
        return nullptr;
    std::unique_ptr<Session> session(new Session(game, *generator));
    session->_padButtons = std::move(*padButtons);
    session->_reader.emplace(std::move(*reader));
    session->_input.holdPadStates(false);
    // Step 0: what came before the first step, the seeds of the game's init.
    StepChanges start;
    session->_reader->next(start);
    session->apply(start);
    return session;
}

const nlohmann::json& Session::value(const std::string& name, const nlohmann::json& live,
                                     bool& recorded) {
    recorded = false;
    if (!replaying()) {
        _start[name] = live;
        return live;
    }
    // The reader has checked that the header holds an object "start".
    const nlohmann::json& start = _reader->header().at("start");
    const auto value = start.find(name);
    if (value == start.end())
        return live;
    recorded = true;
    return *value;
}

void Session::start(int stepsPerSecond) {
    // finish says when it could not be opened.
    std::string unwritable;
    std::optional<RecordingWriter> opened = RecordingWriter::open(_recordingFile, unwritable);
    if (!opened)
        return;
    _writer.emplace(std::move(*opened));
    _writer->begin({{"game", _game},
                    {"stepsPerSecond", stepsPerSecond},
                    {"start", _start},
                    {"random", PCG32_NAME},
                    {"padButtons", padButtonNames()}});
    _writer->step(_changes);
    _changes = StepChanges{};
}

std::uint32_t Session::seed(std::uint32_t given) {
    if (!replaying()) {
        _changes.seeds.push_back(given);
        return given;
    }
    if (_seeds.empty())
        return given;
    const std::uint32_t recorded = _seeds.front();
    _seeds.pop_front();
    return recorded;
}

void Session::apply(const StepChanges& changes) {
    for (const auto& key : changes.keys)
        _input.setKey(key.id, key.state & StepChanges::DOWN, key.state & StepChanges::PRESSED,
                      key.state & StepChanges::RELEASED);
    for (const auto& button : changes.mouseButtons)
        _input.setMouseButton(button.id, button.state & StepChanges::DOWN,
                              button.state & StepChanges::PRESSED,
                              button.state & StepChanges::RELEASED);
    if (changes.mouse)
        _input.setMouse(changes.mouse->first, changes.mouse->second);
    _input.setWheel(changes.wheel);
    // A number the header named no button for is of no button.
    for (const auto& pad : changes.pads)
        if (const int button = _padButtons[pad.button]; button != PAD_UNDEFINED)
            _input.setPadState(pad.pad, button,
                               {(pad.state & StepChanges::DOWN) != 0,
                                (pad.state & StepChanges::PRESSED) != 0,
                                (pad.state & StepChanges::RELEASED) != 0, pad.strength});
    if (changes.rebinding)
        _rebinding = *changes.rebinding;
    _seeds.insert(_seeds.end(), changes.seeds.begin(), changes.seeds.end());
}

bool Session::beforeStep(bool& rebinding) {
    if (!replaying()) {
        if (rebinding != _rebindingBefore)
            _changes.rebinding = rebinding;
        return true;
    }
    StepChanges changes;
    if (!_reader->next(changes))
        return false;
    _rebinding.reset();
    apply(changes);
    if (_rebinding)
        rebinding = *_rebinding;
    return true;
}

void Session::afterStep(const FrameInput& live, bool rebinding) {
    if (replaying() || !_writer)
        return;
    for (int key = 1; key < ALLEGRO_KEY_MAX; ++key) {
        const std::uint8_t now =
            stateOf(live.keyDown(key), live.keyPressed(key), live.keyReleased(key));
        if (now != stateOf(_input.keyDown(key), _input.keyPressed(key), _input.keyReleased(key))) {
            _changes.keys.push_back({key, now});
            _input.setKey(key, live.keyDown(key), live.keyPressed(key), live.keyReleased(key));
        }
    }
    for (int button = 1; button <= Input::MOUSE_BUTTONS; ++button) {
        const std::uint8_t now =
            stateOf(live.mouseDown(button), live.mousePressed(button), live.mouseReleased(button));
        if (now != stateOf(_input.mouseDown(button), _input.mousePressed(button),
                           _input.mouseReleased(button))) {
            _changes.mouseButtons.push_back({button, now});
            _input.setMouseButton(button, live.mouseDown(button), live.mousePressed(button),
                                  live.mouseReleased(button));
        }
    }
    if (live.mouseX() != _input.mouseX() || live.mouseY() != _input.mouseY()) {
        _changes.mouse = {live.mouseX(), live.mouseY()};
        _input.setMouse(live.mouseX(), live.mouseY());
    }
    _changes.wheel = live.wheel();
    for (const auto& [pad, state] : live.padStates())
        for (int button = FIRST_PAD_BUTTON; button < MAX_BUTTONS; ++button) {
            const FrameInput::PadButtonState& now = state[button];
            FrameInput::PadButtonState& before = _padsBefore[pad][button];
            if (now != before) {
                _changes.pads.push_back(
                    {pad, button, stateOf(now.down, now.pressed, now.released), now.strength});
                before = now;
            }
        }
    _rebindingBefore = rebinding;
    _writer->step(_changes);
    _changes = StepChanges{};
}

bool Session::finish() {
    return _recordingFile.empty() || (_writer && _writer->finish());
}

} // namespace zarvo
