# Builds catch, the walkthrough's game, from a folder of its own as a user builds it for Windows
# and for the web, as the guide's "Your game in a browser" and "Your game for Windows" say:
#   WORK_DIR/catch:         catch's sources, copied out of the engine's tree;
#   WORK_DIR/web-engine, WORK_DIR/web-catch: the engine's web build (WEB_BUILD) installed, and
#                           catch's page built against it (emcmake, CMAKE_PREFIX_PATH only);
#   WORK_DIR/web-catch-packages: that page's package (zarvo_package), a .zip, unpacked;
#   WORK_DIR/web-platformer, WORK_DIR/web-pong: the platformer's page and pong's built so too,
#                           with the images and audio parts, and with the netplay part;
#   WORK_DIR/web-subdirectory: catch's page from a project that adds SOURCE_DIR as a subdirectory,
#                           with the build type of `make web`, whose libraries the cache holds;
#   WORK_DIR/windows-engine, WORK_DIR/windows-catch: the engine's Windows build (WINDOWS_BUILD)
#                           installed, and catch.exe built against it with the package's
#                           toolchain file, then checked to need no DLL beyond Windows' own;
#   WORK_DIR/windows-catch-packages: catch.exe's package, a .zip, unpacked;
#   WORK_DIR/windows-pong, WORK_DIR/windows-platformer: pong.exe and platformer.exe built so too,
#                           which replay recordings made on Linux.
# Each package is installed in one folder and moved to another before a game is built against
# it, with an empty cache (XDG_CACHE_HOME): a package holds what it needs, wherever it lies.
# An empty WEB_BUILD or WINDOWS_BUILD leaves that platform out.
include(${CMAKE_CURRENT_LIST_DIR}/packages.cmake)

function(expect_files folder)
  foreach(name IN LISTS ARGN)
    if(NOT EXISTS ${folder}/${name})
      message(FATAL_ERROR "${folder}/${name} was not built")
    endif()
  endforeach()
endfunction()

# Installs BUILD's package into WORK_DIR/installed, then moves it to FOLDER.
function(install_and_move build folder)
  run(${CMAKE_COMMAND} --install ${build} --prefix ${WORK_DIR}/installed)
  file(RENAME ${WORK_DIR}/installed ${folder})
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/examples/catch ${SOURCE_DIR}/examples/pong
  ${SOURCE_DIR}/examples/platformer DESTINATION ${WORK_DIR})
set(real_cache "$ENV{XDG_CACHE_HOME}")
file(MAKE_DIRECTORY ${WORK_DIR}/empty-cache)
set(page index.html catch.js catch.wasm catch.data catch.data.js)

if(WEB_BUILD)
  # Debian's emscripten runs with Debian's Python and node modules, whichever are first on the path
  # (as the guide says).
  set(ENV{EMSDK_PYTHON} /usr/bin/python3)
  set(ENV{NODE_PATH} /usr/share/nodejs)
  install_and_move(${WEB_BUILD} ${WORK_DIR}/web-engine)
  set(ENV{XDG_CACHE_HOME} ${WORK_DIR}/empty-cache)
  run(emcmake ${CMAKE_COMMAND} -S ${WORK_DIR}/catch -B ${WORK_DIR}/web-catch
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${WORK_DIR}/web-engine)
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/web-catch -j2)
  expect_files(${WORK_DIR}/web-catch ${page})
  unpack_packages(${WORK_DIR}/web-catch ${WORK_DIR}/web-catch-packages)
  expect_package_files(${WORK_DIR}/web-catch-packages/zip ${page} licenses/ZarvoEngine/LICENSE
    licenses/Vedra/Vedra-LICENSE licenses/nlohmann-json/copyright licenses/freetype/FTL.TXT licenses/SDL2/LICENSE.txt)
  # The platformer's page names the images and audio parts, pong's the netplay part (in a
  # browser, the calls that say it has no UDP): the package brings what each links.
  foreach(game platformer pong)
    run(emcmake ${CMAKE_COMMAND} -S ${WORK_DIR}/${game} -B ${WORK_DIR}/web-${game}
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${WORK_DIR}/web-engine)
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/web-${game} -j2)
    expect_files(${WORK_DIR}/web-${game} index.html ${game}.js ${game}.wasm ${game}.data
      ${game}.data.js)
  endforeach()
  set(ENV{XDG_CACHE_HOME} "${real_cache}")

  run(emcmake ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/web-subdirectory
    -DCMAKE_BUILD_TYPE=MinSizeRel -DZARVO_SOURCE_DIR=${SOURCE_DIR} -DGAME_DIR=${WORK_DIR}/catch)
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/web-subdirectory -j2 --target catch catch_data)
  expect_files(${WORK_DIR}/web-subdirectory/game ${page})
endif()

if(WINDOWS_BUILD)
  set(engine ${WORK_DIR}/windows-engine)
  install_and_move(${WINDOWS_BUILD} ${engine})
  set(ENV{XDG_CACHE_HOME} ${WORK_DIR}/empty-cache)
  # A file of each game's data, copied beside it.
  set(catch_data data/catch.wav)
  set(pong_data data/pong.json)
  set(platformer_data data/level.tmj)
  foreach(game catch pong platformer)
    run(${CMAKE_COMMAND} -S ${WORK_DIR}/${game} -B ${WORK_DIR}/windows-${game}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_TOOLCHAIN_FILE=${engine}/lib/cmake/ZarvoEngine/windows-toolchain.cmake
      -DCMAKE_PREFIX_PATH=${engine})
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/windows-${game} -j2)
    expect_files(${WORK_DIR}/windows-${game} ${game}.exe ${${game}_data})
  endforeach()
  unpack_packages(${WORK_DIR}/windows-catch ${WORK_DIR}/windows-catch-packages)
  expect_package_files(${WORK_DIR}/windows-catch-packages/zip/catch-1.0-win64 catch.exe
    data/catch.wav licenses/ZarvoEngine/LICENSE licenses/Vedra/Vedra-LICENSE
    licenses/nlohmann-json/copyright licenses/freetype/FTL.TXT licenses/enet/LICENSE)
  set(ENV{XDG_CACHE_HOME} "${real_cache}")
  # Windows' own DLLs: its system libraries and the C runtime it ships (msvcrt).
  execute_process(COMMAND x86_64-w64-mingw32-objdump -p ${WORK_DIR}/windows-catch/catch.exe
    OUTPUT_VARIABLE imports RESULT_VARIABLE status)
  string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${imports}")
  if(NOT status EQUAL 0 OR NOT dlls)
    message(FATAL_ERROR "catch.exe's imports could not be read")
  endif()
  foreach(dll IN LISTS dlls)
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^dll name: (kernel32|user32|gdi32|gdiplus|advapi32|shell32|shlwapi|ole32|\
oleaut32|winmm|dsound|d3d9|dinput8|xinput[0-9_]+|opengl32|msvcrt|comdlg32|imm32|version)\\.dll$")
      message(FATAL_ERROR "catch.exe needs ${dll}, which is not Windows' own")
    endif()
  endforeach()
endif()
