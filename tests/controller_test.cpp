// The pad-button controller. Its listing and name table are checked in this process; everything
// that reads a device is checked in a probe program (tests/programs/controller_probe.cpp) that
// sees real XTest key events and the virtual gamepad through Allegro's own drivers.
#include "PolledInput.h"
#include "Program.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"
#include "stdout_capture.h"
#include <zarvo/Controller.h>
#include <zarvo/Rebind.h>

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

struct NameCase {
    unsigned int id;
    std::string name;
};

TEST(SNESButtonDicoTest, NamesTheTwelveButtonsAndNothingBeyond) {
    const NameCase cases[] = {
        {0, "PAD_UNDEFINED"},
        {1, "PAD_START"},
        {3, "PAD_UP"},
        {12, "PAD_R"},
        {13, "PAD_UNDEFINED"},
        {100, "PAD_UNDEFINED"},
        {static_cast<unsigned int>(-1), "PAD_UNDEFINED"},
    };
    for (const NameCase& named : cases)
        EXPECT_EQ(getSNESButtonDico(named.id), named.name) << named.id;
}

// A handle names its controller until that is destroyed, and no other: not a copy, not one
// assigned from it.
TEST(ControllerHandleTest, NamesItsControllerUntilItIsDestroyed) {
    StdoutCapture output;
    auto original = std::make_unique<Controller>();
    const ControllerHandle handle = original->handle();
    EXPECT_EQ(handle.get(), original.get());
    Controller copy(*original);
    Controller assigned;
    const ControllerHandle assignedHandle = assigned.handle();
    assigned = *original;
    original.reset();
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(copy.handle().get(), &copy);
    EXPECT_EQ(assignedHandle.get(), &assigned);
}

TEST(ShowControllerTest, ListsTheMappedSlotsInOrder) {
    // Also keeps the controller's own trace lines off the test's output.
    StdoutCapture output;
    Controller controller;
    controller.addButton(PAD_UP, ALLEGRO_KEY_Z, 0, 0, 1, -1.0f, -1);
    controller.addButton(PAD_A, 0, 1, 2, 0, 0.73f, 3);
    controller.addButton(PAD_B, std::make_shared<Button>(PAD_UNDEFINED, 0, 0, 0, 0, 0.0f, -1));
    controller.addButton(PAD_X, nullptr);
    // A shared record keeps its own id, whatever slot holds it.
    controller.addButton(PAD_Y, std::make_shared<Button>(PAD_L, 0, 0, 0, 0, 1.0f, -1));

    output.take();
    showController(controller);
    EXPECT_EQ(output.take(), "*** show Controller *** \n"
                             " id = 1 ::  > PAD_START = 0 0 0 0 0 -1\n"
                             " id = 2 ::  > PAD_SELECT = 0 0 0 0 0 -1\n"
                             " id = 3 ::  > PAD_UP = 26 0 0 1 -1 -1\n"
                             " id = 4 ::  > PAD_DOWN = 0 0 0 0 0 -1\n"
                             " id = 5 ::  > PAD_LEFT = 0 0 0 0 0 -1\n"
                             " id = 6 ::  > PAD_RIGHT = 0 0 0 0 0 -1\n"
                             " id = 7 ::  > PAD_A = 0 1 2 0 0.73 3\n"
                             " id = 11 ::  > PAD_L = 0 0 0 0 1 -1\n"
                             " id = 11 ::  > PAD_L = 0 0 0 0 0 -1\n"
                             " id = 12 ::  > PAD_R = 0 0 0 0 0 -1\n");
}

struct NamedMappingCase {
    std::string name;
    std::function<void(Controller&)> named;
    std::function<void(Controller&)> constructed; // the same with the seven-value addButton
};

void PrintTo(const NamedMappingCase& mapping, std::ostream* out) {
    *out << mapping.name;
}

const NamedMappingCase namedMappingCases[] = {
    {"Key", [](Controller& c) { c.mapKey(PAD_A, ALLEGRO_KEY_X); },
     [](Controller& c) { c.addButton(PAD_A, ALLEGRO_KEY_X, 0, 0, 0, 0.0f, -1); }},
    {"PadButton", [](Controller& c) { c.mapPadButton(PAD_B, 1, 3); },
     [](Controller& c) { c.addButton(PAD_B, 0, 1, 0, 0, 0.0f, 3); }},
    {"PadDirection", [](Controller& c) { c.mapPadDirection(PAD_UP, 2, 1, 1, -1.0f); },
     [](Controller& c) { c.addButton(PAD_UP, 0, 2, 1, 1, -1.0f, -1); }},
    {"Dpad", [](Controller& c) { c.mapDpad(1); },
     [](Controller& c) {
         c.addButton(PAD_UP, 0, 1, 2, 1, -1.0f, -1);
         c.addButton(PAD_DOWN, 0, 1, 2, 1, +1.0f, -1);
         c.addButton(PAD_LEFT, 0, 1, 2, 0, -1.0f, -1);
         c.addButton(PAD_RIGHT, 0, 1, 2, 0, +1.0f, -1);
     }},
    {"KeyAddedToADirection",
     [](Controller& c) {
         c.mapPadDirection(PAD_LEFT, 0, 2, 0, -1.0f);
         c.addKey(PAD_LEFT, ALLEGRO_KEY_LEFT);
     },
     [](Controller& c) { c.addButton(PAD_LEFT, ALLEGRO_KEY_LEFT, 0, 2, 0, -1.0f, -1); }},
    // A new record: the one the caller shares keeps its key.
    {"KeyAddedToASharedRecord",
     [](Controller& c) {
         auto shared = std::make_shared<Button>(PAD_X, 0, 0, 0, 0, 0.0f, 4);
         c.addButton(PAD_X, shared);
         c.addKey(PAD_X, ALLEGRO_KEY_C);
         c.addButton(PAD_Y, shared);
     },
     [](Controller& c) {
         c.addButton(PAD_X, ALLEGRO_KEY_C, 0, 0, 0, 0.0f, 4);
         c.addButton(PAD_Y, std::make_shared<Button>(PAD_X, 0, 0, 0, 0, 0.0f, 4));
     }},
    {"NamedNones",
     [](Controller& c) { c.addButton(PAD_R, NO_KEY, 0, 0, 0, NO_DIRECTION, NO_BUTTON); },
     [](Controller& c) { c.addButton(PAD_R, 0, 0, 0, 0, 0.0f, -1); }},
};

class NamedMappingTest : public ::testing::TestWithParam<NamedMappingCase> {};

// The listing shows every value a pressed decision reads: equal listings, equal behaviour.
TEST_P(NamedMappingTest, MapsAsTheSevenValueAddButtonDoes) {
    StdoutCapture output;
    Controller named;
    Controller constructed;
    GetParam().named(named);
    GetParam().constructed(constructed);

    output.take();
    showController(named);
    const std::string namedListing = output.take();
    showController(constructed);
    EXPECT_EQ(namedListing, output.take());
}

INSTANTIATE_TEST_SUITE_P(Controller, NamedMappingTest, ::testing::ValuesIn(namedMappingCases),
                         [](const auto& info) { return info.param.name; });

// ---- Several inputs to a pad button ----

struct InputsCase {
    std::string name;
    std::function<void(Controller&)> map;
    std::string bindings; // PAD_A's
};

void PrintTo(const InputsCase& inputs, std::ostream* out) {
    *out << inputs.name;
}

// No pad is connected here: the pad inputs name their pads by place.
const InputsCase inputsCases[] = {
    {"AddKeyAddsAKey",
     [](Controller& c) {
         c.mapKey(PAD_A, ALLEGRO_KEY_SPACE);
         c.addKey(PAD_A, ALLEGRO_KEY_Z);
     },
     R"([{"key": "SPACE"}, {"key": "Z"}])"},
    {"AKeyAddedTwiceIsOneKey",
     [](Controller& c) {
         c.mapKey(PAD_A, ALLEGRO_KEY_SPACE);
         c.addKey(PAD_A, ALLEGRO_KEY_SPACE);
     },
     R"({"key": "SPACE"})"},
    {"MapKeyReplacesTheKeysAndKeepsThePadInputs",
     [](Controller& c) {
         c.mapPadButton(PAD_A, 0, 0);
         c.addKey(PAD_A, ALLEGRO_KEY_X);
         c.addKey(PAD_A, ALLEGRO_KEY_Z);
         c.mapKey(PAD_A, ALLEGRO_KEY_C);
     },
     R"({"key": "C", "place": 0, "button": 0})"},
    {"MapPadButtonReplacesThePadInputsAndKeepsTheKeys",
     [](Controller& c) {
         c.mapKey(PAD_A, ALLEGRO_KEY_X);
         c.addKey(PAD_A, ALLEGRO_KEY_Z);
         c.mapPadButton(PAD_A, 0, 0);
         c.addPadDirection(PAD_A, 0, DPAD_STICK, VERTICAL_AXIS, -1.0f);
         c.mapPadButton(PAD_A, 1, 5);
     },
     R"([{"key": "X", "place": 1, "button": 5}, {"key": "Z"}])"},
    {"MapKeyOfNoKeyLeavesNone",
     [](Controller& c) {
         c.mapKey(PAD_A, ALLEGRO_KEY_X);
         c.addPadButton(PAD_A, 0, 2);
         c.mapKey(PAD_A, NO_KEY);
     },
     R"({"place": 0, "button": 2})"},
    {"AButtonAndADirectionOfOnePadShareARecord",
     [](Controller& c) {
         c.addPadButton(PAD_A, 0, 13);
         c.addPadDirection(PAD_A, 0, DPAD_STICK, HORIZONTAL_AXIS, -1.0f);
     },
     R"({"place": 0, "button": 13, "stick": 2, "axis": 0, "direction": -1})"},
    {"TwoButtonsOfOnePad",
     [](Controller& c) {
         c.addPadButton(PAD_A, 0, 0);
         c.addPadButton(PAD_A, 0, 3);
         c.addPadButton(PAD_A, 0, 0);
     },
     R"([{"place": 0, "button": 0}, {"place": 0, "button": 3}])"},
    {"ButtonsOfTwoPads",
     [](Controller& c) {
         c.mapPadButton(PAD_A, 0, 0);
         c.addPadButton(PAD_A, 1, 0);
     },
     R"([{"place": 0, "button": 0}, {"place": 1, "button": 0}])"},
};

class InputsTest : public ::testing::TestWithParam<InputsCase> {};

// What the calls leave, as the bindings write it and read it back.
TEST_P(InputsTest, TheNamedCallsAddOrReplaceOneKindOfInput) {
    Controller controller;
    GetParam().map(controller);
    const nlohmann::json bindings = controller.bindings();
    EXPECT_EQ(bindings.at("PAD_A"), nlohmann::json::parse(GetParam().bindings));
    Controller restored;
    restored.setBindings(bindings);
    EXPECT_EQ(restored.bindings(), bindings);
}

INSTANTIATE_TEST_SUITE_P(Controller, InputsTest, ::testing::ValuesIn(inputsCases),
                         [](const auto& info) { return info.param.name; });

// ---- What a rebind's input does to the mappings ----

ALLEGRO_EVENT keyEvent(unsigned int type, int keyCode) {
    ALLEGRO_EVENT event{};
    event.type = type;
    event.keyboard.keycode = keyCode;
    return event;
}

void tap(Rebind& rebind, int keyCode) {
    rebind.take(keyEvent(ALLEGRO_EVENT_KEY_DOWN, keyCode));
    rebind.take(keyEvent(ALLEGRO_EVENT_KEY_UP, keyCode));
}

struct RebindEditCase {
    std::string name;
    Rebind::Mode mode;
    Rebind::Clash choice;
    std::string jump; // PAD_A's bindings afterwards
    std::string fire; // PAD_B's
};

void PrintTo(const RebindEditCase& edit, std::ostream* out) {
    *out << edit.name;
}

// Jump on X, Z and pad button 0, fire on C and pad button 1; jump is given C, fire's key.
const RebindEditCase rebindEditCases[] = {
    {"Swap", Rebind::Mode::REPLACE, Rebind::Clash::SWAP, R"({"key": "C", "place": 0, "button": 0})",
     R"([{"key": "X", "place": 0, "button": 1}, {"key": "Z"}])"},
    {"TakeAway", Rebind::Mode::REPLACE, Rebind::Clash::TAKE_AWAY,
     R"({"key": "C", "place": 0, "button": 0})", R"({"place": 0, "button": 1})"},
    {"AddedSwapGivesNothingUp", Rebind::Mode::ADD, Rebind::Clash::SWAP,
     R"([{"key": "X", "place": 0, "button": 0}, {"key": "Z"}, {"key": "C"}])",
     R"({"place": 0, "button": 1})"},
    {"AddedTakeAway", Rebind::Mode::ADD, Rebind::Clash::TAKE_AWAY,
     R"([{"key": "X", "place": 0, "button": 0}, {"key": "Z"}, {"key": "C"}])",
     R"({"place": 0, "button": 1})"},
};

class RebindEditTest : public ::testing::TestWithParam<RebindEditCase> {
protected:
    RebindEditTest() {
        pad.mapPadButton(PAD_A, 0, 0);
        pad.addKey(PAD_A, ALLEGRO_KEY_X);
        pad.addKey(PAD_A, ALLEGRO_KEY_Z);
        pad.mapPadButton(PAD_B, 0, 1);
        pad.addKey(PAD_B, ALLEGRO_KEY_C);
    }

    // Rebinds jump, then PAD_Y, answering each clash with `choice`; the clashes asked about.
    std::vector<std::pair<int, int>> rebindJumpToC(Rebind::Mode mode, Rebind::Clash choice) {
        std::vector<std::pair<int, int>> asked;
        rebind.start(pad, {PAD_A, PAD_Y}, mode, [&](Controller& rebound, int button, int other) {
            EXPECT_EQ(&rebound, &pad);
            asked.emplace_back(button, other);
            return choice;
        });
        tap(rebind, ALLEGRO_KEY_C);
        return asked;
    }

    Controller pad;
    Rebind rebind;
};

TEST_P(RebindEditTest, AnInputAnotherButtonHasIsSettledAsTheGameChooses) {
    const nlohmann::json before = pad.bindings();
    const auto asked = rebindJumpToC(GetParam().mode, GetParam().choice);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{PAD_A, PAD_B}}));
    EXPECT_EQ(pad.bindings().at("PAD_A"), nlohmann::json::parse(GetParam().jump));
    EXPECT_EQ(pad.bindings().at("PAD_B"), nlohmann::json::parse(GetParam().fire));
    EXPECT_EQ(rebind.button(), PAD_Y);
    // Escape gives both back, the button that was not rebound too.
    rebind.take(keyEvent(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ESCAPE));
    EXPECT_FALSE(rebind.active());
    EXPECT_EQ(pad.bindings(), before);
}

INSTANTIATE_TEST_SUITE_P(Rebind, RebindEditTest, ::testing::ValuesIn(rebindEditCases),
                         [](const auto& info) { return info.param.name; });

// A refused input changes nothing, and the button waits for another.
TEST_F(RebindEditTest, ARefusedInputLeavesTheButtonWaiting) {
    const nlohmann::json before = pad.bindings();
    rebindJumpToC(Rebind::Mode::REPLACE, Rebind::Clash::REFUSE);
    EXPECT_EQ(pad.bindings(), before);
    EXPECT_EQ(rebind.button(), PAD_A);
    tap(rebind, ALLEGRO_KEY_V);
    EXPECT_EQ(pad.bindings().at("PAD_A"),
              nlohmann::json::parse(R"({"key": "V", "place": 0, "button": 0})"));
    EXPECT_EQ(pad.bindings().at("PAD_B"), before.at("PAD_B"));
    EXPECT_EQ(rebind.button(), PAD_Y);
}

// The virtual pad's stick range.
const int AXIS_MIN = -32768;
const int AXIS_MAX = 32767;

// Button BTN_SOUTH + b of the virtual pad is Allegro's joystick button b.
int padButton(int index) {
    return BTN_SOUTH + index;
}

// The last pad button is kept for the tests' own use: see ControllerProbe::settlePad.
struct SettleButton {
    int code;   // the pad's last button
    int number; // Allegro's number for it
};
const SettleButton standardSettleButton{BTN_THUMBR, 14};

// The probe on an X server of its own, with the virtual pad plugged in and its window focused,
// and the player's own pad mappings (userFile("gamecontrollerdb.txt")), if any.
class ControllerProbe {
public:
    explicit ControllerProbe(const PadDescription& description = PadDescription::standard(),
                             SettleButton settle = standardSettleButton,
                             const std::string& playersMappings = "")
        : pad({description}), _settle(settle) {
        const std::filesystem::path fifo = sandbox.directory() / "commands";
        if (mkfifo(fifo.c_str(), 0600) != 0 ||
            (_commands = open(fifo.c_str(), O_RDWR | O_CLOEXEC)) < 0)
            throw std::runtime_error("cannot make the probe's command FIFO");
        const std::filesystem::path userFolders = pad.home() / "config";
        if (!playersMappings.empty()) {
            std::filesystem::create_directories(userFolders / "controller_probe");
            writeFile(userFolders / "controller_probe" / "gamecontrollerdb.txt", playersMappings);
        }
        _probe =
            std::make_unique<Program>(sandbox,
                                      combined(combined(server->environment(), pad.environment()),
                                               {{"XDG_CONFIG_HOME", userFolders.string()}}),
                                      CONTROLLER_PROBE, std::vector{fifo.string()});
        if (!_probe->waitForOutput("joysticks 1\n", 20s))
            throw std::runtime_error("the probe did not start with the pad:\n" + _probe->output() +
                                     _probe->errorOutput());
        client.focus(client.waitForWindow(_probe->pid()));
    }
    ~ControllerProbe() { close(_commands); }

    // The probe's answer to one command, without its line break.
    std::string ask(const std::string& command) {
        const std::string line = command + "\n";
        if (write(_commands, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            throw std::runtime_error("cannot send " + command);
        const std::string done = "ok " + std::to_string(++_asked) + "\n";
        if (!waitUntil([&] { return _probe->output().find(done, _answered) != std::string::npos; },
                       5s))
            throw std::runtime_error("no answer to " + command + ":\n" + _probe->output());
        const std::string output = _probe->output();
        const std::size_t end = output.find(done, _answered);
        std::string answer = output.substr(_answered, end - _answered);
        _answered = end + done.size();
        if (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        return answer;
    }

    // Input reaches the probe some time after it is sent.
    bool answersSoon(const std::string& command, const std::string& expected) {
        return waitUntil([&] { return ask(command) == expected; }, 5s);
    }

    // The driver applies pad events in the order they were sent: once a press and release of
    // the settle button have arrived, so has everything sent before them.
    void settlePad() {
        for (const bool pressed : {true, false}) {
            pad.setButton(_settle.code, pressed);
            if (!answersSoon("button " + std::to_string(_settle.number), pressed ? "32767" : "0"))
                throw std::runtime_error("the pad events did not reach the probe");
        }
    }

    // Every axis back to its centre and every button up: the state of a pad that has been used.
    void restPad() {
        for (const PadAxis& axis : PadDescription::standard().axes)
            pad.setAxis(axis.code, 0);
        for (const int code : PadDescription::standard().buttons)
            pad.setButton(code, false);
        settlePad();
    }

    std::unique_ptr<XServer> server = XServer::startXvfb(640, 480);
    VirtualPad pad;
    Sandbox sandbox;
    XClient client{server->display()};

private:
    SettleButton _settle;
    int _commands = -1;
    std::unique_ptr<Program> _probe;
    int _asked = 0;
    std::size_t _answered = 0;
};

struct PadInput {
    int type; // EV_ABS or EV_KEY
    int code;
    int value;
};

PadInput axis(int code, int value) {
    return {EV_ABS, code, value};
}

PadInput button(int index) {
    return {EV_KEY, padButton(index), 1};
}

// The mapping of one pad button, in the order addButton takes it.
struct Mapping {
    int key = 0;
    int joystick = 0;
    int stick = 0;
    int axis = 0;
    float direction = 0.0f;
    int button = -1;
};

Mapping stick(int stick, int axis, float direction) {
    return {0, 0, stick, axis, direction, -1};
}

Mapping joystickButton(int index) {
    return {0, 0, 0, 0, 0.0f, index};
}

// One probe for a whole suite; each test starts with a fresh controller and a pad at rest.
class ControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { probe = std::make_unique<ControllerProbe>(); }
    static void TearDownTestSuite() { probe.reset(); }

    void SetUp() override {
        probe->restPad();
        probe->ask("fresh");
    }
    // A key left down would press the next test's key mappings.
    void TearDown() override {
        for (const auto& [key, allegroKey] : _heldKeys) {
            probe->client.keyUp(key);
            EXPECT_TRUE(probe->answersSoon("key " + std::to_string(allegroKey), "0"));
        }
    }

    void holdKey(KeySymbol key, int allegroKey) {
        probe->client.keyDown(key);
        _heldKeys.emplace_back(key, allegroKey);
        ASSERT_TRUE(probe->answersSoon("key " + std::to_string(allegroKey), "1"));
    }

    static void addButton(int id, const Mapping& mapping) {
        std::ostringstream command;
        command << "add " << id << " " << mapping.key << " " << mapping.joystick << " "
                << mapping.stick << " " << mapping.axis << " " << mapping.direction << " "
                << mapping.button;
        probe->ask(command.str());
    }
    static void setButton(int id, bool pressed) {
        probe->ask("latch " + std::to_string(id) + (pressed ? " 1" : " 0"));
    }
    static std::string get(int id) { return probe->ask("get " + std::to_string(id)); }
    static std::string source(int id) { return probe->ask("source " + std::to_string(id)); }
    static std::string scan(int id) { return probe->ask("scan " + std::to_string(id)); }

    static void send(const std::vector<PadInput>& inputs) {
        for (const PadInput& input : inputs)
            if (input.type == EV_ABS)
                probe->pad.setAxis(input.code, input.value);
            else
                probe->pad.setButton(input.code, input.value != 0);
        probe->settlePad();
    }

    static inline std::unique_ptr<ControllerProbe> probe;

private:
    std::vector<std::pair<KeySymbol, int>> _heldKeys;
};

TEST_F(ControllerTest, ALatchedPressIsReportedOnceByEitherQuery) {
    for (auto* query : {&ControllerTest::get, &ControllerTest::source}) {
        setButton(PAD_A, true);
        EXPECT_EQ(query(PAD_A), "1");
        EXPECT_EQ(query(PAD_A), "0");
    }
    setButton(PAD_A, true);
    setButton(PAD_A, false);
    EXPECT_EQ(get(PAD_A), "0");
}

// A slot number outside the table maps, latches and reads nothing, and leaves every slot as it
// was.
TEST_F(ControllerTest, SlotNumbersOutsideTheTableReadAsReleasedAndChangeNothing) {
    holdKey(XK_z, ALLEGRO_KEY_Z);
    for (int id : {-1, int{MAX_BUTTONS}, 1 << 24}) {
        SCOPED_TRACE(id);
        addButton(id, {ALLEGRO_KEY_Z, 0, 0, 0, 0.0f, -1});
        setButton(id, true);
        EXPECT_EQ(get(id), "0");
        EXPECT_EQ(source(id), "0");
    }
    for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
        EXPECT_EQ(get(id), "0") << getSNESButtonDico(id);
}

TEST_F(ControllerTest, AFreshControllerReadsNoDevice) {
    holdKey(XK_z, ALLEGRO_KEY_Z);
    send({button(0), button(3), axis(ABS_X, AXIS_MAX), axis(ABS_HAT0Y, -1)});
    for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
        EXPECT_EQ(get(id), "0") << getSNESButtonDico(id);
}

TEST_F(ControllerTest, AKeyMappingFollowsTheRealKey) {
    addButton(PAD_UP, {ALLEGRO_KEY_Z, 0, 0, 0, 0.0f, -1});
    holdKey(XK_z, ALLEGRO_KEY_Z);
    EXPECT_EQ(get(PAD_UP), "1");
    EXPECT_EQ(get(PAD_UP), "1") << "a held key is not a one-shot latch";
    probe->client.keyUp(XK_z);
    ASSERT_TRUE(probe->answersSoon("key " + std::to_string(ALLEGRO_KEY_Z), "0"));
    EXPECT_EQ(get(PAD_UP), "0");
}

// The right-hand modifier keys are keys of their own: a scan takes them as they are, and a mapping
// to the left-hand one does not answer them.
TEST_F(ControllerTest, RightModifierKeysAreNotTheLeftOnes) {
    const struct {
        KeySymbol right;
        int rightKey;
        int leftKey;
    } modifiers[] = {{XK_Shift_R, ALLEGRO_KEY_RSHIFT, ALLEGRO_KEY_LSHIFT},
                     {XK_Control_R, ALLEGRO_KEY_RCTRL, ALLEGRO_KEY_LCTRL}};
    for (const auto& modifier : modifiers) {
        addButton(PAD_L, {modifier.leftKey, 0, 0, 0, 0.0f, -1});
        probe->client.keyDown(modifier.right);
        ASSERT_TRUE(probe->answersSoon("key " + std::to_string(modifier.rightKey), "1"));
        EXPECT_EQ(probe->ask("key " + std::to_string(modifier.leftKey)), "0");
        EXPECT_EQ(get(PAD_L), "0");
        EXPECT_EQ(scan(PAD_UP),
                  std::to_string(PAD_UP) + " " + std::to_string(modifier.rightKey) + " 0 0 0 0 -1");
        probe->client.keyUp(modifier.right);
        ASSERT_TRUE(probe->answersSoon("key " + std::to_string(modifier.rightKey), "0"));
    }
}

// A centred stick that has moved reads a tiny positive value, not 0.0; it must still count as
// released everywhere a stick is read, the free scan included.
TEST_F(ControllerTest, AStickBackAtItsCentreReadsAsReleased) {
    addButton(PAD_RIGHT, stick(0, 0, 1.0f));
    send({axis(ABS_X, AXIS_MAX)});
    ASSERT_EQ(get(PAD_RIGHT), "1");
    send({axis(ABS_X, 0)});

    const double reading = std::stod(probe->ask("axis 0 0"));
    EXPECT_GT(reading, 0.0) << "the pad no longer shows the library's off-centre rest value";
    EXPECT_EQ(get(PAD_RIGHT), "0");
    EXPECT_EQ(source(PAD_RIGHT), "0");
    EXPECT_EQ(scan(PAD_RIGHT), "none");
}

struct PressCase {
    std::string name;
    Mapping mapping;
    std::vector<PadInput> inputs;
    bool zHeld;
    int pressed; // Controller::getButton(id)
    int source;  // Controller::getButton(id, keys, joystick)
};

void PrintTo(const PressCase& press, std::ostream* out) {
    *out << press.name;
}

const PressCase pressCases[] = {
    {"StickFullyLeft", stick(0, 0, -1.0f), {axis(ABS_X, AXIS_MIN)}, false, 1, 4},
    // -0.01: no dead zone beyond the centre itself.
    {"StickSlightlyLeft", stick(0, 0, -1.0f), {axis(ABS_X, -328)}, false, 1, 4},
    {"StickRight", stick(0, 0, 1.0f), {axis(ABS_X, AXIS_MAX)}, false, 1, 3},
    {"StickLeftWantedRightGiven", stick(0, 0, -1.0f), {axis(ABS_X, 16384)}, false, 0, 0},
    {"StickRightWantedLeftGiven", stick(0, 0, 1.0f), {axis(ABS_X, -16384)}, false, 0, 0},
    // An assigned mapping stores the reading it was made from; only its sign counts.
    {"AssignedReadingCountsAsItsSign", stick(0, 0, 0.73f), {axis(ABS_X, AXIS_MAX)}, false, 1, 3},
    {"StickSwitchedOffLeft", stick(0, 0, 0.0f), {axis(ABS_X, AXIS_MIN)}, false, 0, 0},
    {"StickSwitchedOffRight", stick(0, 0, 0.0f), {axis(ABS_X, AXIS_MAX)}, false, 0, 0},
    {"SecondStickDown", stick(1, 1, 1.0f), {axis(ABS_RY, AXIS_MAX)}, false, 1, 3},
    {"OtherAxesIgnored",
     stick(1, 1, 1.0f),
     {axis(ABS_Y, AXIS_MAX), axis(ABS_RX, AXIS_MAX)},
     false,
     0,
     0},
    {"HatUp", stick(2, 1, -1.0f), {axis(ABS_HAT0Y, -1)}, false, 1, 4},
    // A hat reads exactly 0.0 at rest.
    {"HatBackAtRest", stick(2, 1, 1.0f), {axis(ABS_HAT0Y, 1), axis(ABS_HAT0Y, 0)}, false, 0, 0},
    {"JoystickButton", joystickButton(3), {button(3)}, false, 1, 2},
    {"OtherJoystickButton", joystickButton(3), {button(2)}, false, 0, 0},
    {"NoJoystickButton", joystickButton(-1), {button(0)}, false, 0, 0},
    {"ButtonBeforeStick", {0, 0, 0, 0, -1.0f, 3}, {button(3), axis(ABS_X, AXIS_MIN)}, false, 1, 2},
    {"Key", {ALLEGRO_KEY_Z, 0, 0, 0, 0.0f, -1}, {}, true, 1, 1},
    {"KeyBeforeJoystick", {ALLEGRO_KEY_Z, 0, 0, 0, -1.0f, 3}, {button(3)}, true, 1, 1},
    // Only joystick 0 is plugged in. The source-reporting query reads the snapshot its caller
    // hands it, whatever joystick the mapping names.
    {"UnpluggedJoystick", {0, 1, 0, 0, -1.0f, 3}, {button(3)}, false, 0, 2},
    // Inputs the pad does not have read as released; so do numbers beyond the library's arrays
    // (32 buttons, 16 sticks, 3 axes a stick), which the sanitizer build would catch being read.
    {"ButtonBeyondThePad", joystickButton(20), {button(0)}, false, 0, 0},
    {"ButtonBeyondTheLibrary", joystickButton(40), {button(0)}, false, 0, 0},
    {"ButtonFarBeyond", joystickButton(1 << 24), {button(0)}, false, 0, 0},
    {"ButtonBelowNone", joystickButton(-7), {button(0)}, false, 0, 0},
    {"StickBeyondThePad", stick(3, 0, 1.0f), {axis(ABS_X, AXIS_MAX)}, false, 0, 0},
    {"StickBeyondTheLibrary", stick(16, 0, 1.0f), {axis(ABS_X, AXIS_MAX)}, false, 0, 0},
    {"StickFarBeyond", stick(1 << 24, 0, 1.0f), {axis(ABS_X, AXIS_MAX)}, false, 0, 0},
    {"NegativeStick", stick(-1, 0, 1.0f), {axis(ABS_X, AXIS_MAX)}, false, 0, 0},
    {"AxisBeyondTheStick", stick(0, 2, 1.0f), {axis(ABS_X, AXIS_MAX)}, false, 0, 0},
    {"AxisBeyondTheLibrary", stick(0, 3, 1.0f), {axis(ABS_X, AXIS_MAX)}, false, 0, 0},
    {"NegativeAxis", stick(1, -1, 1.0f), {axis(ABS_X, AXIS_MAX)}, false, 0, 0},
};

class PressTest : public ControllerTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, ReportsWhetherAndWhatPressesTheButton) {
    const PressCase& press = GetParam();
    addButton(PAD_A, press.mapping);
    send(press.inputs);
    if (press.zHeld)
        holdKey(XK_z, ALLEGRO_KEY_Z);

    EXPECT_EQ(get(PAD_A), std::to_string(press.pressed));
    EXPECT_EQ(source(PAD_A), std::to_string(press.source));
}

INSTANTIATE_TEST_SUITE_P(Controller, PressTest, ::testing::ValuesIn(pressCases),
                         [](const ::testing::TestParamInfo<PressCase>& info) {
                             return info.param.name;
                         });

// What the free scan makes of the first active joystick input: stick, axis and the reading that
// becomes the direction.
struct ScannedStick {
    int stick;
    int axis;
    double direction;
};

struct ScanCase {
    std::string name;
    std::vector<PadInput> inputs;
    std::optional<ScannedStick> expected;
};

void PrintTo(const ScanCase& scan, std::ostream* out) {
    *out << scan.name;
}

const ScanCase scanCases[] = {
    {"SticksBackAtCentre",
     {axis(ABS_X, AXIS_MIN), axis(ABS_Y, AXIS_MAX), axis(ABS_RX, AXIS_MAX), axis(ABS_RY, AXIS_MIN),
      axis(ABS_X, 0), axis(ABS_Y, 0), axis(ABS_RX, 0), axis(ABS_RY, 0)},
     std::nullopt},
    {"HatBackAtRest", {axis(ABS_HAT0X, 1), axis(ABS_HAT0X, 0)}, std::nullopt},
    {"StickSlightlyLeft", {axis(ABS_X, -328)}, ScannedStick{0, 0, -0.01}},
    {"HatUp", {axis(ABS_HAT0Y, -1)}, ScannedStick{2, 1, -1.0}},
};

class ScanTest : public ControllerTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTest, CapturesAMovedStickOnly) {
    const ScanCase& scanCase = GetParam();
    send(scanCase.inputs);

    std::istringstream record(scan(PAD_LEFT));
    if (!scanCase.expected) {
        EXPECT_EQ(record.str(), "none");
        return;
    }
    int id, key, joystick, stick, axis, button;
    double direction;
    ASSERT_TRUE(record >> id >> key >> joystick >> stick >> axis >> direction >> button)
        << record.str();
    EXPECT_EQ(id, PAD_LEFT);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(joystick, 0);
    EXPECT_EQ(stick, scanCase.expected->stick);
    EXPECT_EQ(axis, scanCase.expected->axis);
    EXPECT_NEAR(direction, scanCase.expected->direction, 0.0001);
    EXPECT_EQ(button, -1);
}

INSTANTIATE_TEST_SUITE_P(Controller, ScanTest, ::testing::ValuesIn(scanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             return info.param.name;
                         });

// The standard layout by position, on pads of different code sets and ids: which pad button each
// face button, shoulder, select, start and d-pad direction presses. A pad SDL's database knows is
// laid out by it (in SDL's numbering of the device's codes), others by the kernel's codes.
struct LayoutCase {
    std::string name;
    PadDescription pad;
    SettleButton settle;
    bool laidOut;
    std::vector<std::pair<PadInput, int>> presses; // an input and the pad button it presses, or 0
    std::string gamesMapping = {};                 // a line the game adds (addPadMappings)
    std::string playersMappings = {};              // the player's file
};

void PrintTo(const LayoutCase& layout, std::ostream* out) {
    *out << layout.name;
}

PadDescription padWith(const std::string& name, std::vector<int> buttons, bool hat) {
    PadDescription pad{name, {{ABS_X, AXIS_MIN, AXIS_MAX}, {ABS_Y, AXIS_MIN, AXIS_MAX}}, buttons};
    if (hat)
        pad.axes.insert(pad.axes.end(), {{ABS_HAT0X, -1, 1}, {ABS_HAT0Y, -1, 1}});
    return pad;
}

PadInput code(int code) {
    return {EV_KEY, code, 1};
}

const std::vector<int> withoutCAndZ = {BTN_SOUTH, BTN_EAST,   BTN_NORTH,  BTN_WEST,
                                       BTN_TL,    BTN_TR,     BTN_SELECT, BTN_START,
                                       BTN_MODE,  BTN_THUMBL, BTN_THUMBR};
const std::vector<std::pair<PadInput, int>> faceButtons = {
    {code(BTN_SOUTH), PAD_B},       {code(BTN_EAST), PAD_A},      {code(BTN_WEST), PAD_Y},
    {code(BTN_NORTH), PAD_X},       {code(BTN_TL), PAD_L},        {code(BTN_TR), PAD_R},
    {code(BTN_SELECT), PAD_SELECT}, {code(BTN_START), PAD_START}, {code(BTN_MODE), 0}};
const std::vector<std::pair<PadInput, int>> hatDirections = {{axis(ABS_HAT0Y, -1), PAD_UP},
                                                             {axis(ABS_HAT0Y, 1), PAD_DOWN},
                                                             {axis(ABS_HAT0X, -1), PAD_LEFT},
                                                             {axis(ABS_HAT0X, 1), PAD_RIGHT}};

std::vector<std::pair<PadInput, int>> operator+(std::vector<std::pair<PadInput, int>> a,
                                                const std::vector<std::pair<PadInput, int>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// xpad's Xbox 360 pad over USB: BTN_X (0x133, also named BTN_NORTH) is its left face button,
// BTN_Y (0x134, BTN_WEST) its top one. The triggers are ABS_Z and ABS_RZ, so the hat is stick 3.
PadDescription xbox360(PadIds ids = {BUS_USB, 0x045e, 0x028e, 0x0114}) {
    return {"Microsoft X-Box 360 pad",
            {{ABS_X, AXIS_MIN, AXIS_MAX},
             {ABS_Y, AXIS_MIN, AXIS_MAX},
             {ABS_Z, 0, 255},
             {ABS_RX, AXIS_MIN, AXIS_MAX},
             {ABS_RY, AXIS_MIN, AXIS_MAX},
             {ABS_RZ, 0, 255},
             {ABS_HAT0X, -1, 1},
             {ABS_HAT0Y, -1, 1}},
            {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_MODE,
             BTN_THUMBL, BTN_THUMBR},
            ids};
}
const std::vector<std::pair<PadInput, int>> xbox360Buttons = {
    {code(BTN_A), PAD_B},           {code(BTN_B), PAD_A},         {code(BTN_X), PAD_Y},
    {code(BTN_Y), PAD_X},           {code(BTN_TL), PAD_L},        {code(BTN_TR), PAD_R},
    {code(BTN_SELECT), PAD_SELECT}, {code(BTN_START), PAD_START}, {code(BTN_MODE), 0},
    {axis(ABS_Z, 255), 0}};

// hid-sony's DualShock 4 over USB, which follows the kernel's names: BTN_WEST is its left button.
const PadDescription dualShock4 = {"Sony Interactive Entertainment Wireless Controller",
                                   {{ABS_X, 0, 255},
                                    {ABS_Y, 0, 255},
                                    {ABS_Z, 0, 255},
                                    {ABS_RX, 0, 255},
                                    {ABS_RY, 0, 255},
                                    {ABS_RZ, 0, 255},
                                    {ABS_HAT0X, -1, 1},
                                    {ABS_HAT0Y, -1, 1}},
                                   {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR,
                                    BTN_TL2, BTN_TR2, BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL,
                                    BTN_THUMBR},
                                   {BUS_USB, 0x054c, 0x09cc, 0x8111}};

// SDL numbers buttons from BTN_JOYSTICK up, then the codes below it, every key code counted;
// Allegro numbers them from BTN_MISC up, joystick buttons only: this pad's BTN_0 is Allegro's
// button 0 and SDL's b7 (after KEY_HOMEPAGE, b6). Its one hat is ABS_HAT1X/Y, SDL's hat 0.
const PadDescription shiftedPad = {
    "Zarvo Shifted Pad",
    {{ABS_X, AXIS_MIN, AXIS_MAX},
     {ABS_Y, AXIS_MIN, AXIS_MAX},
     {ABS_HAT1X, -1, 1},
     {ABS_HAT1Y, -1, 1}},
    {KEY_HOMEPAGE, BTN_0, BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_START, BTN_THUMBR},
    {BUS_USB, 0x1209, 0x0001, 0x0100}};

const LayoutCase layoutCases[] = {
    {"Xbox360ByTheDatabase", xbox360(), {BTN_THUMBR, 10}, true, xbox360Buttons + hatDirections},
    {"DualShock4ByTheDatabase",
     dualShock4,
     {BTN_THUMBR, 12},
     true,
     faceButtons + hatDirections +
         std::vector<std::pair<PadInput, int>>{{code(BTN_TL2), 0}, {code(BTN_TR2), 0}}},
    // The same codes from a pad the database does not know: the kernel's names decide.
    {"UnknownPadByTheKernelsCodes",
     xbox360({BUS_USB, 0x1209, 0x0002, 0x0114}),
     {BTN_THUMBR, 10},
     true,
     {{code(BTN_A), PAD_B}, {code(BTN_X), PAD_X}, {code(BTN_Y), PAD_Y}}},
    // The game's line above the database's: its A and B swapped.
    {"GamesLine",
     xbox360(),
     {BTN_THUMBR, 10},
     true,
     {{code(BTN_A), PAD_A}, {code(BTN_B), PAD_B}, {code(BTN_X), PAD_Y}},
     "030000005e0400008e02000014010000,Swapped,a:b1,b:b0,x:b2,y:b3,"},
    {"PlayersLineInSdlsNumbering",
     shiftedPad,
     {BTN_THUMBR, 6},
     true,
     {{code(BTN_SOUTH), PAD_B},
      {code(BTN_EAST), PAD_A},
      {code(BTN_WEST), PAD_Y},
      {code(BTN_NORTH), PAD_X},
      {code(BTN_0), PAD_START},
      {code(BTN_START), PAD_L},
      {axis(ABS_HAT1Y, -1), PAD_UP},
      {axis(ABS_HAT1Y, 1), PAD_DOWN},
      {axis(ABS_X, AXIS_MIN), PAD_LEFT},
      {axis(ABS_X, AXIS_MAX), PAD_RIGHT},
      {axis(ABS_HAT1X, 1), 0}},
     "",
     "# the player's own\n"
     "03000000091200000100000000010000,Zarvo Shifted Pad,a:b0,b:b1,x:b3,y:b2,start:b7,"
     "leftshoulder:b4,dpup:h0.1,dpdown:h0.4,dpleft:-a0,dpright:+a0,platform:Linux,\n"},
    // BTN_C and BTN_Z lie between the face buttons' codes and shift the library's numbers.
    {"EveryGamepadCodeAndAHat", PadDescription::standard(), standardSettleButton, true,
     faceButtons + hatDirections +
         std::vector<std::pair<PadInput, int>>{{code(BTN_C), 0}, {code(BTN_Z), 0}}},
    {"WithoutCAndZ",
     padWith("Pad Without C And Z", withoutCAndZ, true),
     {BTN_THUMBR, 10},
     true,
     faceButtons + hatDirections},
    // The library does not read BTN_DPAD_*: such a d-pad presses nothing.
    {"DpadButtons",
     padWith("Pad With D-pad Buttons",
             withoutCAndZ +
                 std::vector<int>{BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT},
             false),
     {BTN_THUMBR, 10},
     true,
     faceButtons +
         std::vector<std::pair<PadInput, int>>{{code(BTN_DPAD_UP), 0}, {code(BTN_DPAD_LEFT), 0}}},
    // A throttle is a stick of its own: the hat comes after it.
    {"ThrottleBeforeTheHat",
     {"Pad With A Throttle",
      {{ABS_X, AXIS_MIN, AXIS_MAX},
       {ABS_Y, AXIS_MIN, AXIS_MAX},
       {ABS_THROTTLE, 0, 255},
       {ABS_HAT0X, -1, 1},
       {ABS_HAT0Y, -1, 1}},
      withoutCAndZ},
     {BTN_THUMBR, 10},
     true,
     faceButtons + hatDirections},
    // A joystick's buttons tell nothing of where they sit: no layout, nothing mapped.
    {"NoConvention",
     padWith("Flight Stick", {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP, BTN_TOP2, BTN_PINKIE},
             true),
     {BTN_PINKIE, 5},
     false,
     {{code(BTN_TRIGGER), 0}, {code(BTN_THUMB), 0}, {axis(ABS_HAT0Y, -1), 0}}}};

class StandardLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StandardLayoutTest, PutsEachButtonWhereItSits) {
    const LayoutCase& layout = GetParam();
    ControllerProbe probe(layout.pad, layout.settle, layout.playersMappings);
    probe.ask("add " + std::to_string(PAD_UP) + " " + std::to_string(ALLEGRO_KEY_W) +
              " 0 0 0 0 -1");
    if (!layout.gamesMapping.empty()) {
        EXPECT_EQ(probe.ask("mappings " + layout.gamesMapping), "1");
    }
    EXPECT_EQ(probe.ask("standard 0"), layout.laidOut ? "1" : "0");
    for (const auto& [input, expected] : layout.presses) {
        SCOPED_TRACE(std::to_string(input.code) + " " + std::to_string(input.value));
        const auto send = [&](int value) {
            if (input.type == EV_ABS)
                probe.pad.setAxis(input.code, value);
            else
                probe.pad.setButton(input.code, value != 0);
            probe.settlePad();
        };
        send(input.value);
        for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
            EXPECT_EQ(probe.ask("get " + std::to_string(id)), id == expected ? "1" : "0")
                << getSNESButtonDico(id);
        send(0);
    }
    // The keys stay.
    probe.client.keyDown(XK_w);
    EXPECT_TRUE(probe.answersSoon("get " + std::to_string(PAD_UP), "1"));
    probe.client.keyUp(XK_w);
}

INSTANTIATE_TEST_SUITE_P(Controller, StandardLayoutTest, ::testing::ValuesIn(layoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return info.param.name;
                         });

} // namespace
