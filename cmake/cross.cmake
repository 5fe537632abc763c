# What the cross-builds (Windows, web) share, in the engine's build and in its installed package:
# their libraries are static, built from source into ZARVO_LIBRARIES_PREFIX
# (cmake/ZarvoLibraries.cmake finds them there), and the JSON library's headers come from the
# host: they are the same for every platform, but the host's include folder cannot be searched by
# the cross compiler (its C library headers would hide the target's), so the headers are copied
# into the build folder.

include(${CMAKE_CURRENT_LIST_DIR}/ZarvoLibraries.cmake)
if(ZarvoLibraries_MISSING)
  message(FATAL_ERROR "ZarvoEngine: ${ZARVO_LIBRARIES_PREFIX} lacks ${ZarvoLibraries_MISSING}")
endif()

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
