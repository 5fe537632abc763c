# The web build, configured with Debian's emscripten (emcmake): the engine, the demo program and
# the example games, each a page of its own (cmake/ZarvoWebPage.cmake). The libraries are static
# WebAssembly libraries in the folder ZARVO_WEB_PREFIX names, or, when it is not given, built from
# source into the cache (cmake/ZarvoCrossLibraries.cmake); Allegro runs on SDL there, in a WebGL
# canvas. Allegro, Lua and the JSON headers as every cross-build has them (cmake/cross.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/ZarvoCrossLibraries.cmake)
zarvo_cross_libraries(web "${ZARVO_WEB_PREFIX}")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZarvoWebPage.cmake)
# The engine's code, the demo's and the examples', compiled for size as the libraries are: the
# page's download is mostly code.
add_compile_options(-Oz)

# The engine's data for games' pages (ZarvoEngine_DATA_DIR in a web build): the window's font cut
# down to Latin-1's characters, U+0020 to U+00FF, with their outlines, hinting and names as they
# are, which draws them as the whole font does in a tenth of the download (34 kB of 343 kB). The
# demo's page keeps the whole font. Made at configure time, so that a game's page can pack it as
# any other file.
find_program(ZARVO_FONT_SUBSETTER pyftsubset REQUIRED)
set(ZARVO_WEB_DATA_DIR ${PROJECT_BINARY_DIR}/web-data)
if(${PROJECT_SOURCE_DIR}/data/Vedra.ttf IS_NEWER_THAN ${ZARVO_WEB_DATA_DIR}/Vedra.ttf)
  file(MAKE_DIRECTORY ${ZARVO_WEB_DATA_DIR})
  execute_process(COMMAND ${ZARVO_FONT_SUBSETTER} ${PROJECT_SOURCE_DIR}/data/Vedra.ttf
    --unicodes=U+0020-007E,U+00A0-00FF --name-IDs=* --name-languages=* --glyph-names
    --notdef-outline --output-file=${ZARVO_WEB_DATA_DIR}/Vedra.ttf
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ZarvoEngine: pyftsubset could not cut down data/Vedra.ttf")
  endif()
  file(COPY ${PROJECT_SOURCE_DIR}/data/Vedra-LICENSE DESTINATION ${ZARVO_WEB_DATA_DIR})
endif()
