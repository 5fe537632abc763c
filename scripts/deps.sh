# What scripts/windows-deps and scripts/web-deps share: finding the library sources, the cache
# folder and its lock, and the builds themselves. Sourced, not run; the script that sources it
# sets `script` (its name, for messages).
#
# The sources come from the folder named by ZARVO_DEPS_SOURCES and are checked against the
# checksums the scripts name. The result is kept in ${XDG_CACHE_HOME:-$HOME/.cache}/zarvo/, in a
# folder named for a hash of everything that decides it (the scripts with their versions,
# checksums and options, the toolchain, the compiler's version), so that a second run builds
# nothing.

ZLIB_VERSION=1.2.13
ZLIB_SHA256=71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1
LIBPNG_VERSION=1.6.39
LIBPNG_SHA256=a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441
FREETYPE_VERSION=2.12.1
FREETYPE_SHA256=7dedb6b9adf331559daea614a83b8de42a753e685ec8e1c4bdb4529eb880b0d1
SDL2_VERSION=2.26.5
SDL2_SHA256=b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3
ALLEGRO_VERSION=5.2.8.0
ALLEGRO_SHA256=6f1ed115b98a653fd8da3b27496785ee8c3c03a654de589e177f6382fc423f9f
LUA_VERSION=5.3.6
LUA_SHA256=fc5fd69bb8736323f026672b1b7235da613d7177e72558893a0bdcd320466d60

# Each library: its checksum, its file name here, its name as Debian's source package gives it
# (`apt-get source ...`; Allegro's comes from its own release archive), and what it is.
declare -A SOURCE_SHA256=(
    [zlib]=$ZLIB_SHA256 [libpng]=$LIBPNG_SHA256 [freetype]=$FREETYPE_SHA256
    [sdl2]=$SDL2_SHA256 [allegro]=$ALLEGRO_SHA256 [lua]=$LUA_SHA256
)
declare -A SOURCE_NAMES=(
    [zlib]="zlib-$ZLIB_VERSION.tar.bz2 zlib_$ZLIB_VERSION.dfsg.orig.tar.bz2"
    [libpng]="libpng-$LIBPNG_VERSION.tar.gz libpng1.6_$LIBPNG_VERSION.orig.tar.gz"
    [freetype]="freetype-$FREETYPE_VERSION.tar.xz freetype_$FREETYPE_VERSION+dfsg.orig.tar.xz"
    [sdl2]="sdl2-$SDL2_VERSION.tar.gz libsdl2_$SDL2_VERSION+dfsg.orig.tar.gz"
    [allegro]="allegro-$ALLEGRO_VERSION.tar.gz"
    [lua]="lua-$LUA_VERSION.tar.gz lua5.3_$LUA_VERSION.orig.tar.gz"
)
declare -A SOURCE_ORIGINS=(
    [zlib]="Debian 12's zlib source (\`apt-get source zlib\`)"
    [libpng]="Debian 12's libpng source (\`apt-get source libpng1.6\`)"
    [freetype]="Debian 12's FreeType source (\`apt-get source freetype\`)"
    [sdl2]="Debian 12's SDL2 source (\`apt-get source libsdl2\`)"
    [allegro]="Allegro's $ALLEGRO_VERSION release source"
    [lua]="Debian 12's Lua 5.3 source (\`apt-get source lua5.3\`)"
)

# Sets archive[LIBRARY] for each library named, from ZARVO_DEPS_SOURCES; where one is missing or
# wrong, says what to provide and exits.
declare -A archive
find_sources() {
    local library name found missing=0 sources=${ZARVO_DEPS_SOURCES:-}
    for library in "$@"; do
        found=
        for name in ${SOURCE_NAMES[$library]}; do
            [ -n "$sources" ] && [ -f "$sources/$name" ] || continue
            if ! echo "${SOURCE_SHA256[$library]}  $sources/$name" | sha256sum --check --status; then
                echo "$script: $sources/$name does not have the expected checksum" >&2
                exit 1
            fi
            found=$sources/$name
            break
        done
        if [ -n "$found" ]; then
            archive[$library]=$found
        else
            missing=1
        fi
    done
    [ $missing -eq 0 ] && return
    echo "$script: set ZARVO_DEPS_SOURCES to a folder holding these library sources" \
        "(README.md says more; either name will do):" >&2
    for library in "$@"; do
        [ -z "${archive[$library]:-}" ] || continue
        set -- ${SOURCE_NAMES[$library]}
        echo "- $1${2:+ or $2}: ${SOURCE_ORIGINS[$library]}, sha256 ${SOURCE_SHA256[$library]}" >&2
    done
    exit 1
}

# Sets `prefix`, the cache folder for the given key, and prints it and exits when it is complete.
# Otherwise takes its lock (a concurrent run waits) and sets `build_dir` under WORK_DIR ($1).
# The libraries' pkg-config files name the folder they are installed in, so they are built there;
# finish_prefix writes the mark of completion last.
open_prefix() { # WORK_DIR NAME KEY
    local cache=${XDG_CACHE_HOME:-$HOME/.cache}/zarvo
    prefix=$cache/$2-$3
    if [ -f "$prefix/.complete" ]; then
        echo "$prefix"
        exit 0
    fi
    mkdir -p "$cache" "$1"
    exec 9>"$prefix.lock"
    flock 9
    if [ -f "$prefix/.complete" ]; then
        echo "$prefix"
        exit 0
    fi
    rm -rf "$prefix"
    build_dir=$(cd "$1" && pwd)/deps-$3
    rm -rf "$build_dir"
    mkdir -p "$build_dir"
}

finish_prefix() {
    touch "$prefix/.complete"
    rm -rf "$build_dir"
    echo "$prefix"
}

# Unpacks LIBRARY's source into the build folder and prints where.
unpack() {
    mkdir "$build_dir/$1"
    tar -xf "${archive[$1]}" -C "$build_dir/$1" --strip-components=1
    echo "$build_dir/$1"
}

# Configures, builds and installs a CMake project with the options in the `cmake_cross` array
# (the cross-compiler's) followed by the given ones, in the build type BUILD_TYPE (default
# Release). With PATCH set, runs it in the source first.
build_cmake() { # LIBRARY OPTIONS...
    local library=$1 source
    shift
    echo "$script: building $library (a few minutes)" >&2
    source=$(unpack "$library")
    [ -z "${PATCH:-}" ] || (cd "$source" && eval "$PATCH") >&2
    "${cmake_cross[@]}" -S "$source" -B "$source/build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
    cmake --build "$source/build" -j"${JOBS:-$(nproc)}" >&2
    cmake --install "$source/build" >&2
}

# Lua's library with the given C compiler and archiver, its headers (lua.hpp included) and a
# pkg-config file under the name Debian gives it (lua5.3), so that every build finds it alike.
build_lua() { # CC AR
    local source
    echo "$script: building lua" >&2
    source=$(unpack lua)
    (
        cd "$source/src"
        for file in l*.c; do
            case $file in lua.c | luac.c) continue ;; esac
            $1 -O2 -DLUA_COMPAT_5_2 -c "$file"
        done
        $2 rcs liblua.a ./*.o
    ) >&2
    mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
    cp "$source/src/liblua.a" "$prefix/lib/"
    cp "$source"/src/{lua.h,luaconf.h,lualib.h,lauxlib.h,lua.hpp} "$prefix/include/"
    cat >"$prefix/lib/pkgconfig/lua5.3.pc" <<EOF
prefix=$prefix
Name: Lua
Description: Lua $LUA_VERSION, built from source
Version: $LUA_VERSION
Libs: -L\${prefix}/lib -llua
Cflags: -I\${prefix}/include
EOF
}
