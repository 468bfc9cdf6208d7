#!/usr/bin/env bash
# scripts/windows-libraries.sh DIR: builds zlib, libpng, Lua 5.1, GLEW and GLFW
# as static libraries for 64-bit Windows with MinGW-w64 into
# DIR/prefix/{include,lib}, from Debian's source packages of the versions the
# desktop build links (scripts/source-libraries.sh says how), and GoogleTest
# for the tests from the sources that Debian's libgtest-dev installs in
# /usr/src/googletest. Nothing is written outside DIR. A second run with the
# same versions does nothing.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/windows-libraries.sh DIR" >&2; exit 2; }
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/source-libraries.sh"
mkdir -p "$1"
dir="$(cd "$1" && pwd)"
prefix="$dir/prefix"
objects_dir="$dir/objects"
host=x86_64-w64-mingw32
cc=$host-gcc-posix
ar=$host-ar
cflags=(-O2 -ffp-contract=off)
toolchain="$here/cmake/x86_64-w64-mingw32.cmake"

source_versions windows-libraries lua5.1=liblua5.1-0-dev libpng1.6=libpng-dev zlib=zlib1g-dev \
  glew=libglew-dev glfw3=libglfw3-dev
gtest="$(dpkg-query -W -f='${source:Version}' libgtest-dev 2>/dev/null)" || {
  echo "windows-libraries: libgtest-dev is not installed (scripts/install-deps.sh windows)" >&2
  exit 1
}
stamp+=" googletest=$gtest"
if [ -f "$prefix/versions" ] && [ "$(cat "$prefix/versions")" = "$stamp" ]; then
  exit 0
fi
fetch_sources "$dir"

rm -rf "$prefix" "$dir/build"
mkdir -p "$prefix/include" "$prefix/lib"
echo "windows-libraries: building zlib, libpng and Lua 5.1 with $cc" >&2
build_zlib
build_png
# Lua's own Windows configuration (LUA_WIN, which luaconf.h takes from
# _WIN32): C modules would be DLLs beside the program, and the triplet is
# unused. Its number formatting goes through MinGW's C99 printf, as the
# program's own does, rather than msvcrt's.
build_lua $host -D__USE_MINGW_ANSI_STDIO=1

echo "windows-libraries: building GLEW" >&2
glew="${tree[glew]}"
# GLEW's own makefile for this target; only the static library, which
# programs use with GLEW_STATIC defined.
make -s -C "$glew" SYSTEM=linux-mingw64 HOST=$host CC="$cc" LD="$cc" AR="$ar" \
  STRIP=$host-strip glew.lib.static > "$dir/glew.log" 2>&1 || { cat "$dir/glew.log" >&2; exit 1; }
cp "$glew/lib/libglew32.a" "$prefix/lib/"
mkdir -p "$prefix/include/GL"
cp "$glew/include/GL/glew.h" "$glew/include/GL/wglew.h" "$prefix/include/GL/"

# GLFW and GoogleTest with their own CMake builds and our toolchain.
cmake_library() {
  local name=$1 source=$2
  shift 2
  echo "windows-libraries: building $name" >&2
  cmake -S "$source" -B "$dir/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="${cflags[*]}" -DCMAKE_CXX_FLAGS="${cflags[*]}" "$@" > "$dir/$name.log" 2>&1 &&
    cmake --build "$dir/build/$name" -j"$(nproc)" >> "$dir/$name.log" 2>&1 &&
    cmake --install "$dir/build/$name" >> "$dir/$name.log" 2>&1 || {
    cat "$dir/$name.log" >&2
    exit 1
  }
}
cmake_library glfw "${tree[glfw3]}" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF \
  -DGLFW_BUILD_DOCS=OFF
cmake_library googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON

echo "$stamp" > "$prefix/versions"
echo "windows-libraries: built lua5.1 ${used[lua5.1]}, libpng1.6 ${used[libpng1.6]}," \
  "zlib ${used[zlib]}, glew ${used[glew]}, glfw3 ${used[glfw3]}, googletest $gtest into $prefix" >&2
