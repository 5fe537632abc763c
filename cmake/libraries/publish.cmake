# Moves the libraries built in STAGING to PREFIX in one rename, so that no build ever sees PREFIX
# half made. A build of the same libraries that got there first wins, and this one's copy goes.
get_filename_component(cache ${PREFIX} DIRECTORY)
string(RANDOM LENGTH 8 suffix)
set(partial ${PREFIX}.partial-${suffix})
file(MAKE_DIRECTORY ${cache})
file(COPY ${STAGING}/ DESTINATION ${partial})
# A folder is never renamed over one that holds files: the first build keeps its own.
file(RENAME ${partial} ${PREFIX} RESULT failed)
if(failed)
  file(REMOVE_RECURSE ${partial})
  if(NOT IS_DIRECTORY ${PREFIX})
    message(FATAL_ERROR "ZarvoLibraries: could not make ${PREFIX}: ${failed}")
  endif()
endif()
