# The static libraries of a cross build (Windows, web), built from source by the project in
# cmake/libraries and kept in the cache, ${XDG_CACHE_HOME:-~/.cache}/zarvo/, in a folder named for
# a hash of everything that decides them: that project's files (versions, checksums, options,
# patches), the compiler and its version, and the build type. Sets ZARVO_LIBRARIES_PREFIX to the
# folder given (a prefix of the user's own), or else to that folder, building it first where the
# cache does not hold it yet: at configure time, since the
# engine's build reads the libraries' pkg-config files then. The libraries are built in parallel,
# on CMAKE_BUILD_PARALLEL_LEVEL jobs (default: the machine's cores), with their progress shown.

set(ZARVO_DEPS_SOURCES $ENV{ZARVO_DEPS_SOURCES} CACHE PATH
  "The folder of the cross builds' library sources (cmake/libraries/sources.cmake names them)")

function(zarvo_cross_libraries platform given)
  if(given)
    set(ZARVO_LIBRARIES_PREFIX ${given} PARENT_SCOPE)
    return()
  endif()
  set(project ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/libraries)
  set(build_type ${CMAKE_BUILD_TYPE})
  if(NOT build_type)
    set(build_type Release)
  endif()
  file(GLOB_RECURSE files ${project}/*)
  list(SORT files)
  set(fingerprint "${platform} ${build_type} ${CMAKE_C_COMPILER_ID} ${CMAKE_C_COMPILER_VERSION}")
  foreach(file IN LISTS files)
    file(SHA256 ${file} hash)
    string(APPEND fingerprint " ${hash}")
  endforeach()
  string(SHA256 key "${fingerprint}")
  string(SUBSTRING ${key} 0 16 key)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache $ENV{XDG_CACHE_HOME}/zarvo)
  else()
    set(cache $ENV{HOME}/.cache/zarvo)
  endif()
  set(prefix ${cache}/${platform}-libraries-${key})
  set(ZARVO_LIBRARIES_PREFIX ${prefix} PARENT_SCOPE)
  if(IS_DIRECTORY ${prefix})
    return()
  endif()

  set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  if(NOT jobs)
    cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
  endif()
  message(STATUS "ZarvoEngine: building the ${platform} libraries on ${jobs} jobs into ${prefix}")
  set(build ${CMAKE_BINARY_DIR}/zarvo-libraries)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${build} -G ${CMAKE_GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${build_type}
    -DZARVO_DEPS_SOURCES=${ZARVO_DEPS_SOURCES} -DZARVO_LIBRARIES_PREFIX=${prefix}
    RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --parallel ${jobs}
      RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "ZarvoEngine: the ${platform} libraries could not be built (above)")
  endif()
endfunction()
