# Builds the example games the two ways a user builds a game on the engine, from scratch:
#   WORK_DIR/installed, WORK_DIR/catch, WORK_DIR/platformer: pong, the walkthrough's game and
#                       the platformer, each out of tree against the engine installed from
#                       BINARY_DIR into WORK_DIR/prefix (find_package);
#   WORK_DIR/catch-packages: catch's packages (zarvo_package), the .tar.gz and the .deb unpacked,
#                       the .deb's dependencies checked against what the program links;
#   WORK_DIR/catch-clang: the walkthrough's game again, with clang, whose default standard is older
#                       than the engine's headers need: the engine's target brings C++17;
#   WORK_DIR/parts, WORK_DIR/no-such-part: the installed engine asked for its parts as
#                       components, then for one it does not have, which fails by name;
#   WORK_DIR/subdirectory: a project that adds SOURCE_DIR as a subdirectory, with pong.
# FLAGS: compiler and linker flags both builds need (the sanitizers of an instrumented engine).
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(configure -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")

run(${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/pong -B ${WORK_DIR}/installed ${configure}
  -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/installed)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/catch -B ${WORK_DIR}/catch ${configure}
  -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/catch)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/platformer -B ${WORK_DIR}/platformer ${configure}
  -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/platformer)
include(${CMAKE_CURRENT_LIST_DIR}/packages.cmake)
unpack_packages(${WORK_DIR}/catch ${WORK_DIR}/catch-packages)
expect_package_files(${WORK_DIR}/catch-packages/tar.gz/catch-1.0-Linux catch data/catch.wav
  licenses/ZarvoEngine/LICENSE licenses/Vedra/Vedra-LICENSE licenses/nlohmann-json/copyright
  licenses/SDL2/LICENSE.txt)
set(deb ${WORK_DIR}/catch-packages/deb)
expect_package_files(${deb} usr/games/catch usr/lib/catch/data/catch.wav
  usr/share/doc/catch/copyright usr/share/doc/catch/licenses/ZarvoEngine/LICENSE)
# Each library the program links comes from a package the .deb depends on.
file(GLOB package ${WORK_DIR}/catch/*.deb)
execute_process(COMMAND dpkg-deb -f ${package} Depends OUTPUT_VARIABLE depends
  COMMAND_ERROR_IS_FATAL ANY)
# The package names alone: "a (>= 1), b | c" as a;b;c.
string(REGEX REPLACE " *\\([^)]*\\)| " "" depended "${depends}")
string(REGEX REPLACE "[,|\n]+" ";" depended "${depended}")
execute_process(COMMAND readelf -d ${deb}/usr/lib/catch/catch OUTPUT_VARIABLE dynamic
  COMMAND_ERROR_IS_FATAL ANY)
# Whole "[name]" each: an unmatched bracket would join the list's items.
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "catch links no shared library")
endif()
foreach(library IN LISTS needed)
  string(REGEX REPLACE "Shared library: \\[(.+)\\]" "\\1" library ${library})
  execute_process(COMMAND dpkg -S */${library} OUTPUT_VARIABLE owners COMMAND_ERROR_IS_FATAL ANY)
  # "package:arch, other:arch: /path" lines: the packages' names.
  string(REGEX MATCHALL "(^|\n)[^:,\n]+" owners "${owners}")
  set(declared FALSE)
  foreach(owner IN LISTS owners)
    string(STRIP ${owner} owner)
    if(owner IN_LIST depended)
      set(declared TRUE)
    endif()
  endforeach()
  if(NOT declared)
    message(FATAL_ERROR "catch links ${library} (of ${owners}), which the .deb's Depends lacks: "
      "${depends}")
  endif()
endforeach()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/catch -B ${WORK_DIR}/catch-clang ${configure}
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/catch-clang)

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer/parts -B ${WORK_DIR}/parts ${configure}
  -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DPARTS=audio,images,ttf)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer/parts
  -B ${WORK_DIR}/no-such-part ${configure} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DPARTS=ttf,image
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0 OR NOT output MATCHES "ZarvoEngine has no part image; its parts: ttf, images, audio")
  message(FATAL_ERROR "a part the package does not have was not refused by name:\n${output}")
endif()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/subdirectory ${configure}
  -DZARVO_SOURCE_DIR=${SOURCE_DIR})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/subdirectory -j2 --target pong)
