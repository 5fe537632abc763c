# The library sources of the cross builds: each archive under the names it may have in
# ZARVO_DEPS_SOURCES (ours first, then Debian's source package's, from `apt-get source`), its
# checksum and where it comes from.

set(ZARVO_SOURCES
  "zlib|zlib-1.2.13.tar.bz2 zlib_1.2.13.dfsg.orig.tar.bz2|71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1|Debian 12's zlib source (apt-get source zlib)"
  "libpng|libpng-1.6.39.tar.gz libpng1.6_1.6.39.orig.tar.gz|a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441|Debian 12's libpng source (apt-get source libpng1.6)"
  "freetype|freetype-2.12.1.tar.xz freetype_2.12.1+dfsg.orig.tar.xz|7dedb6b9adf331559daea614a83b8de42a753e685ec8e1c4bdb4529eb880b0d1|Debian 12's FreeType source (apt-get source freetype)"
  "sdl2|sdl2-2.26.5.tar.gz libsdl2_2.26.5+dfsg.orig.tar.gz|b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3|Debian 12's SDL2 source (apt-get source libsdl2)"
  "lua|lua-5.3.6.tar.gz lua5.3_5.3.6.orig.tar.gz|fc5fd69bb8736323f026672b1b7235da613d7177e72558893a0bdcd320466d60|Debian 12's Lua 5.3 source (apt-get source lua5.3)"
  "ogg|libogg-1.3.5.tar.gz libogg_1.3.5.orig.tar.gz|71a242330f15fb7205bc3cca571eeb4111b0e01aca70cdd8cb7e438860af5647|libogg's release tag v1.3.5"
  "vorbis|libvorbis-1.3.7.tar.gz libvorbis_1.3.7.orig.tar.gz|54ae803956b403a0e0ed34f9b79df1f4a5704e0621ba1b77a10cfbe17b23533c|libvorbis's release tag v1.3.7"
  "enet|enet-1.3.17.tar.gz enet_1.3.17+ds.orig.tar.gz|880a92896a24079b769e2680e5f7e9aac2ce3c392b661c31d84006c1c1b1e509|ENet's release tag v1.3.17"
  "allegro|allegro-5.2.8.0.tar.gz|6f1ed115b98a653fd8da3b27496785ee8c3c03a654de589e177f6382fc423f9f|Allegro's 5.2.8.0 release source")

# Sets ZARVO_ARCHIVE_<library> and ZARVO_SHA256_<library> for each library named. An archive
# that is there with another checksum is refused, and missing ones are listed with where to get
# them: one line each, as they are (an error's message would be wrapped).
function(zarvo_find_sources)
  set(missing)
  foreach(entry IN LISTS ZARVO_SOURCES)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 library)
    if(NOT library IN_LIST ARGN)
      continue()
    endif()
    list(GET entry 1 names)
    list(GET entry 2 expected)
    list(GET entry 3 origin)
    string(REPLACE " " ";" names "${names}")
    set(found)
    foreach(name IN LISTS names)
      set(path ${ZARVO_DEPS_SOURCES}/${name})
      if(ZARVO_DEPS_SOURCES AND EXISTS ${path})
        file(SHA256 ${path} actual)
        if(NOT actual STREQUAL expected)
          message(NOTICE "ZarvoLibraries: refused ${path}: its sha256 is ${actual}, expected "
            "${expected}")
          message(FATAL_ERROR "ZarvoLibraries: an archive is not the one expected (above)")
        endif()
        set(found ${path})
        break()
      endif()
    endforeach()
    if(found)
      set(ZARVO_ARCHIVE_${library} ${found} PARENT_SCOPE)
      set(ZARVO_SHA256_${library} ${expected} PARENT_SCOPE)
    else()
      list(JOIN names " or " names)
      list(APPEND missing "- ${names}: ${origin}, sha256 ${expected}")
    endif()
  endforeach()
  if(missing)
    message(NOTICE "ZarvoLibraries: set ZARVO_DEPS_SOURCES to a folder holding these library "
      "sources (either name will do; it is now \"${ZARVO_DEPS_SOURCES}\"):")
    foreach(line IN LISTS missing)
      message(NOTICE "${line}")
    endforeach()
    message(FATAL_ERROR "ZarvoLibraries: library sources are missing (above)")
  endif()
endfunction()
