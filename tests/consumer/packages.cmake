# unpack_packages(build folder): makes the packages of a game's build (zarvo_package) and unpacks
# each into an empty folder of its own in `folder`, named by its kind: tar.gz, zip, deb.
# expect_package_files(folder files...): stops when one of the files is not in the folder.
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

function(unpack_packages build folder)
  file(REMOVE_RECURSE ${folder})
  run(${CMAKE_COMMAND} --build ${build} --target package)
  file(GLOB packages ${build}/*.tar.gz ${build}/*.zip ${build}/*.deb)
  if(NOT packages)
    message(FATAL_ERROR "${build} made no package")
  endif()
  foreach(package IN LISTS packages)
    string(REGEX MATCH "(tar\\.gz|zip|deb)$" kind ${package})
    if(kind STREQUAL deb)
      run(dpkg-deb -x ${package} ${folder}/deb)
    else()
      file(ARCHIVE_EXTRACT INPUT ${package} DESTINATION ${folder}/${kind})
    endif()
  endforeach()
endfunction()

function(expect_package_files folder)
  foreach(name IN LISTS ARGN)
    if(NOT EXISTS ${folder}/${name})
      message(FATAL_ERROR "${folder}/${name} is not in the package")
    endif()
  endforeach()
endfunction()
