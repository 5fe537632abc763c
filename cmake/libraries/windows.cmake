# The Windows build's libraries: zlib, FreeType, Lua, libogg, libvorbis, ENet and Allegro.
zarvo_find_sources(zlib freetype lua ogg vorbis enet allegro)

zarvo_zlib(CONFIGURE ${CMAKE_COMMAND} -E env ${zlib_flags} CHOST=x86_64-w64-mingw32
  CC=${CMAKE_C_COMPILER} AR=${CMAKE_AR} RANLIB=${CMAKE_RANLIB})

# FreeType without the optional libraries it can use (compressed fonts, PNG glyphs, shaping):
# the engine loads plain TrueType fonts.
zarvo_library(freetype LICENSES "LICENSE.TXT;docs/FTL.TXT"
  CMAKE_CACHE_ARGS -DFT_DISABLE_ZLIB:BOOL=ON -DFT_DISABLE_BZIP2:BOOL=ON -DFT_DISABLE_PNG:BOOL=ON
  -DFT_DISABLE_HARFBUZZ:BOOL=ON -DFT_DISABLE_BROTLI:BOOL=ON)
zarvo_library(lua LICENSES doc/readme.html
  PATCH_COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/lua/CMakeLists.txt <SOURCE_DIR>)
zarvo_library(ogg LICENSES COPYING CMAKE_CACHE_ARGS -DINSTALL_DOCS:BOOL=OFF)
zarvo_library(vorbis LICENSES COPYING DEPENDS ogg)
zarvo_library(enet LICENSES LICENSE
  CMAKE_CACHE_ARGS -DCMAKE_PROJECT_INCLUDE:FILEPATH=${PROJECT_SOURCE_DIR}/enet-install.cmake)
# Allegro with what the engine uses: Direct3D, DirectInput/XInput, DirectSound, images through
# GDI+ (PNG without libpng), primitives, font, TTF, audio and its codecs with Ogg Vorbis linked in;
# the C and C++ runtimes linked in.
zarvo_library(allegro LICENSES LICENSE.txt DEPENDS "freetype;vorbis"
  CMAKE_CACHE_ARGS -DSHARED:BOOL=OFF -DWANT_STATIC_RUNTIME:BOOL=ON -DPREFER_STATIC_DEPS:BOOL=ON
  -DWANT_DEMO:BOOL=OFF -DWANT_EXAMPLES:BOOL=OFF -DWANT_TESTS:BOOL=OFF -DWANT_DOCS:BOOL=OFF
  -DWANT_D3D:BOOL=ON -DWANT_OPENGL:BOOL=OFF -DWANT_DSOUND:BOOL=ON -DWANT_OPENAL:BOOL=OFF
  -DWANT_NATIVE_IMAGE_LOADER:BOOL=ON -DWANT_IMAGE_JPG:BOOL=OFF -DWANT_IMAGE_PNG:BOOL=OFF
  -DWANT_IMAGE_WEBP:BOOL=OFF -DWANT_IMAGE_FREEIMAGE:BOOL=OFF
  -DWANT_VORBIS:BOOL=ON -DWANT_ACODEC_DYNAMIC_LOAD:BOOL=OFF -DWANT_FLAC:BOOL=OFF
  -DWANT_OPUS:BOOL=OFF -DWANT_MODAUDIO:BOOL=OFF -DWANT_MP3:BOOL=OFF
  -DWANT_COLOR:BOOL=OFF -DWANT_MEMFILE:BOOL=OFF -DWANT_PHYSFS:BOOL=OFF
  -DWANT_NATIVE_DIALOG:BOOL=OFF -DWANT_VIDEO:BOOL=OFF)
