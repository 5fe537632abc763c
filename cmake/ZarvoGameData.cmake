# zarvo_game_data(target files and folders...): what the game `target` reads in its data/ folder,
# named once for every platform. Files go in under their names, folders with their contents:
# - on the desktop (Linux, Windows), copied beside the executable as data/ after each build;
# - on the web, packed as the page's data/ by zarvo_web_page;
# - in the game's packages (zarvo_package), beside the program.
# Name the data before zarvo_web_page and zarvo_package, which read it (the target's property
# ZARVO_GAME_DATA). The engine's own files, such as the window's TrueType font, are in
# ZarvoEngine_DATA_DIR.
function(zarvo_game_data target)
  set_property(TARGET ${target} APPEND PROPERTY ZARVO_GAME_DATA ${ARGN})
  if(EMSCRIPTEN)
    return()
  endif()
  set(copies COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/data)
  foreach(path IN LISTS ARGN)
    if(IS_DIRECTORY ${path})
      list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${path}
        $<TARGET_FILE_DIR:${target}>/data)
    else()
      list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${path}
        $<TARGET_FILE_DIR:${target}>/data)
    endif()
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD ${copies} VERBATIM)
endfunction()
