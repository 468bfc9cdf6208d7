#!/usr/bin/env bash
# scripts/web-libraries.sh DIR: builds Lua 5.1, libpng and zlib for WebAssembly
# into DIR/prefix/{include,lib}, from Debian's source packages of the versions
# the desktop build links (scripts/source-libraries.sh says how), so the
# browser runs the same libraries as the desktop; nothing is written outside
# DIR. Emscripten's ports would download from the internet instead. A second
# run with the same versions does nothing.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/web-libraries.sh DIR" >&2; exit 2; }
. "$(dirname "$0")/source-libraries.sh"
mkdir -p "$1"
dir="$(cd "$1" && pwd)"
prefix="$dir/prefix"
objects_dir="$dir/objects"
cc=emcc
ar=emar
# -pthread on every object: the program's memory is shared with its workers,
# and the linker refuses objects built without atomics.
cflags=(-O3 -pthread -ffp-contract=off)

source_versions web-libraries lua5.1=liblua5.1-0-dev libpng1.6=libpng-dev zlib=zlib1g-dev
if [ -f "$prefix/versions" ] && [ "$(cat "$prefix/versions")" = "$stamp" ]; then
  exit 0
fi
fetch_sources "$dir"

rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
echo "web-libraries: building zlib, libpng and Lua 5.1 with emcc" >&2
build_zlib
build_png
# WebAssembly loads no C modules, so any triplet does.
build_lua wasm32-emscripten -DLUA_USE_POSIX

# Keyed by what the desktop links, so that its next update builds anew.
echo "$stamp" > "$prefix/versions"
echo "web-libraries: built lua5.1 ${used[lua5.1]}, libpng1.6 ${used[libpng1.6]}," \
  "zlib ${used[zlib]} into $prefix" >&2
