# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, POSIX thread model (the C++ thread
# library needs it). Libraries built for Windows are looked for in MinGW-w64's own folder and in
# the folders listed in ZARVO_WINDOWS_PREFIX (the Windows libraries, cmake/libraries); programs
# are the host's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZARVO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZARVO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZARVO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZARVO_MINGW}-windres)

# The compile checks of a project see the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZARVO_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${ZARVO_MINGW} ${ZARVO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the Windows libraries' files only, never the host's.
set(ZARVO_PKG_CONFIG_DIRS)
foreach(prefix IN LISTS ZARVO_WINDOWS_PREFIX)
  list(APPEND ZARVO_PKG_CONFIG_DIRS ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" ZARVO_PKG_CONFIG_DIRS "${ZARVO_PKG_CONFIG_DIRS}")
set(ENV{PKG_CONFIG_LIBDIR} "${ZARVO_PKG_CONFIG_DIRS}")
