#pragma once

#include "Files.h"
#include "Program.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::test {

// The Windows build of the program, run under Wine. One prefix serves the whole test run: made
// on first use in the build folder and kept there. Each Wine object gives the program a HOME
// whose .asoundrc selects the null sound output (without a sound card DirectSound does not
// start), and its destructor ends the prefix's Wine server, so that the next program starts a
// server of its own on its own X server.
class Wine {
public:
    // Makes the prefix, on a virtual X server of its own, when it does not exist yet.
    Wine();
    ~Wine();
    Wine(const Wine&) = delete;
    Wine& operator=(const Wine&) = delete;

    // A Windows program under Wine: by default the Windows build's zarvo.exe. A fault that ends
    // it is kept for run().
    Launch launch(const std::string& program = ZARVO_WINDOWS_PROGRAM);

    // Runs a test's `body`, which launches its programs through this object. Wine itself now
    // and then faults in a program, outside the program's own code (Wine 8's XInput: when the
    // program unloads xinput1_4.dll, the DLL's update thread can still be on its way out of it).
    // When only such faults ended programs and the body failed, its failures are set aside, the
    // output says so and the body runs once more, its failures then standing. Any other fault
    // fails the test with Wine's report of it, as does a fault of Wine's in a run whose failures
    // stand.
    void run(const std::function<void()>& body);

private:
    // A fault that ended a program. Wine's prefix here has winedbg's crash dialog turned off:
    // winedbg writes its report to the program's standard output (when it comes before the
    // process has ended) and ends the program, where the dialog would wait for a user for ever.
    struct Fault {
        std::string line;   // "Unhandled page fault on execute access to ... at address ..."
        std::string report; // the program's output with winedbg's report
        // The program's own image holds neither the faulting instruction nor, where winedbg's
        // report shows it, the word on top of the stack (where a call through a bad pointer
        // leaves its return address).
        bool outsideProgram;
    };
    // The fault that `output`, the standard output and error of the Windows executable
    // `program`, reports, if any.
    static std::optional<Fault> faultIn(const std::string& output,
                                        const std::filesystem::path& program);

    Environment environment() const;
    void endServer();

    TempDirectory _home{"zarvo-wine-home"};
    std::vector<Fault> _faults;
};

// The text with every CRLF line end made LF: the Windows build ends its lines with CRLF.
std::string withUnixLineEnds(const std::string& text);

} // namespace zarvo::test
