// A Windows program that faults as its argument says, for the Windows test of how faults are told
// apart: "own" writes through a null pointer in its own code; "call" calls through a pointer to
// nothing, leaving its return address on the stack; "thread" starts a thread at an address that
// holds nothing, so that the bad jump is made in Windows' own code.
#include <windows.h>

#include <cstring>

namespace {

// Volatile: the compiler may neither see through them nor drop the accesses.
int* volatile nowhere = nullptr;
void (*volatile const wildAddress)() = reinterpret_cast<void (*)()>(0x10);

} // namespace

int main(int argc, char** argv) {
    const char* fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "own") == 0)
        *nowhere = 1;
    else if (std::strcmp(fault, "call") == 0)
        wildAddress();
    else if (std::strcmp(fault, "thread") == 0)
        WaitForSingleObject(CreateThread(nullptr, 0,
                                         reinterpret_cast<LPTHREAD_START_ROUTINE>(wildAddress),
                                         nullptr, 0, nullptr),
                            INFINITE);
    return 0;
}
