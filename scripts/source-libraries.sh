# scripts/source-libraries.sh: sourced by the scripts that build the desktop's
# libraries for another target (scripts/web-libraries.sh for WebAssembly,
# scripts/windows-libraries.sh for Windows) from Debian's source packages of
# the versions the desktop links (the installed -dev packages), so every
# target runs the same libraries. The sources come with `apt-get source`
# through a private deb-src list made from this machine's own apt sources (apt
# checks their signatures); nothing is written outside the folder given.
#
#   source_versions NAME SOURCE=BINARY...
#                          the installed version of each source package's
#                          -dev package into installed[SOURCE], and the line
#                          that names them all into $stamp; NAME prefixes
#                          messages
#   fetch_sources DIR      fetches each source package of source_versions
#                          into DIR/src: tree[SOURCE] is its folder,
#                          used[SOURCE] the version fetched
#   archive NAME FOLDER FILE.c...
#                          compiles the files with $cc "${cflags[@]}"
#                          "${extra[@]}" into $objects_dir/NAME and archives
#                          them into $prefix/lib/libNAME.a with $ar
#   build_zlib, build_png, build_lua MULTIARCH DEFINE...
#                          zlib, libpng and Lua 5.1 into $prefix/{include,lib},
#                          file by file as their own makefiles would (Lua's
#                          triplet MULTIARCH names the folder of C modules,
#                          which no target here loads)

declare -A installed tree used
source_pairs=()

source_versions() {
  local pair source binary
  libraries_name=$1
  shift
  source_pairs=("$@")
  stamp=""
  for pair in "$@"; do
    source="${pair%%=*}"
    binary="${pair#*=}"
    installed[$source]="$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null)" || {
      echo "$libraries_name: $binary is not installed (scripts/install-deps.sh run)" >&2
      exit 1
    }
    stamp+="${stamp:+ }$source=${installed[$source]}"
  done
}

# The exact version the desktop links where the archive still has it; a mirror
# keeps only the newest revision of an upstream version, so otherwise the
# newest revision of the same upstream version that can be fetched.
fetch_sources() {
  local dir=$1
  local apt_dir="$dir/apt"
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$apt_dir/sources/one-line.list"
  fi
  local f n=0
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$apt_dir/sources/one-line.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^Types:.*$/Types: deb-src/' "$f" > "$apt_dir/sources/deb822-$((n++)).sources"
  done
  local apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
                     -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
                     -o Debug::NoLocking=1 -o APT::Sandbox::User=root -qq)
  echo "$libraries_name: reading Debian's source indices" >&2
  apt-get "${apt_options[@]}" update

  local src="$dir/src" pair source want got v candidates
  rm -rf "$src"
  mkdir -p "$src"
  for pair in "${source_pairs[@]}"; do
    source="${pair%%=*}"
    want="${installed[$source]}"
    mapfile -t candidates < <(
      apt-cache "${apt_options[@]}" showsrc "$source" | sed -n 's/^Version: //p' | sort -u |
        while read -r v; do [ "$(upstream "$v")" = "$(upstream "$want")" ] && echo "$v"; done |
        sort -r -V)
    got=""
    for v in "$want" "${candidates[@]}"; do
      if (cd "$src" && apt-get "${apt_options[@]}" source "$source=$v" > "$src/$source.log" 2>&1); then
        got="$v"
        break
      fi
    done
    if [ -z "$got" ]; then
      cat "$src/$source.log" >&2
      echo "$libraries_name: no source package of $source $(upstream "$want") could be fetched" >&2
      exit 1
    fi
    [ "$got" = "$want" ] || echo "$libraries_name: $source $want cannot be fetched; using $got" >&2
    used[$source]="$got"
    tree[$source]="$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "${source}-*" | head -n 1)"
  done
}

upstream() { local v="${1#*:}"; echo "${v%-*}"; }

archive() {
  local name="$1" where="$2" c
  shift 2
  local objects="$objects_dir/$name"
  rm -rf "$objects"
  mkdir -p "$objects"
  local files=()
  for c in "$@"; do
    "$cc" "${cflags[@]}" "${extra[@]}" -c "$where/$c" -o "$objects/${c%.c}.o"
    files+=("$objects/${c%.c}.o")
  done
  "$ar" rcs "$prefix/lib/lib$name.a" "${files[@]}"
}

build_zlib() {
  local zlib="${tree[zlib]}"
  extra=(-DHAVE_UNISTD_H -DHAVE_STDARG_H)
  archive z "$zlib" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
    infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
}

build_png() {
  local png="${tree[libpng1.6]}"
  cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
  extra=(-I"$prefix/include")
  archive png16 "$png" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c \
    pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$prefix/include/"
  ln -sf libpng16.a "$prefix/lib/libpng.a"
}

build_lua() {
  local multiarch=$1
  shift
  local lua="${tree[lua5.1]}/src"
  # Debian's luaconf.h takes the folder of C modules from a header that its
  # build writes.
  echo "#define DEB_HOST_MULTIARCH \"$multiarch\"" > "$lua/lua5.1-deb-multiarch.h"
  extra=("$@")
  archive lua5.1 "$lua" lapi.c lcode.c ldebug.c ldo.c ldump.c lfunc.c lgc.c llex.c lmem.c \
    lobject.c lopcodes.c lparser.c lstate.c lstring.c ltable.c ltm.c lundump.c lvm.c lzio.c \
    lauxlib.c lbaselib.c ldblib.c liolib.c lmathlib.c loslib.c ltablib.c lstrlib.c loadlib.c linit.c
  mkdir -p "$prefix/include/lua5.1"
  cp "$lua/lua.h" "$lua/luaconf.h" "$lua/lualib.h" "$lua/lauxlib.h" "$lua/lua5.1-deb-multiarch.h" \
    "$prefix/include/lua5.1/"
  if [ -f "${tree[lua5.1]}/etc/lua.hpp" ]; then cp "${tree[lua5.1]}/etc/lua.hpp" "$prefix/include/lua5.1/"; fi
}
