# What the cross-builds (Windows, web) share, in the engine's build and in its installed package:
# their libraries are static, built from source into a prefix by scripts/windows-deps or
# scripts/web-deps, and found through pkg-config files that only the cross-build reads
# (PKG_CONFIG_LIBDIR, set before).
#
# - Allegro and Lua: pkg_check_modules makes its imported targets from the shared-library flags,
#   so the targets the Linux build gets from it, PkgConfig::ZARVO_ALLEGRO and PkgConfig::ZARVO_LUA,
#   are made here from the static ones.
# - The JSON library's headers from the host: they are the same for every platform, but the
#   host's include folder cannot be searched by the cross compiler (its C library headers would
#   hide the target's), so the headers are copied into the build folder.

function(zarvo_static_library target)
  # Asked again at every configure: pkg-config's answer is cached by module name, and a new prefix
  # (new library versions or options) keeps the names.
  unset(__pkg_config_checked_${target} CACHE)
  pkg_check_modules(${target} REQUIRED ${ARGN})
  add_library(PkgConfig::${target} INTERFACE IMPORTED)
  set_target_properties(PkgConfig::${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${target}_STATIC_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "${${target}_STATIC_LDFLAGS}")
endfunction()

set(ZARVO_STATIC_ALLEGRO_MODULES ${ZARVO_ALLEGRO_MODULES})
list(TRANSFORM ZARVO_STATIC_ALLEGRO_MODULES REPLACE "-5$" "-static-5")
zarvo_static_library(ZARVO_ALLEGRO ${ZARVO_STATIC_ALLEGRO_MODULES})
set_property(TARGET PkgConfig::ZARVO_ALLEGRO PROPERTY INTERFACE_COMPILE_DEFINITIONS
  ALLEGRO_STATICLINK)
zarvo_static_library(ZARVO_LUA ${ZARVO_LUA_MODULE})

# ZARVO_JSON_INCLUDE_DIR: the headers' copy (the installed package names its own).
if(NOT ZARVO_JSON_INCLUDE_DIR)
  find_path(ZARVO_HOST_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
    NO_DEFAULT_PATH REQUIRED)
  file(COPY ${ZARVO_HOST_JSON_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/host-include)
  set(ZARVO_JSON_INCLUDE_DIR ${CMAKE_BINARY_DIR}/host-include)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${ZARVO_JSON_INCLUDE_DIR})
