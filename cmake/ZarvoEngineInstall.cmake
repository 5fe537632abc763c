# Installs the engine as a CMake package (find_package(ZarvoEngine CONFIG [COMPONENTS part...])
# then ZarvoEngine::engine and the parts ZarvoEngine::<part>, ZARVO_PARTS) for the platform it is
# built for: Linux, Windows (cross-built) or the web. Each has the public headers
# (ZARVO_PUBLIC_HEADERS) in include/zarvo/ and the engine's data files. Linux adds the demo
# program. A cross-built package brings the static libraries it was built with and the JSON
# library's headers, found from where the package lies, so that it can be moved; the web package
# brings zarvo_web_page, the Windows package the toolchain file a game configures with. Every
# package brings zarvo_package and the licences a game's packages carry.
include(CMakePackageConfigHelpers)

set(ZARVO_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZarvoEngine)
if(WIN32)
  set(ZARVO_PLATFORM Windows)
elseif(EMSCRIPTEN)
  set(ZARVO_PLATFORM web)
else()
  set(ZARVO_PLATFORM Linux)
endif()

list(TRANSFORM ZARVO_PARTS PREPEND zarvo_ OUTPUT_VARIABLE ZARVO_PART_TARGETS)
install(TARGETS zarvo_engine ${ZARVO_PART_TARGETS} EXPORT ZarvoEngineTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/zarvo-parts)
list(TRANSFORM ZARVO_PUBLIC_HEADERS PREPEND include/zarvo/ OUTPUT_VARIABLE ZARVO_PUBLIC_HEADER_FILES)
install(FILES ${ZARVO_PUBLIC_HEADER_FILES} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zarvo)
install(EXPORT ZarvoEngineTargets NAMESPACE ZarvoEngine:: DESTINATION ${ZARVO_PACKAGE_DIR})

set(ZARVO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zarvo/data)
set(ZARVO_JSON_DIR ${CMAKE_INSTALL_INCLUDEDIR}/zarvo-json)
set(ZARVO_LIBRARIES_DIR ${CMAKE_INSTALL_LIBDIR}/zarvo-libraries)
set(ZARVO_LICENSES_DIR ${CMAKE_INSTALL_DATADIR}/zarvo/licenses)
configure_package_config_file(cmake/ZarvoEngineConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ZarvoEngineConfig.cmake INSTALL_DESTINATION ${ZARVO_PACKAGE_DIR}
  PATH_VARS ZARVO_DATA_DIR ZARVO_JSON_DIR ZARVO_LIBRARIES_DIR ZARVO_LICENSES_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZarvoEngineConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
# A package is for the platform it was built for only, so that a search goes on past the others
# (a cross-build that also looks in the host's folders).
file(APPEND ${CMAKE_CURRENT_BINARY_DIR}/ZarvoEngineConfigVersion.cmake "
if(NOT CMAKE_SYSTEM_NAME STREQUAL \"${CMAKE_SYSTEM_NAME}\")
  set(PACKAGE_VERSION \"\${PACKAGE_VERSION} (${CMAKE_SYSTEM_NAME})\")
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
")
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/ZarvoEngineConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ZarvoEngineConfigVersion.cmake
  cmake/ZarvoGameData.cmake
  cmake/ZarvoLibraries.cmake
  cmake/ZarvoPackage.cmake
  DESTINATION ${ZARVO_PACKAGE_DIR})
install(DIRECTORY ${ZarvoEngine_DATA_DIR}/ DESTINATION ${ZARVO_DATA_DIR})

# The licences of what a game's program holds, one folder each, for its packages: the engine's,
# the window font's, the JSON library's (compiled in), on Linux SDL's for its database of pads
# (compiled in: src/platform/SdlPadMappings.cpp) and, in a cross build, those of the static
# libraries, which their build keeps in the libraries' prefix (SDL2's among them on the web).
set(ZarvoEngine_LICENSES_DIR ${PROJECT_BINARY_DIR}/licenses)
file(REMOVE_RECURSE ${ZarvoEngine_LICENSES_DIR})
file(COPY ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${ZarvoEngine_LICENSES_DIR}/ZarvoEngine)
file(COPY ${PROJECT_SOURCE_DIR}/data/Vedra-LICENSE DESTINATION ${ZarvoEngine_LICENSES_DIR}/Vedra)
if(ZARVO_PLATFORM STREQUAL Linux)
  configure_file(${PROJECT_SOURCE_DIR}/src/platform/SdlPadMappings-LICENSE.txt
    ${ZarvoEngine_LICENSES_DIR}/SDL2/LICENSE.txt COPYONLY)
endif()
find_file(ZARVO_JSON_COPYRIGHT copyright PATHS /usr/share/doc/nlohmann-json3-dev NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${ZARVO_JSON_COPYRIGHT} DESTINATION ${ZarvoEngine_LICENSES_DIR}/nlohmann-json)
if(ZARVO_LIBRARIES_PREFIX AND EXISTS ${ZARVO_LIBRARIES_PREFIX}/share/licenses)
  file(COPY ${ZARVO_LIBRARIES_PREFIX}/share/licenses/ DESTINATION ${ZarvoEngine_LICENSES_DIR})
endif()
install(DIRECTORY ${ZarvoEngine_LICENSES_DIR}/ DESTINATION ${ZARVO_LICENSES_DIR})
if(NOT PROJECT_IS_TOP_LEVEL)
  set(ZarvoEngine_LICENSES_DIR ${ZarvoEngine_LICENSES_DIR} PARENT_SCOPE)
endif()

if(ZARVO_PLATFORM STREQUAL Linux)
  # The demo reads data/ from its working directory: run it from share/zarvo (the data folder's
  # parent).
  install(TARGETS zarvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  return()
endif()

# The static libraries the engine was built with, their pkg-config files and the headers a game
# needs, in a folder of the package's own, found from where the package is (their licences are
# with the others, ZarvoEngine_LICENSES_DIR).
install(FILES cmake/cross.cmake DESTINATION ${ZARVO_PACKAGE_DIR})
install(DIRECTORY ${ZARVO_LIBRARIES_PREFIX}/lib/ DESTINATION ${ZARVO_LIBRARIES_DIR}/lib
  FILES_MATCHING PATTERN "*.a" PATTERN "*.pc" PATTERN cmake EXCLUDE)
install(DIRECTORY ${ZARVO_LIBRARIES_PREFIX}/include DESTINATION ${ZARVO_LIBRARIES_DIR})
install(DIRECTORY ${ZARVO_JSON_INCLUDE_DIR}/nlohmann DESTINATION ${ZARVO_JSON_DIR})
if(ZARVO_PLATFORM STREQUAL web)
  install(FILES cmake/ZarvoWebPage.cmake cmake/web-page.html cmake/web-runtime-functions.txt
    cmake/web-never-waiting-functions.txt DESTINATION ${ZARVO_PACKAGE_DIR})
  return()
endif()

# The toolchain file: this build's own, which looks for libraries and packages in the libraries'
# prefix and in the package's own.
file(RELATIVE_PATH ZARVO_PACKAGE_TO_PREFIX /${ZARVO_PACKAGE_DIR} /)
file(READ cmake/mingw-w64.cmake ZARVO_TOOLCHAIN)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows-toolchain.cmake
  "# A game built for Windows against the ZarvoEngine package beside this file:\n"
  "#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=<this file> "
  "-DCMAKE_PREFIX_PATH=<the package's prefix>\n"
  "get_filename_component(ZARVO_PACKAGE_PREFIX "
  "\"\${CMAKE_CURRENT_LIST_DIR}/${ZARVO_PACKAGE_TO_PREFIX}\" ABSOLUTE)\n"
  "set(ZARVO_WINDOWS_PREFIX \${ZARVO_PACKAGE_PREFIX}/${ZARVO_LIBRARIES_DIR} \${ZARVO_PACKAGE_PREFIX})\n\n"
  "${ZARVO_TOOLCHAIN}")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows-toolchain.cmake DESTINATION ${ZARVO_PACKAGE_DIR})
