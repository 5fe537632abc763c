# The web build's libraries, as WebAssembly: zlib, libpng, FreeType, SDL2, Lua, libogg, libvorbis
# and Allegro on its SDL back end. Emscripten's own ports are not used: they download their
# sources at build time.
zarvo_find_sources(zlib libpng freetype sdl2 lua ogg vorbis allegro)

find_program(ZARVO_EMCONFIGURE emconfigure REQUIRED)
find_program(ZARVO_EMMAKE emmake REQUIRED)
zarvo_zlib(CONFIGURE ${CMAKE_COMMAND} -E env ${zlib_flags} ${ZARVO_EMCONFIGURE} MAKE ${ZARVO_EMMAKE})
set(with_zlib -DZLIB_INCLUDE_DIR:PATH=${staging}/include
  -DZLIB_LIBRARY:FILEPATH=${staging}/lib/libz.a)
zarvo_library(libpng LICENSES LICENSE DEPENDS zlib
  CMAKE_CACHE_ARGS -DPNG_SHARED:BOOL=OFF -DPNG_TESTS:BOOL=OFF -DPNG_EXECUTABLES:BOOL=OFF
  ${with_zlib})
# FreeType with the real zlib (its own copy of zlib would clash with it at link), its modules for
# TrueType only (freetype-ftmodule.h), and nothing else optional.
zarvo_library(freetype LICENSES "LICENSE.TXT;docs/FTL.TXT" DEPENDS zlib
  PATCH_COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/freetype-ftmodule.h
  <SOURCE_DIR>/include/freetype/config/ftmodule.h
  CMAKE_CACHE_ARGS -DFT_REQUIRE_ZLIB:BOOL=ON -DFT_DISABLE_BZIP2:BOOL=ON -DFT_DISABLE_PNG:BOOL=ON
  -DFT_DISABLE_HARFBUZZ:BOOL=ON -DFT_DISABLE_BROTLI:BOOL=ON ${with_zlib})
# SDL2 without threads: a page that uses threads needs special headers from its server. Without
# the parts Allegro does not use, which would only add to the download: SDL's 2D renderer (Allegro
# draws with OpenGL ES), haptics, power, locale, URLs, and HID devices (which a browser does not
# give to a page). Sensors stay: Allegro starts every part of SDL but haptics, and SDL refuses to
# start a part it was built without. SDL_LEAN_AND_MEAN leaves out SDL's fast paths for copying
# between its own in-memory surfaces (a fifth of the download), which Allegro uses only for a mouse
# cursor or a window icon: SDL's general copy does the same more slowly. SDL installs its licence
# itself (share/licenses/SDL2).
zarvo_library(sdl2
  CMAKE_CACHE_ARGS -DSDL_SHARED:BOOL=OFF -DSDL_STATIC:BOOL=ON -DSDL_TEST:BOOL=OFF
  -DSDL_THREADS:BOOL=OFF -DSDL_RENDER:BOOL=OFF -DSDL_HAPTIC:BOOL=OFF -DSDL_POWER:BOOL=OFF
  -DSDL_LOCALE:BOOL=OFF -DSDL_MISC:BOOL=OFF -DSDL_HIDAPI:BOOL=OFF
  "-DCMAKE_C_FLAGS:STRING=${CMAKE_C_FLAGS} -DSDL_LEAN_AND_MEAN=1")
zarvo_library(lua LICENSES doc/readme.html
  PATCH_COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/lua/CMakeLists.txt <SOURCE_DIR>)
# libogg's size checks read nonsense under emscripten (7 or 9 for int16_t), and its configure
# then stops: the real sizes are given instead.
zarvo_library(ogg LICENSES COPYING
  CMAKE_CACHE_ARGS -DINSTALL_DOCS:BOOL=OFF
  -DINT16_SIZE:INTERNAL=2 -DHAVE_INT16_SIZE:INTERNAL=TRUE
  -DUINT16_SIZE:INTERNAL=2 -DHAVE_UINT16_SIZE:INTERNAL=TRUE
  -DU_INT16_SIZE:INTERNAL=2 -DHAVE_U_INT16_SIZE:INTERNAL=TRUE
  -DINT32_SIZE:INTERNAL=4 -DHAVE_INT32_SIZE:INTERNAL=TRUE
  -DUINT32_SIZE:INTERNAL=4 -DHAVE_UINT32_SIZE:INTERNAL=TRUE
  -DU_INT32_SIZE:INTERNAL=4 -DHAVE_U_INT32_SIZE:INTERNAL=TRUE
  -DINT64_SIZE:INTERNAL=8 -DHAVE_INT64_SIZE:INTERNAL=TRUE
  -DSHORT_SIZE:INTERNAL=2 -DHAVE_SHORT_SIZE:INTERNAL=TRUE
  -DINT_SIZE:INTERNAL=4 -DHAVE_INT_SIZE:INTERNAL=TRUE
  -DLONG_SIZE:INTERNAL=4 -DHAVE_LONG_SIZE:INTERNAL=TRUE
  -DLONG_LONG_SIZE:INTERNAL=8 -DHAVE_LONG_LONG_SIZE:INTERNAL=TRUE)
# libvorbis as a decoder only: a page plays Ogg Vorbis and never encodes it (the patch says why).
zarvo_library(vorbis LICENSES COPYING DEPENDS ogg
  PATCH_COMMAND patch -p1 -i ${PROJECT_SOURCE_DIR}/libvorbis-1.3.7-decoder.patch
  CMAKE_CACHE_ARGS "-DCMAKE_C_FLAGS:STRING=${CMAKE_C_FLAGS} -DVORBIS_DECODER_ONLY")
# Allegro on SDL (its only back end for the web) with what the engine uses: primitives, images
# (PNG through libpng), font, TTF (with FreeType's zlib, or its check fails and TTF is left out),
# audio on SDL's audio and its codecs with Ogg Vorbis, color and memfile (which the codecs' build
# asks for); with its faults in the web build mended (the patch says which).
zarvo_library(allegro LICENSES LICENSE.txt DEPENDS "libpng;freetype;sdl2;vorbis"
  PATCH_COMMAND patch -p1 -i ${PROJECT_SOURCE_DIR}/allegro-5.2.8-web.patch
  CMAKE_CACHE_ARGS -DALLEGRO_SDL:BOOL=ON -DFREETYPE_ZLIB:BOOL=ON -DWANT_WAIT_EVENT_SLEEP:BOOL=ON
  -DSHARED:BOOL=OFF -DWANT_ALLOW_SSE:BOOL=OFF
  -DWANT_DEMO:BOOL=OFF -DWANT_EXAMPLES:BOOL=OFF -DWANT_TESTS:BOOL=OFF -DWANT_DOCS:BOOL=OFF
  -DWANT_OPENAL:BOOL=OFF -DWANT_ALSA:BOOL=OFF -DWANT_PULSEAUDIO:BOOL=OFF -DWANT_OSS:BOOL=OFF
  -DWANT_IMAGE_JPG:BOOL=OFF -DWANT_IMAGE_WEBP:BOOL=OFF -DWANT_IMAGE_FREEIMAGE:BOOL=OFF
  -DWANT_VORBIS:BOOL=ON -DWANT_ACODEC_DYNAMIC_LOAD:BOOL=OFF -DWANT_FLAC:BOOL=OFF
  -DWANT_OPUS:BOOL=OFF -DWANT_MODAUDIO:BOOL=OFF -DWANT_MP3:BOOL=OFF
  -DWANT_PHYSFS:BOOL=OFF -DWANT_NATIVE_DIALOG:BOOL=OFF -DWANT_VIDEO:BOOL=OFF ${with_zlib}
  -DSDL2_INCLUDE_DIR:PATH=${staging}/include/SDL2 -DSDL2_LIBRARY_TEMP:FILEPATH=${staging}/lib/libSDL2.a
  -DFREETYPE_INCLUDE_DIRS:PATH=${staging}/include/freetype2
  -DFREETYPE_LIBRARY:FILEPATH=${staging}/lib/libfreetype.a
  -DPNG_PNG_INCLUDE_DIR:PATH=${staging}/include -DPNG_LIBRARY:FILEPATH=${staging}/lib/libpng.a
  -DOGG_INCLUDE_DIR:PATH=${staging}/include -DOGG_LIBRARY:FILEPATH=${staging}/lib/libogg.a
  -DVORBIS_INCLUDE_DIR:PATH=${staging}/include
  -DVORBIS_LIBRARY:FILEPATH=${staging}/lib/libvorbis.a
  -DVORBISFILE_LIBRARY:FILEPATH=${staging}/lib/libvorbisfile.a)
