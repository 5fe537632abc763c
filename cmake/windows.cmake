# The Windows build, cross-compiled with cmake/mingw-w64.cmake: the engine and the demo program
# only (the tests drive the program from the Linux build). Its libraries are static, in the folder
# ZARVO_WINDOWS_PREFIX names, or, when it is not given, built from source into the cache
# (cmake/ZarvoCrossLibraries.cmake). Allegro, Lua and the JSON headers as every cross-build has
# them (cmake/cross.cmake). The engine's programs, the demo's and a game's, are each one
# executable that needs no DLL beyond Windows' own: the C and C++ runtimes and the thread library
# linked in (the engine's link option -static), and the data copied beside.

include(${CMAKE_CURRENT_LIST_DIR}/ZarvoCrossLibraries.cmake)
zarvo_cross_libraries(windows "${ZARVO_WINDOWS_PREFIX}")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)

add_custom_target(zarvo_data ALL
  ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/data ${PROJECT_BINARY_DIR}/data)
