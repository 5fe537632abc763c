#include "Wine.h"

#include "XServer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <regex>

using namespace std::chrono_literals;

namespace zarvo::test {

namespace {

const std::filesystem::path prefix = ZARVO_WINE_PREFIX;
// Written once the prefix is whole: a run interrupted while making it leaves none.
const std::filesystem::path prefixMade = prefix / "zarvo-prefix-made-without-crash-dialog";

// The addresses a Windows executable takes when loaded at its preferred base, as Wine loads an
// executable: its PE header's ImageBase and SizeOfImage.
std::pair<std::uint64_t, std::uint64_t> imageOf(const std::filesystem::path& program) {
    const std::string file = readFile(program);
    const auto number = [&](std::size_t at, int bytes) {
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(file.at(at + i));
        return value;
    };
    // The PE signature (4 bytes) and the file header (20) come before the optional header.
    const std::size_t optionalHeader = number(0x3c, 4) + 24;
    const std::uint64_t base = number(optionalHeader + 24, 8);
    return {base, base + number(optionalHeader + 56, 4)};
}

// Runs `body` with its failures (and an exception it throws, as one) kept in `results`, where
// they do not count yet; tells whether it failed.
bool setAsideFailures(const std::function<void()>& body, testing::TestPartResultArray& results) {
    testing::ScopedFakeTestPartResultReporter setAside(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    try {
        body();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "exception: " << error.what();
    }
    for (int i = 0; i < results.size(); ++i)
        if (results.GetTestPartResult(i).failed())
            return true;
    return false;
}

} // namespace

Wine::Wine() {
    writeFile(_home.path() / ".asoundrc", "pcm.!default { type null }\n");
    if (std::filesystem::exists(prefixMade))
        return;
    const auto server = XServer::startXvfb();
    const Environment environment = combined(this->environment(), server->environment());
    // Wine's first start in a new prefix now and then fails to load its own kernel32.dll while
    // the machine is busy; a second start in a fresh prefix has always succeeded.
    std::string errors;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::filesystem::remove_all(prefix);
        runCommand({"wineserver", "-k"}, environment, 30s);
        if (runCommand({"wineboot", "-i"}, environment, 300s, &errors) == 0 &&
            runCommand({"wine", "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v",
                        "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0", "/f"},
                       environment, 60s, &errors) == 0 &&
            runCommand({"wineserver", "-w"}, environment, 60s, &errors) == 0) {
            writeFile(prefixMade, "");
            return;
        }
    }
    throw std::runtime_error("cannot make the Wine prefix " + prefix.string() + ":\n" + errors);
}

Wine::~Wine() {
    endServer();
}

void Wine::endServer() {
    try {
        runCommand({"wineserver", "-k"}, environment(), 30s);
        runCommand({"wineserver", "-w"}, environment(), 30s);
    } catch (const std::exception&) {
        // A server that does not end in time is ended with the test run.
    }
}

Environment Wine::environment() const {
    return {
        {"WINEPREFIX", prefix.string()}, {"WINEDEBUG", "-all"}, {"HOME", _home.path().string()}};
}

Launch Wine::launch(const std::string& program) {
    return {"wine", {program}, environment(), false, [this, program](const Program& ended) {
                if (auto fault = faultIn(ended.output() + ended.errorOutput(), program))
                    _faults.push_back(*fault);
            }};
}

void Wine::run(const std::function<void()>& body) {
    testing::TestPartResultArray firstRun, secondRun;
    const testing::TestPartResultArray* results = &firstRun;
    bool failed = setAsideFailures(body, firstRun);
    if (failed && !_faults.empty() &&
        std::all_of(_faults.begin(), _faults.end(),
                    [](const Fault& fault) { return fault.outsideProgram; })) {
        for (const Fault& fault : _faults)
            std::cout << "Wine itself faulted (" << fault.line << "); run again\n";
        _faults.clear();
        // The next program starts a Wine server of its own, as a new test's does.
        endServer();
        failed = setAsideFailures(body, secondRun);
        results = &secondRun;
    }
    for (int i = 0; i < results->size(); ++i) {
        const testing::TestPartResult& result = results->GetTestPartResult(i);
        if (result.failed())
            ADD_FAILURE_AT(result.file_name() ? result.file_name() : "unknown",
                           result.line_number())
                << result.message();
    }
    for (const Fault& fault : _faults)
        if (failed || !fault.outsideProgram)
            ADD_FAILURE() << "the program faulted: " << fault.line << "\n" << fault.report;
        else
            std::cout << "Wine itself faulted (" << fault.line << "); the case passed\n";
    _faults.clear();
}

std::optional<Wine::Fault> Wine::faultIn(const std::string& output,
                                         const std::filesystem::path& program) {
    // Wine's last-chance handler's line, on the standard error.
    static const std::regex faultLine(
        "wine: (Unhandled .* at address ([0-9A-Fa-f]+)) .*starting debugger");
    // winedbg's report, on the standard output, when winedbg came before the process had ended:
    // its stack dump, whose first word is the return address a call through a bad pointer
    // leaves.
    static const std::regex stackTop("Stack dump:\\s+0x[0-9A-Fa-f]+:\\s+([0-9A-Fa-f]+)");
    std::smatch match;
    if (!std::regex_search(output, match, faultLine))
        return std::nullopt;
    Fault fault{match[1], output, false};
    const auto [begin, end] = imageOf(program);
    const auto inImage = [&, begin = begin, end = end](const std::ssub_match& hex) {
        const std::uint64_t address = std::stoull(hex, nullptr, 16);
        return begin <= address && address < end;
    };
    fault.outsideProgram =
        !inImage(match[2]) && !(std::regex_search(output, match, stackTop) && inImage(match[1]));
    return fault;
}

std::string withUnixLineEnds(const std::string& text) {
    std::string unix;
    // Only a CR directly before an LF is dropped: "a\r\r\nb" becomes "a\r\nb", and a CR at the
    // very end stays.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            unix += text[i];
    return unix;
}

} // namespace zarvo::test
