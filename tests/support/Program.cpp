/*
 * Runs the tested program as a child process in a directory of its own and lets a test follow what
 * it prints. A Sandbox must exist first: it copies the source tree's data directory, so a test can
 * change or remove data files without touching the originals. A Program then starts in that
 * directory with its output and error streams sent to log files. Its query methods read those
 * files afresh on each call, so they work both during the run and after its end.
 */
#include "Program.h"

#include "Wait.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace zarvo::test {

namespace {

const char* const stdoutName = "stdout";
const char* const stderrName = "stderr";

} // namespace

Environment combined(Environment base, const Environment& extra) {
    // `base` is a copy, so the caller's map stays as it was; where both name a variable, the value
    // in `extra` wins.
    for (const auto& [name, value] : extra)
        base[name] = value;
    return base;
}

bool machineHasSoundCard() {
    std::ifstream cards("/proc/asound/cards");
    // A card is listed as " 0 [PCH ]: ..."; without one the file is missing or says so.
    for (std::string line; std::getline(cards, line);)
        if (std::regex_search(line, std::regex("^ *[0-9]+ \\[")))
            return true;
    return false;
}

Sandbox::Sandbox() {
    std::filesystem::copy(std::filesystem::path(ZARVO_SOURCE_DIR) / "data", directory() / "data",
                          std::filesystem::copy_options::recursive);
}

std::filesystem::path Sandbox::dataPath(const std::string& name) const {
    return directory() / "data" / name;
}

void Sandbox::writeDataFile(const std::string& name, const std::string& content) {
    writeFile(dataPath(name), content);
}

std::string Sandbox::readDataFile(const std::string& name) const {
    return readFile(dataPath(name));
}

void Sandbox::removeDataFile(const std::string& name) {
    std::filesystem::remove(dataPath(name));
}

std::string Program::defaultBinary() {
    return ZARVO_BINARY;
}

Program::Program(const Sandbox& sandbox, const Environment& environment, const std::string& binary,
                 const std::vector<std::string>& arguments,
                 const std::optional<Identity>& identity) {
    Process::Options options;
    options.command = {binary};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    options.environment = environment;
    const auto preload = environment.find("LD_PRELOAD");
    // A library the test preloads itself is kept, placed after the stdbuf one with a space between
    // them.
    options.environment["LD_PRELOAD"] = std::string(ZARVO_STDBUF_LIBRARY) +
                                        (preload == environment.end() ? "" : " " + preload->second);
    // Selects line buffering for standard output. Output to a file is otherwise held back in large
    // blocks, and waitForOutput would see a line long after it was printed.
    options.environment["_STDBUF_O"] = "L";
    // The test machines have no sound card: the program's audio start-up gets OpenAL's null
    // output instead, unless the test chooses otherwise.
    options.environment.emplace("ALSOFT_DRIVERS", "null");
    options.workingDirectory = sandbox.directory();
    options.identity = identity;
    options.outputFile = _logs.path() / stdoutName;
    options.errorFile = _logs.path() / stderrName;
    // Present before the child opens them, so that output() can be read at once.
    writeFile(options.outputFile, "");
    writeFile(options.errorFile, "");
    _process = std::make_unique<Process>(options);
}

// Variables of the launch win over those in `environment`. The callback is stored only after the
// other constructor has started the process, so a failed start never calls it.
Program::Program(const Sandbox& sandbox, const Environment& environment, const Launch& launch)
    : Program(sandbox, combined(environment, launch.environment), launch.binary, launch.arguments) {
    _ended = launch.ended;
}

Program::~Program() {
    if (!_process || !_ended)
        return;
    // Killed first, so that the callback finds a finished program; the log files still exist at
    // this point and can be read through the reference it gets.
    kill();
    _ended(*this);
}

std::string Program::output() const {
    return readFile(_logs.path() / stdoutName);
}

std::size_t Program::timesPrinted(const std::string& text) const {
    const std::string printed = output();
    std::size_t count = 0;
    // Each search resumes behind the previous match, so overlapping ones are not counted: "aa" is
    // found twice in "aaaa".
    for (std::size_t at = printed.find(text); at != std::string::npos;
         at = printed.find(text, at + text.size()))
        ++count;
    return count;
}

std::string Program::errorOutput() const {
    return readFile(_logs.path() / stderrName);
}

bool Program::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto printed = [&] { return output().find(text) != std::string::npos; };
    // Also stops once the program has ended, so that an early exit does not cost the whole
    // timeout.
    waitUntil([&] { return printed() || !running(); }, timeout);
    // Whatever the program printed before it ended counts too.
    return printed();
}

int Program::wait(std::chrono::milliseconds timeout) {
    if (_process->waitForExit(timeout))
        return *_process->exitStatus();
    // Killed before its output is read for the message. The failure is recorded without throwing,
    // so the caller goes on with -1, which is no exit status of a finished program.
    kill();
    ADD_FAILURE() << "the program did not end within " << timeout.count()
                  << " ms and was killed\n--- standard output:\n"
                  << output() << "--- standard error:\n"
                  << errorOutput();
    return -1;
}

} // namespace zarvo::test
