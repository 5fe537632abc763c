# The Windows build's libraries, cross-compiled with cmake/mingw-w64.cmake: the engine and the demo
# program only (the tests drive the program from the Linux build).
#
# - Allegro, static, from the folder scripts/windows-deps installs it into. pkg_check_modules
#   makes its imported targets from the shared-library flags, so the target the Linux build gets
#   from it, PkgConfig::ZARVO_ALLEGRO, is made here from the static ones.
# - The JSON library's headers from the host: they are the same for every platform, but the
#   host's include folder cannot be searched by the cross compiler (its C library headers would
#   hide MinGW-w64's), so the headers are copied into the build folder.
# - No Lua: Debian has no Lua for MinGW-w64, so Data::PrintTable is not built.
# - One executable that needs no DLL beyond Windows' own: the C and C++ runtimes and the thread
#   library linked in, and the program's data/ copied beside it.

pkg_check_modules(ZARVO_ALLEGRO REQUIRED
  allegro-static-5 allegro_primitives-static-5 allegro_image-static-5 allegro_font-static-5
  allegro_ttf-static-5 allegro_audio-static-5 allegro_acodec-static-5)
add_library(PkgConfig::ZARVO_ALLEGRO INTERFACE IMPORTED)
set_target_properties(PkgConfig::ZARVO_ALLEGRO PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS ALLEGRO_STATICLINK
  INTERFACE_INCLUDE_DIRECTORIES "${ZARVO_ALLEGRO_STATIC_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES "${ZARVO_ALLEGRO_STATIC_LDFLAGS}")

find_path(ZARVO_HOST_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
  NO_DEFAULT_PATH REQUIRED)
file(COPY ${ZARVO_HOST_JSON_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/host-include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/host-include)

add_link_options(-static)
add_custom_target(zarvo_data ALL
  ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/data)
