# zarvo_web_page(target [OWN_LOOP] [NOTE text] [files...]), for a game built with emscripten
# (emcmake), in the engine's tree, as its subdirectory or against its installed web package. It
# reads its templates beside this file, so it works from any folder of any project.
#
# How every program is compiled and linked for the page:
# - for a small download (-Oz: its own sources too, like the engine and its libraries), with
#   emscripten's small allocator (emmalloc, 8 kB less than dlmalloc), and the linked wasm given
#   a second pass of Binaryen's optimiser, repeated until it gains nothing (the link's own pass
#   leaves about 1 % that it takes away);
# - no threads, so that any static host serves the page as it is;
# - the file system for the data, which is packed apart, and IndexedDB's for what the program
#   saves in the user's folders, which the page keeps;
# - WebGL as OpenGL ES 2, memory that grows as the program asks for it;
# - the page starts `main` itself (INVOKE_RUN=0, through ccall) so that it learns when the program
#   has ended, with the arguments its address gives (made in the program's memory: malloc and
#   the UTF-8 helpers); it then writes out what the C library and the runtime still hold of the
#   standard output (fflush, FS);
# - SDL's audio needs two of the runtime's functions that the link would otherwise leave out
#   (named in a file: their names begin with a $, which the build tools would expand).
# A game on the engine-owned frame (ZarvoGame) hands its frames to the browser, which calls each
# one: it never waits, and `main` ends by the runtime's exception, leaving the game as it is.
#
# A program with a loop of its own that waits for the frame timer (the demo) is linked with
# ASYNCIFY: the wait gives the browser its turn, unchanged. Every function that may be on the
# stack while the program waits is rebuilt to be able to stop and resume there, which makes it
# larger; the library code that never calls back into the program, so never waits, is left as it
# is (named in a file: FreeType, libpng, zlib, the JSON library, the C++ streams and locales,
# Allegro's image files, software drawing and start-up, SDL's surface copies, start-up and pad
# mappings). The runtime then outlives `main` and reports no exit.
#
# The page: `target`'s .js and .wasm, its .data (the given files and folders and those named
# before by zarvo_game_data, packed as data/, where the program reads them) with the .data.js
# that loads it, and an index.html that starts it. NOTE's text, if given, is a line at the foot of
# the page for its player (what differs in a browser, say), as plain text: it is escaped as HTML.
# The data is packed apart from the program, so that other data can be packed for the same
# program (as the engine's tests do).
function(zarvo_web_page target)
  # PARSE_ARGV: a note may hold semicolons.
  cmake_parse_arguments(PARSE_ARGV 1 PAGE "OWN_LOOP" "NOTE" "")
  set(templates ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(runtime_functions ${templates}/web-runtime-functions.txt)
  set(never_waiting ${templates}/web-never-waiting-functions.txt)
  set(packed)
  set(packed_files)
  get_property(game_data TARGET ${target} PROPERTY ZARVO_GAME_DATA)
  foreach(path IN LISTS PAGE_UNPARSED_ARGUMENTS game_data)
    if(IS_DIRECTORY ${path})
      list(APPEND packed ${path}@data)
      file(GLOB_RECURSE files ${path}/*)
      list(APPEND packed_files ${files})
    else()
      get_filename_component(name ${path} NAME)
      list(APPEND packed ${path}@data/${name})
      list(APPEND packed_files ${path})
    endif()
  endforeach()
  if(packed)
    add_custom_command(OUTPUT ${target}.data ${target}.data.js
      COMMAND ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager ${target}.data --preload ${packed}
      --js-output=${target}.data.js
      DEPENDS ${packed_files} VERBATIM)
  else()
    # No files (the packager makes nothing then): the page's data and its loader are empty.
    add_custom_command(OUTPUT ${target}.data ${target}.data.js
      COMMAND ${CMAKE_COMMAND} -E touch ${target}.data ${target}.data.js VERBATIM)
  endif()
  add_custom_target(${target}_data ALL DEPENDS ${target}.data ${target}.data.js)
  set_target_properties(${target} PROPERTIES SUFFIX .js LINK_DEPENDS ${runtime_functions})
  target_compile_options(${target} PRIVATE -Oz)
  find_program(ZARVO_WASM_OPT wasm-opt REQUIRED)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${ZARVO_WASM_OPT} -Oz --converge ${target}.wasm -o ${target}.wasm VERBATIM)
  target_link_options(${target} PRIVATE
    -Oz -sMALLOC=emmalloc -sFORCE_FILESYSTEM=1 -sFULL_ES2=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
    -sINVOKE_RUN=0 -lidbfs.js
    -sEXPORTED_FUNCTIONS=[_main,_fflush,_malloc]
    -sEXPORTED_RUNTIME_METHODS=[ccall,FS,lengthBytesUTF8,stringToUTF8]
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${runtime_functions})
  if(PAGE_OWN_LOOP)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${never_waiting})
    target_link_options(${target} PRIVATE -sASYNCIFY -sASYNCIFY_REMOVE=@${never_waiting})
  endif()
  set(PROGRAM ${target})
  # The note lies under the canvas, on the root's black (the body's own is taken away), so that
  # where the picture covers the page, in fullscreen, it hides the note. A page without a note is
  # the template as it is.
  set(NOTE_STYLE)
  set(NOTE_LINE)
  if(NOT "${PAGE_NOTE}" STREQUAL "")
    string(REPLACE "&" "&amp;" note "${PAGE_NOTE}")
    string(REPLACE "<" "&lt;" note "${note}")
    string(REPLACE ">" "&gt;" note "${note}")
    string(CONCAT NOTE_STYLE "\n  body { background: none; }"
      "\n  #note { position: fixed; bottom: 0; left: 0; right: 0; z-index: -1; margin: 0;"
      " padding: 4px 8px; font: 14px sans-serif; color: #aaa; text-align: center; }")
    set(NOTE_LINE "\n<p id=\"note\">${note}</p>")
  endif()
  configure_file(${templates}/web-page.html ${CMAKE_CURRENT_BINARY_DIR}/index.html @ONLY)
endfunction()
