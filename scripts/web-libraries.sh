#!/usr/bin/env bash
# scripts/web-libraries.sh DIR: builds Lua 5.1, libpng and zlib for WebAssembly
# into DIR/prefix/{include,lib}, and without threads into
# DIR/prefix-nothreads/{include,lib}, from Debian's source packages of the
# versions the desktop build links (scripts/source-libraries.sh says how), so
# the browser runs the same libraries as the desktop; nothing is written
# outside DIR. Emscripten's ports would download from the internet instead. A
# second run with the same versions does nothing.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/web-libraries.sh DIR" >&2; exit 2; }
. "$(dirname "$0")/source-libraries.sh"
mkdir -p "$1"
dir="$(cd "$1" && pwd)"
cc=emcc
ar=emar
# -pthread on every object of the build with threads: the program's memory is
# shared with its workers, and the linker refuses objects built without
# atomics. The build without threads refuses objects built with them.
declare -A cflags_of=([prefix]="-O3 -pthread -ffp-contract=off"
                      [prefix-nothreads]="-O3 -ffp-contract=off")

source_versions web-libraries lua5.1=liblua5.1-0-dev libpng1.6=libpng-dev zlib=zlib1g-dev
built=1
for name in "${!cflags_of[@]}"; do
  [ -f "$dir/$name/versions" ] && [ "$(cat "$dir/$name/versions")" = "$stamp" ] || built=0
done
[ "$built" -eq 1 ] && exit 0
fetch_sources "$dir"

for name in "${!cflags_of[@]}"; do
  prefix="$dir/$name"
  objects_dir="$dir/objects/$name"
  read -r -a cflags <<< "${cflags_of[$name]}"
  rm -rf "$prefix"
  mkdir -p "$prefix/include" "$prefix/lib"
  echo "web-libraries: building zlib, libpng and Lua 5.1 with emcc ${cflags[*]}" >&2
  build_zlib
  build_png
  # WebAssembly loads no C modules, so any triplet does.
  build_lua wasm32-emscripten -DLUA_USE_POSIX

  # Keyed by what the desktop links, so that its next update builds anew.
  echo "$stamp" > "$prefix/versions"
  echo "web-libraries: built lua5.1 ${used[lua5.1]}, libpng1.6 ${used[libpng1.6]}," \
    "zlib ${used[zlib]} into $prefix" >&2
done
