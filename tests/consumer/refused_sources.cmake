# The Windows build configured with library sources that are not the ones expected, and an empty
# cache, so that it must build its libraries: it stops before building anything, with one line
# naming the archive and the checksum expected. SOURCE_DIR: the engine; DEPS_SOURCES: the real
# archives; WORK_DIR: scratch.
# case: what is done to the folder of sources, and the line expected.
set(lua_sha256 fc5fd69bb8736323f026672b1b7235da613d7177e72558893a0bdcd320466d60)
set(enet_sha256 880a92896a24079b769e2680e5f7e9aac2ce3c392b661c31d84006c1c1b1e509)
set(cases altered missing)
set(altered_file lua-5.3.6.tar.gz)
set(altered_line "ZarvoLibraries: refused @SOURCES@/lua-5.3.6.tar.gz: its sha256 is [0-9a-f]+, expected ${lua_sha256}\n")
set(missing_file enet-1.3.17.tar.gz)
set(missing_line "\n- enet-1.3.17.tar.gz or enet_1.3.17\\+ds.orig.tar.gz: ENet's release tag v1.3.17, sha256 ${enet_sha256}\n")

foreach(case IN LISTS cases)
  set(sources ${WORK_DIR}/${case}/sources)
  file(REMOVE_RECURSE ${WORK_DIR}/${case})
  file(MAKE_DIRECTORY ${sources} ${WORK_DIR}/${case}/cache)
  file(GLOB archives ${DEPS_SOURCES}/*.tar.*)
  foreach(archive IN LISTS archives)
    get_filename_component(name ${archive} NAME)
    if(NOT name STREQUAL ${case}_file)
      file(CREATE_LINK ${archive} ${sources}/${name} SYMBOLIC)
    endif()
  endforeach()
  if(case STREQUAL altered)
    file(WRITE ${sources}/${altered_file} "not Lua")
  endif()

  set(ENV{XDG_CACHE_HOME} ${WORK_DIR}/${case}/cache)
  set(ENV{ZARVO_DEPS_SOURCES} ${sources})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/${case}/build
    -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE "@SOURCES@" ${sources} expected "${${case}_line}")
  if(status EQUAL 0 OR NOT output MATCHES "${expected}")
    message(FATAL_ERROR "${case} sources: the build was not refused with the line expected "
      "(status ${status}):\n${output}")
  endif()
  file(GLOB built ${WORK_DIR}/${case}/cache/zarvo/*)
  if(built)
    message(FATAL_ERROR "${case} sources: the cache holds ${built}")
  endif()
endforeach()
