// Platform code for the GNU C library: keepFreedMemory, through glibc's allocator settings, files
// written as they are and FIFOs opened without waiting. Everything else about memory is left to
// the C library's defaults.

#include "Platform.h"

#include <fcntl.h>
#include <malloc.h>

namespace zarvo {

// The renderer allocates and frees the same large blocks every frame. By default glibc gives
// freed memory at the top of the heap back to the system and serves big blocks from fresh
// mappings, so every frame pays again for the pages it touches; kept, they are reused.
void platform::keepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// glibc writes a file's bytes as they are.
int platform::binaryFileFlag() {
    return 0;
}

int platform::nonBlockingFlag() {
    return O_NONBLOCK;
}

} // namespace zarvo
