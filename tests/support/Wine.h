#pragma once

#include "Files.h"
#include "Program.h"

#include <string>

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

    // A Windows program under Wine: by default the Windows build's zarvo.exe.
    Launch launch(const std::string& program = ZARVO_WINDOWS_PROGRAM) const;

private:
    Environment environment() const;

    TempDirectory _home{"zarvo-wine-home"};
};

// The text with every CRLF line end made LF: the Windows build ends its lines with CRLF.
std::string withUnixLineEnds(const std::string& text);

} // namespace zarvo::test
