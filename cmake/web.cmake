# The web build, configured with Debian's emscripten (emcmake): the engine, the demo program and
# the example games, each a page of its own (cmake/ZarvoWebPage.cmake). The libraries are static
# WebAssembly libraries built by scripts/web-deps into the folder ZARVO_WEB_PREFIX names, or, when
# it is not given (the engine as a game's subdirectory), where the script says it keeps them;
# Allegro runs on SDL there, in a WebGL canvas. Allegro, Lua and the JSON headers as every
# cross-build has them (cmake/cross.cmake).

if(NOT ZARVO_WEB_PREFIX)
  message(STATUS "ZarvoEngine: the web libraries from scripts/web-deps")
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/web-deps ${CMAKE_BINARY_DIR}
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ZarvoEngine: scripts/web-deps could not build the web libraries (above)")
  endif()
  set(ZARVO_WEB_PREFIX ${prefix} CACHE PATH "The web build's libraries (scripts/web-deps)")
endif()
set(ZARVO_LIBRARIES_PREFIX ${ZARVO_WEB_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} ${ZARVO_WEB_PREFIX}/lib/pkgconfig)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZarvoWebPage.cmake)
