# zarvo_package(target [NAME name] [VERSION version] [MAINTAINER "Name <mail>"]
#               [DESCRIPTION text] [LICENSE file] [DATA files and folders...])
# makes the game `target` a download with CPack (`cmake --build B --target package`, or `cpack` in
# B), for the platform it is built for:
# - Linux: a .tar.gz of a folder holding the program, its data/ and licenses/, and a .deb that puts
#   them in /usr/lib/<name>/, the command in /usr/games/ (a link: the program finds data/ beside
#   its real self), the licences in /usr/share/doc/<name>/ with a copyright file naming them all,
#   and depends on the Debian packages of the shared libraries the program links (dpkg-shlibdeps);
# - Windows: a .zip of a folder holding the .exe, its data/ and licenses/;
# - the web: a .zip of the page zarvo_web_page made (index.html, .js, .wasm, .data, .data.js) with
#   its licenses/, index.html at the top, as static hosts take it.
# DATA: what the program reads in data/ beside it, files under their names, folders with their
# contents, besides what zarvo_game_data named before (unused on the web, where the page packs its
# data). licenses/ holds the engine's
# (ZarvoEngine_LICENSES_DIR: the engine, the window's font, the JSON library and, in a cross build,
# the static libraries) and the game's own LICENSE file, if named. The name defaults to the
# project's in lower case, the version to the project's, the description to the project's.
#
# CPack makes one set of packages per top-level project: a game whose project() is not the
# top-level one (the examples in the engine's own tree) gets none, and its build is left as it is.
function(zarvo_package target)
  if(NOT PROJECT_IS_TOP_LEVEL)
    return()
  endif()
  cmake_parse_arguments(PACKAGE "" "NAME;VERSION;MAINTAINER;DESCRIPTION;LICENSE" "DATA" ${ARGN})
  get_property(game_data TARGET ${target} PROPERTY ZARVO_GAME_DATA)
  list(APPEND PACKAGE_DATA ${game_data})
  string(TOLOWER ${PROJECT_NAME} default_name)
  set(default_version ${PROJECT_VERSION})
  if(NOT default_version)
    set(default_version 0.1)
  endif()
  set(default_description ${PROJECT_DESCRIPTION})
  if(NOT default_description)
    set(default_description "${PROJECT_NAME}, a game made with ZarvoEngine")
  endif()
  set(default_maintainer "The ${PROJECT_NAME} developers")
  foreach(field name version description maintainer)
    string(TOUPPER ${field} option)
    if(NOT PACKAGE_${option})
      set(PACKAGE_${option} ${default_${field}})
    endif()
  endforeach()

  set(licenses ${CMAKE_CURRENT_BINARY_DIR}/zarvo-package/licenses)
  file(REMOVE_RECURSE ${licenses})
  file(COPY ${ZarvoEngine_LICENSES_DIR}/ DESTINATION ${licenses})
  if(PACKAGE_LICENSE)
    file(COPY ${PACKAGE_LICENSE} DESTINATION ${licenses}/${PACKAGE_NAME})
  endif()

  # The folder as it is played: component `game`, the whole of `cmake --install`. On the web, the
  # page as it is served.
  install(DIRECTORY ${licenses} DESTINATION . COMPONENT game)
  if(EMSCRIPTEN)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/index.html $<TARGET_FILE:${target}>
      $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.wasm
      ${CMAKE_CURRENT_BINARY_DIR}/${target}.data ${CMAKE_CURRENT_BINARY_DIR}/${target}.data.js
      DESTINATION . COMPONENT game)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME web)
  else()
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
    # Each layout: its component, the program's folder.
    set(layouts game .)
    if(WIN32)
      set(CPACK_GENERATOR ZIP)
    else()
      set(CPACK_GENERATOR TGZ DEB)
      list(APPEND layouts debian lib/${PACKAGE_NAME})
    endif()
    while(layouts)
      list(POP_FRONT layouts component folder)
      set(exclude)
      if(component STREQUAL debian)
        set(exclude EXCLUDE_FROM_ALL)
      endif()
      install(TARGETS ${target} RUNTIME DESTINATION ${folder} COMPONENT ${component} ${exclude})
      foreach(path IN LISTS PACKAGE_DATA)
        if(IS_DIRECTORY ${path})
          install(DIRECTORY ${path}/ DESTINATION ${folder}/data COMPONENT ${component} ${exclude})
        else()
          install(FILES ${path} DESTINATION ${folder}/data COMPONENT ${component} ${exclude})
        endif()
      endforeach()
    endwhile()
  endif()

  if(CPACK_GENERATOR MATCHES DEB)
    # Debian's layout: the command a link to the program, the licences with the documentation,
    # where Debian's own copyright file names them all.
    set(docs share/doc/${PACKAGE_NAME})
    set(program $<TARGET_FILE_NAME:${target}>)
    install(CODE "set(games \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games\")
      file(MAKE_DIRECTORY \${games})
      file(CREATE_LINK ../lib/${PACKAGE_NAME}/${program} \${games}/${program} SYMBOLIC)"
      COMPONENT debian EXCLUDE_FROM_ALL)
    set(copyright "${PACKAGE_NAME}: ${PACKAGE_DESCRIPTION}\n\nWhat it holds comes under the \
licences below, each also in /usr/${docs}/licenses/.\n")
    file(GLOB_RECURSE license_files RELATIVE ${licenses} ${licenses}/*)
    foreach(file IN LISTS license_files)
      file(READ ${licenses}/${file} text)
      string(APPEND copyright "\n==> licenses/${file} <==\n\n${text}")
    endforeach()
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/zarvo-package/copyright "${copyright}")
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zarvo-package/copyright DESTINATION ${docs}
      COMPONENT debian EXCLUDE_FROM_ALL)
    install(DIRECTORY ${licenses} DESTINATION ${docs} COMPONENT debian EXCLUDE_FROM_ALL)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  endif()

  # Each generator takes its own layout (the .deb its folders from /); the other components (an
  # engine added as a subdirectory installs its own files) stay out of the packages.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/zarvo-package/components.cmake)
  file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "if(CPACK_GENERATOR STREQUAL DEB)
  set(CPACK_COMPONENTS_ALL debian)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_COMPONENTS_ALL game)
endif()
")
  set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
  set(CPACK_PACKAGE_VERSION ${PACKAGE_VERSION})
  set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
  set(CPACK_PACKAGE_VENDOR ${PACKAGE_MAINTAINER})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PACKAGE_DESCRIPTION})
  include(CPack)
endfunction()
