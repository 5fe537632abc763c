// The data class: loading and saving JSON files, the settings conversions, and the Lua table
// listing. All in-process; the files live in a temporary directory.
#include "DemoSettings.h"
#include "Files.h"
#include "Process.h"
#include "Settings.h"
#include "stdout_capture.h"
#include <zarvo/Controller.h>
#include <zarvo/Data.h>
#include <zarvo/Misc.h>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <locale>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// These tests read the engine's lines.
const testing::Environment* const ENGINE_LINES =
    testing::AddGlobalTestEnvironment(new zarvo::test::EngineLinesOn);

std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

const json exampleSettings = json::parse(settingsText());

class DataTest : public ::testing::Test {
protected:
    TempDirectory directory{"zarvo-data"};
    Data data;

    std::string path(const std::string& name) const { return (directory.path() / name).string(); }

    // Loads `name`, returning the value and leaving the printed text in `printed`.
    json load(const std::string& name, std::string& printed) {
        StdoutCapture capture;
        json value = data.loadJsonFile(path(name));
        printed = capture.take();
        return value;
    }
};

// The same settings object written in the ways an editor may leave it.
struct LayoutCase {
    std::string name;
    std::string text;
};

const LayoutCase layoutCases[] = {
    {"OneLine", R"({"fullscreen": false, "width": 640, "height": 360, "scaleWin": 2, )"
                R"("scaleFull": 0, "gridW": 16, "gridH": 16})"},
    {"ManyLines", "{\n    \"fullscreen\": false,\n    \"width\": 640,\n    \"height\": 360,\n"
                  "    \"scaleWin\": 2,\n    \"scaleFull\": 0,\n    \"gridW\": 16,\n"
                  "    \"gridH\": 16\n}\n"},
    {"OneMemberPerLineNoIndent", "{\n\"gridH\"\n:\n16\n,\n\"gridW\":16,\"scaleFull\":0,\n"
                                 "\"scaleWin\":2,\"height\":360,\"width\":640,\n"
                                 "\"fullscreen\":false}"},
    {"WindowsLineEnds", "{\r\n  \"fullscreen\": false,\r\n  \"width\": 640,\r\n  \"height\": 360,"
                        "\r\n  \"scaleWin\": 2,\r\n  \"scaleFull\": 0,\r\n  \"gridW\": 16,\r\n"
                        "  \"gridH\": 16\r\n}\r\n"},
};

class LayoutTest : public DataTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, LoadsTheSameValueWhateverTheLineBreaks) {
    writeFile(path("config.json"), GetParam().text);
    std::string printed;
    EXPECT_EQ(load("config.json", printed), exampleSettings);
    EXPECT_EQ(printed, "Json File Loaded : " + path("config.json") + "\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTest, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return info.param.name; });

// What may lie where the file is expected when there is nothing to read: none of it is read
// whole or waited on.
std::vector<UnreadableFile> unreadableCases() {
    std::vector<UnreadableFile> cases = {{"Missing", [](const std::filesystem::path&) {}, ""}};
    cases.insert(cases.end(), std::begin(unreadableFiles), std::end(unreadableFiles));
    return cases;
}

class UnreadableTest : public DataTest, public ::testing::WithParamInterface<UnreadableFile> {};

TEST_P(UnreadableTest, IsReportedAsNotFoundAndYieldsTheNumberZero) {
    GetParam().arrange(path("config.json"));
    std::string printed;
    const json value = load("config.json", printed);
    EXPECT_EQ(printed, "JSON file not found ! \n");
    EXPECT_TRUE(value.is_number_integer()) << value.type_name();
    EXPECT_EQ(value, 0);
    StdoutCapture capture;
    EXPECT_FALSE(data.readJsonFile(path("config.json")).has_value());
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableTest, ::testing::ValuesIn(unreadableCases()),
                         [](const auto& info) { return info.param.name; });

// Arrays and objects nest 64 deep at most. Deeper, the parse stops there: a value nested deep
// enough overflows the stack when it is copied, compared or printed.
struct NestingCase {
    std::string name;
    std::string text;
    bool loads;
};

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

const NestingCase nestingCases[] = {
    {"ArraysAtTheLimit", nestedArrays(64), true},
    {"ArraysOneBeyond", nestedArrays(65), false},
    {"ObjectsAtTheLimit", repeated("{\"a\":", 63) + "{}" + repeated("}", 63), true},
    {"Arrays500000Deep", nestedArrays(500000), false},
    // Within the size limit, as each case is.
    {"Objects200000DeepNeverClosed", repeated("{\"a\":", 200000), false},
};

class NestingTest : public DataTest, public ::testing::WithParamInterface<NestingCase> {};

TEST_P(NestingTest, StopsTheParseBeyond64Levels) {
    writeFile(path("config.json"), GetParam().text);
    StdoutCapture capture;
    try {
        const json value = data.loadJsonFile(path("config.json"));
        EXPECT_TRUE(GetParam().loads);
        const json copy = value;
        EXPECT_EQ(copy.dump(), GetParam().text);
    } catch (const std::length_error& error) {
        EXPECT_FALSE(GetParam().loads);
        EXPECT_STREQ(error.what(), "arrays and objects nest deeper than 64 levels");
    }
    EXPECT_EQ(capture.take(), "Json File Loaded : " + path("config.json") + "\n");
}

INSTANTIATE_TEST_SUITE_P(Texts, NestingTest, ::testing::ValuesIn(nestingCases),
                         [](const auto& info) { return info.param.name; });

// Text that is not JSON as it is written, line breaks included: the parse error names the line
// and column it stopped at.
struct ParseErrorCase {
    std::string name;
    std::string text;
    std::string position;
};

const ParseErrorCase parseErrorCases[] = {
    {"NumberSplitOverTwoLines", "{\"width\": 64\n0}", "line 2, column 1"},
    {"LineBreakInAString", "{\"title\": \"Zarvo\nEngine\"}", "line 2, column 0"},
    {"BadWordOnTheThirdLine", "{\n  \"a\": 1,\n  \"b\": x\n}", "line 3, column 8"},
    {"WindowsLineEnds", "{\r\n\"a\": 1,\r\n\"b\": ]\r\n}", "line 3, column 6"},
};

class ParseErrorTest : public DataTest, public ::testing::WithParamInterface<ParseErrorCase> {};

TEST_P(ParseErrorTest, NamesTheLineAsWrittenAfterTheLoadLine) {
    writeFile(path("config.json"), GetParam().text);
    StdoutCapture capture;
    try {
        const json value = data.loadJsonFile(path("config.json"));
        ADD_FAILURE() << "loaded as " << value.dump();
    } catch (const json::parse_error& error) {
        EXPECT_NE(std::string(error.what()).find("parse error at " + GetParam().position),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(capture.take(), "Json File Loaded : " + path("config.json") + "\n");
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseErrorTest, ::testing::ValuesIn(parseErrorCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(DataTest, WhiteSpaceOnlyIsAParseErrorAfterTheLoadLine) {
    writeFile(path("blank.json"), "  \n\t\n   \n");
    StdoutCapture capture;
    EXPECT_THROW(data.loadJsonFile(path("blank.json")), json::parse_error);
    EXPECT_EQ(capture.take(), "Json File Loaded : " + path("blank.json") + "\n");
}

TEST_F(DataTest, LoadsAnyTopLevelValue) {
    writeFile(path("array.json"), "[1,\n 2]");
    std::string printed;
    EXPECT_EQ(load("array.json", printed), json::array({1, 2}));
}

// Makes a file immutable for as long as it lives, if the file system and the process allow it:
// then not even root can open it for writing, as a read-only file stops anyone else.
class ImmutableFile {
public:
    explicit ImmutableFile(const std::string& path) : _descriptor(open(path.c_str(), O_RDONLY)) {
        int flags = 0;
        _set = _descriptor >= 0 && ioctl(_descriptor, FS_IOC_GETFLAGS, &flags) == 0 &&
               (flags |= FS_IMMUTABLE_FL, ioctl(_descriptor, FS_IOC_SETFLAGS, &flags) == 0);
    }
    ~ImmutableFile() {
        int flags = 0;
        if (_set && ioctl(_descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(_descriptor, FS_IOC_SETFLAGS, &flags);
        }
        if (_descriptor >= 0)
            close(_descriptor);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

private:
    int _descriptor;
    bool _set = false;
};

TEST_F(DataTest, AFileThatCannotBeWrittenStillLoads) {
    const std::string settings = path("config.json");
    writeFile(settings, exampleSettings.dump());
    ASSERT_EQ(chmod(settings.c_str(), 0444), 0);
    ImmutableFile immutable(settings);
    const int writer = open(settings.c_str(), O_WRONLY);
    if (writer >= 0) {
        close(writer);
        GTEST_SKIP() << "running as root where the file cannot be made immutable: the file can "
                        "be opened for writing, so this run cannot show it is opened for "
                        "reading only";
    }
    std::string printed;
    EXPECT_EQ(load("config.json", printed), exampleSettings);
    EXPECT_EQ(printed, "Json File Loaded : " + settings + "\n");
}

// How the game converts each setting: numbers are truncated to int, strings of digits and
// booleans are not numbers, and "fullscreen" takes a boolean only.
struct ConversionCase {
    std::string name;
    json::object_t changes;
    std::string error; // empty: the settings are read
};

const ConversionCase conversionCases[] = {
    {"FractionTruncated", {{"width", 640.9}}, ""},
    {"ExponentTruncated", {{"height", 3.609e2}}, ""},
    {"WidthAsString", {{"width", "640"}}, "\"width\": type must be number, but is string"},
    {"WidthAsBoolean", {{"width", true}}, "\"width\": type must be number, but is boolean"},
    {"GridAsNull", {{"gridW", nullptr}}, "\"gridW\": type must be number, but is null"},
    {"FullscreenAsNumber",
     {{"fullscreen", 1}},
     "\"fullscreen\": type must be boolean, but is number"},
    {"FullscreenAsString",
     {{"fullscreen", "true"}},
     "\"fullscreen\": type must be boolean, but is string"},
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, ReadsOrRejectsWithTheLibraryText) {
    json config = exampleSettings;
    for (const auto& [key, value] : GetParam().changes)
        config[key] = value;
    if (GetParam().error.empty()) {
        const Settings settings = readSettings(config);
        EXPECT_EQ(settings.width, 640);
        EXPECT_EQ(settings.height, 360);
        return;
    }
    try {
        readSettings(config);
        ADD_FAILURE() << "accepted " << config.dump();
    } catch (const json::type_error& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().error), std::string::npos)
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ConversionTest, ::testing::ValuesIn(conversionCases),
                         [](const auto& info) { return info.param.name; });

// A game's settings need only the window's keys; the demo's need the grid's as well.
TEST(WindowSettingsTest, NeedNoGridWhereTheDemosSettingsDo) {
    json config = exampleSettings;
    config.erase("gridW");
    config.erase("gridH");
    const Settings settings = readWindowSettings(config);
    EXPECT_EQ(settings.width, 640);
    EXPECT_EQ(settings.height, 360);
    try {
        readSettings(config);
        ADD_FAILURE() << "accepted settings without a grid";
    } catch (const json::out_of_range& error) {
        EXPECT_NE(std::string(error.what()).find("'gridW'"), std::string::npos) << error.what();
    }
}

// With the engine's lines off, the engine's objects say nothing, and log still writes what a
// game gives it.
TEST(EngineLinesTest, OffTheEnginePrintsNothingAndLogStillWrites) {
    StdoutCapture output;
    setEngineLines(false);
    {
        Controller controller;
        Data().readJsonFile("/nonexistent/settings.json");
        log(0, "the game's own line\n");
    }
    setEngineLines(true);
    EXPECT_EQ(output.take(), "the game's own line\n");
    { Controller controller; }
    EXPECT_EQ(output.take(), "+++ Controller \n --- Controller \n ");
}

// What lies in a directory: each entry by name, with a regular file's content.
std::map<std::string, std::string> entriesOf(const std::filesystem::path& directory) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        entries[entry.path().filename()] = entry.is_regular_file() ? "file " + readFile(entry)
                                           : entry.is_directory()  ? "directory"
                                           : entry.is_fifo()       ? "FIFO"
                                                                   : "other";
    return entries;
}

std::filesystem::perms permissionsOf(const std::string& file) {
    return std::filesystem::status(file).permissions();
}

// A new file gets the permissions any file the program creates gets, and no temporary file is
// left beside it.
TEST_F(DataTest, SavesMembersInKeyOrderOnePerLineIndentedByFour) {
    const mode_t previousMask = umask(027);
    StdoutCapture capture;
    data.saveJsonFile(path("saved.json"), {{"width", 640}, {"fullscreen", false}});
    umask(previousMask);
    EXPECT_EQ(entriesOf(directory.path()),
              (std::map<std::string, std::string>{
                  {"saved.json", "file {\n    \"fullscreen\": false,\n    \"width\": 640\n}"}}));
    EXPECT_EQ(permissionsOf(path("saved.json")), static_cast<std::filesystem::perms>(0640));
    EXPECT_EQ(capture.take(), "Json File Saved : " + path("saved.json") + "\n");
}

TEST_F(DataTest, SavingOverAFileReplacesItKeepingItsPermissions) {
    writeFile(path("saved.json"), std::string(500, ' ') + "{\"old\": true}");
    const auto oddPermissions = static_cast<std::filesystem::perms>(0604);
    std::filesystem::permissions(path("saved.json"), oddPermissions);
    const json value = {{"name", "x"}, {"nested", {{"list", {1, 2.5, "three"}}}}};
    StdoutCapture capture;
    data.saveJsonFile(path("saved.json"), value);
    EXPECT_EQ(data.loadJsonFile(path("saved.json")), value);
    EXPECT_EQ(permissionsOf(path("saved.json")), oddPermissions);
    EXPECT_EQ(entriesOf(directory.path()).size(), 1u);
}

const std::string oldSettings = exampleSettings.dump(4);

// A save that cannot be made in full, and what it must leave as it was.
struct SaveFailureCase {
    std::string name;
    // Puts in place what the save must not change; returns the name of the file to save.
    std::function<std::string(const std::filesystem::path& directory)> arrange;
    json value;
    // Run by the saving process before it saves: limits the test process must not take on.
    std::function<bool()> limit = [] { return true; };
};

std::string besideAnOldFile(const std::filesystem::path& directory) {
    writeFile(directory / "config.json", oldSettings);
    return "config.json";
}

const SaveFailureCase saveFailureCases[] = {
    {"NoDirectoryToCreateItIn", [](const auto&) { return "missing/config.json"; }, exampleSettings},
    {"ADirectoryInItsPlace",
     [](const auto& directory) {
         std::filesystem::create_directory(directory / "config.json");
         return "config.json";
     },
     exampleSettings},
    // Stands for a device such as /dev/full, which a rename would replace.
    {"AFifoInItsPlace",
     [](const auto& directory) {
         if (mkfifo((directory / "config.json").c_str(), 0644) != 0)
             throw std::system_error(errno, std::generic_category(), "mkfifo");
         return "config.json";
     },
     exampleSettings},
    // Anyone may write in the directory: only the file's own permissions stop the save. Root
    // writes any file, so the save runs as nobody then.
    {"AReadOnlyFile",
     [](const auto& directory) {
         besideAnOldFile(directory);
         std::filesystem::permissions(directory / "config.json",
                                      static_cast<std::filesystem::perms>(0444));
         std::filesystem::permissions(directory, std::filesystem::perms::all);
         return "config.json";
     },
     exampleSettings,
     [] {
         const passwd* nobody = getpwnam("nobody");
         return geteuid() != 0 || (nobody && setgroups(0, nullptr) == 0 &&
                                   setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0);
     }},
    // Root may write any file: the file's lack of a write bit stops the save all the same.
    {"AReadOnlyFileSavedByWhoeverRunsTheTest",
     [](const auto& directory) {
         besideAnOldFile(directory);
         std::filesystem::permissions(directory / "config.json",
                                      static_cast<std::filesystem::perms>(0444));
         return "config.json";
     },
     exampleSettings},
    {"AStringThatIsNotUtf8", besideAnOldFile, {{"title", "Zarvo \xff"}}},
    // The file size limit stops the write part way, as a full disk does.
    {"AWriteThatFailsPartWay",
     besideAnOldFile,
     {{"title", std::string(8192, 'z')}},
     [] {
         const rlimit fileSize = {4096, 4096};
         return signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &fileSize) == 0;
     }},
};

// Saves in a child process, which takes on the case's limits first; returns what it printed.
std::string saveInChild(const SaveFailureCase& saveCase, const std::string& file) {
    int channel[2];
    if (pipe(channel) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    const pid_t child = fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        close(channel[0]);
        std::string printed = "the saving process could not take on its limits";
        if (saveCase.limit()) {
            StdoutCapture capture;
            Data().saveJsonFile(file, saveCase.value);
            printed = capture.take();
        }
        const bool sent = write(channel[1], printed.data(), printed.size()) ==
                          static_cast<ssize_t>(printed.size());
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    std::string printed;
    char block[256];
    for (ssize_t count; (count = read(channel[0], block, sizeof block)) > 0;)
        printed.append(block, static_cast<std::size_t>(count));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the saving process ended with status " << status;
    return printed;
}

class SaveFailureTest : public DataTest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailureTest, OnlySaysSoAndLeavesEverythingAsItWas) {
    const std::string file = GetParam().arrange(directory.path());
    const auto before = entriesOf(directory.path());
    EXPECT_EQ(saveInChild(GetParam(), path(file)), "JSON file save impossible ! \n");
    EXPECT_EQ(entriesOf(directory.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveFailureTest, ::testing::ValuesIn(saveFailureCases),
                         [](const auto& info) { return info.param.name; });

// An empty name, as userFile gives when the user's folder cannot be made, would put the
// temporary file in the current directory, for as long as the rename of it fails: the directory
// is watched for any file made in it.
TEST_F(DataTest, AnEmptyNameIsNoFileToSave) {
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, directory.path().c_str(), IN_CREATE), 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.path());
    StdoutCapture capture;
    data.saveJsonFile("", exampleSettings);
    std::filesystem::current_path(previous);
    EXPECT_EQ(capture.take(), "JSON file save impossible ! \n");
    alignas(inotify_event) char events[4096];
    EXPECT_EQ(read(watch, events, sizeof events), -1) << "a file was made in the current directory";
    EXPECT_EQ(errno, EAGAIN);
    close(watch);
}

// Switches the C and C++ locales to one whose decimal separator is a comma, for as long as it
// lives. Such a locale is generated from the system's locale sources when none is installed.
class CommaLocale {
public:
    CommaLocale() : _previousC(std::setlocale(LC_ALL, nullptr)) {
        if (!use()) {
            runCommand(
                {"localedef", "-i", "de_DE", "-f", "UTF-8", (_generated.path() / NAME).string()},
                {}, std::chrono::seconds(60));
            setenv("LOCPATH", _generated.path().c_str(), 1);
            use();
        }
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, _previousC.c_str());
        std::locale::global(_previousCpp);
        unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return _active; }

private:
    static constexpr const char* NAME = "de_DE.UTF-8";

    bool use() {
        if (!std::setlocale(LC_ALL, NAME))
            return false;
        std::locale::global(std::locale(NAME));
        _active = true;
        return true;
    }

    std::string _previousC;
    std::locale _previousCpp;
    TempDirectory _generated{"zarvo-locale"};
    bool _active = false;
};

TEST_F(DataTest, SavesAPointAsDecimalSeparatorUnderACommaLocale) {
    CommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma is installed or can be generated here";
    char formatted[16];
    std::snprintf(formatted, sizeof formatted, "%g", 0.5);
    std::ostringstream streamed;
    streamed << 0.5;
    ASSERT_EQ(std::string(formatted), "0,5");
    ASSERT_EQ(streamed.str(), "0,5");

    StdoutCapture capture;
    data.saveJsonFile(path("saved.json"), {{"half", 0.5}, {"large", 1234.5}});
    EXPECT_EQ(readFile(path("saved.json")), "{\n    \"half\": 0.5,\n    \"large\": 1234.5\n}");
}

// A fresh Lua 5.3 state with one table, made by a chunk, on top of its stack.
class LuaTable {
public:
    explicit LuaTable(const char* constructor) : _state(luaL_newstate()) {
        if (luaL_dostring(_state, (std::string("return ") + constructor).c_str()) != LUA_OK)
            throw std::runtime_error(lua_tostring(_state, -1));
    }
    ~LuaTable() { lua_close(_state); }
    LuaTable(const LuaTable&) = delete;
    LuaTable& operator=(const LuaTable&) = delete;

    lua_State* state() const { return _state; }

private:
    lua_State* _state;
};

struct TableCase {
    std::string name;
    const char* constructor;
    std::vector<std::string> lines; // sorted: Lua does not define the traversal order
};

const TableCase tableCases[] = {
    {"StringsNumbersNestedTableAndBoolean",
     "{a = 'x', b = 2, c = true, d = {e = 'y'}}",
     {"a = x", "b = 2", "e = y"}},
    {"Array", "{'p', 'q'}", {"1 = p", "2 = q"}},
    {"NumbersInLuaFormat", "{n = 2.5, m = -7, [3] = 'three'}", {"3 = three", "m = -7", "n = 2.5"}},
    {"FunctionsAndEmptyTablesPrintNothing", "{f = function() end, t = {}, s = 's'}", {"s = s"}},
    // A table that holds itself, or a table that holds it, is printed once and marked.
    {"HoldsItself",
     "(function() local t = {a = 'x'}; t.self = t; return t end)()",
     {"a = x", "self = (a table that holds this one)"}},
    {"NestedTableHoldsItsHolder",
     "(function() local t = {a = 'x'}; t.child = {b = 'y', up = t}; return t end)()",
     {"a = x", "b = y", "up = (a table that holds this one)"}},
    {"NotATable", "'a string'", {"PrintTable: no table on top of the stack"}},
};

class PrintTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(PrintTableTest, PrintsEachTableOnceAndLeavesTheStackAsItWas) {
    LuaTable table(GetParam().constructor);
    lua_State* L = table.state();
    lua_pushvalue(L, -1); // a reference copy below the table that gets printed
    const int top = lua_gettop(L);

    StdoutCapture capture;
    Data().PrintTable(L);
    const std::string printed = capture.take();

    EXPECT_EQ(sortedLines(printed), GetParam().lines) << printed;
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
}

INSTANTIATE_TEST_SUITE_P(Tables, PrintTableTest, ::testing::ValuesIn(tableCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
