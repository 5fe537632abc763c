# The libraries the engine is built on, as the targets ZarvoLibraries::<part>, read by the engine's
# own build and by its installed package so that both find the same ones:
#   allegro, primitives, font   what every game links: the engine itself draws with them;
#   ttf, image, audio           TrueType fonts, image files, sound with its codecs: each linked only
#                               by the engine's part of that name, which a game names if it uses it;
#   lua                         for Data::PrintTable;
#   zlib                        for compressed tile layers;
#   enet                        UDP for netplay (the netplay part), on the desktop only: a browser
#                               has no UDP.
# They are found with pkg-config. On Linux: Debian's shared libraries. In a cross build (Windows,
# web): the static libraries in ZARVO_LIBRARIES_PREFIX, with their static link flags, and only
# there (never the host's); pkg-config takes the prefix from where each file lies
# (--define-prefix), so that the folder can be moved. Sets ZarvoLibraries_MISSING to the modules
# not found.

set(ZarvoLibraries_MISSING)
set(ZARVO_LIBRARY_MODULES
  "allegro:allegro-5" "primitives:allegro_primitives-5" "font:allegro_font-5"
  "ttf:allegro_ttf-5" "image:allegro_image-5" "audio:allegro_audio-5,allegro_acodec-5"
  "lua:lua5.3" "zlib:zlib")
if(NOT EMSCRIPTEN)
  list(APPEND ZARVO_LIBRARY_MODULES "enet:libenet")
endif()
find_package(PkgConfig REQUIRED)
if(CMAKE_CROSSCOMPILING)
  set(ENV{PKG_CONFIG_LIBDIR} ${ZARVO_LIBRARIES_PREFIX}/lib/pkgconfig)
  set(PKG_CONFIG_ARGN --define-prefix)
endif()
foreach(entry IN LISTS ZARVO_LIBRARY_MODULES)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 part)
  list(GET entry 1 modules)
  string(REPLACE "," ";" modules ${modules})
  if(TARGET ZarvoLibraries::${part})
    continue()
  endif()
  set(found ZARVO_LIBRARY_${part})
  if(CMAKE_CROSSCOMPILING)
    list(TRANSFORM modules REPLACE "^(allegro[a-z_]*)-5$" "\\1-static-5")
  endif()
  # Asked again at every configure: pkg-config's answer is cached by module name, and a new prefix
  # (new library versions or options, or the package moved) keeps the names.
  unset(__pkg_config_checked_${found} CACHE)
  pkg_check_modules(${found} QUIET ${modules})
  if(NOT ${found}_FOUND)
    list(APPEND ZarvoLibraries_MISSING ${modules})
    continue()
  endif()
  add_library(ZarvoLibraries::${part} INTERFACE IMPORTED)
  if(CMAKE_CROSSCOMPILING)
    set_target_properties(ZarvoLibraries::${part} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${${found}_STATIC_INCLUDE_DIRS}"
      INTERFACE_LINK_LIBRARIES "${${found}_STATIC_LDFLAGS}"
      INTERFACE_COMPILE_DEFINITIONS ALLEGRO_STATICLINK)
  else()
    set_target_properties(ZarvoLibraries::${part} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${${found}_INCLUDE_DIRS}"
      INTERFACE_LINK_LIBRARIES "${${found}_LINK_LIBRARIES}")
  endif()
endforeach()
