# Builds the example games the two ways a user builds a game on the engine, from scratch:
#   WORK_DIR/installed, WORK_DIR/catch: pong and the walkthrough's game, each out of tree
#                       against the engine installed from BINARY_DIR into WORK_DIR/prefix
#                       (find_package);
#   WORK_DIR/catch-clang: the walkthrough's game again, with clang, whose default standard is older
#                       than the engine's headers need: the engine's target brings C++17;
#   WORK_DIR/parts, WORK_DIR/no-such-part: the installed engine asked for its parts as
#                       components, then for one it does not have, which fails by name;
#   WORK_DIR/subdirectory: a project that adds SOURCE_DIR as a subdirectory, with pong.
# FLAGS: compiler and linker flags both builds need (the sanitizers of an instrumented engine).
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
