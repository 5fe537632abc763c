# Installs the engine as a CMake package (find_package(ZarvoEngine CONFIG) then
# ZarvoEngine::engine), with its public headers (ZARVO_PUBLIC_HEADERS) in include/zarvo/, and the
# demo program with its data files.
include(CMakePackageConfigHelpers)

set(ZARVO_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZarvoEngine)

install(TARGETS zarvo_engine EXPORT ZarvoEngineTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
list(TRANSFORM ZARVO_PUBLIC_HEADERS PREPEND include/ OUTPUT_VARIABLE ZARVO_PUBLIC_HEADER_FILES)
install(FILES ${ZARVO_PUBLIC_HEADER_FILES} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zarvo)
install(EXPORT ZarvoEngineTargets NAMESPACE ZarvoEngine:: DESTINATION ${ZARVO_PACKAGE_DIR})

set(ZARVO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zarvo/data)
configure_package_config_file(cmake/ZarvoEngineConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ZarvoEngineConfig.cmake INSTALL_DESTINATION ${ZARVO_PACKAGE_DIR}
  PATH_VARS ZARVO_DATA_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZarvoEngineConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/ZarvoEngineConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ZarvoEngineConfigVersion.cmake
  cmake/ZarvoEngineDependencies.cmake
  DESTINATION ${ZARVO_PACKAGE_DIR})

# The demo reads data/ from its working directory: run it from share/zarvo (the data folder's
# parent).
install(TARGETS zarvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/ DESTINATION ${ZARVO_DATA_DIR})
