# The Windows build's libraries, cross-compiled with cmake/mingw-w64.cmake: the engine and the demo
# program only (the tests drive the program from the Linux build). Allegro, Lua and the JSON
# headers as every cross-build has them (cmake/cross.cmake); one executable that needs no DLL
# beyond Windows' own: the C and C++ runtimes and the thread library linked in, and the program's
# data/ copied beside it.

include(cmake/cross.cmake)

add_link_options(-static)
add_custom_target(zarvo_data ALL
  ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/data)
