# Installs ENet's static library, its headers and a pkg-config file under the name Debian gives it
# (libenet): ENet's own CMakeLists.txt builds the library and installs nothing. Read into ENet's
# project (CMAKE_PROJECT_INCLUDE), and run once its CMakeLists.txt has made the library.
function(zarvo_install_enet)
  install(TARGETS enet ARCHIVE DESTINATION lib)
  install(DIRECTORY include/enet DESTINATION include)
  set(system_libraries)
  if(MINGW)
    set(system_libraries "-lws2_32 -lwinmm")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/libenet.pc "prefix=\${pcfiledir}/../..
Name: libenet
Description: Low-latency UDP networking library supporting optional reliability
Version: 1.3.17
Libs: -L\${prefix}/lib -lenet ${system_libraries}
Cflags: -I\${prefix}/include
")
  install(FILES ${PROJECT_BINARY_DIR}/libenet.pc DESTINATION lib/pkgconfig)
endfunction()
cmake_language(DEFER CALL zarvo_install_enet)
