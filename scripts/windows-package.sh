#!/usr/bin/env bash
# scripts/windows-package.sh (./package --windows): installs what is missing,
# builds zlib, libpng, Lua 5.1, GLEW and GLFW for 64-bit Windows from Debian's
# sources (scripts/windows-libraries.sh, into build-windows/deps/), then the
# viewer and voxeltool in Release with MinGW-w64 in build-windows/build/, and
# makes dist/voxelview-<version>-windows-x86_64.zip: one folder holding
# voxelview.exe, voxeltool.exe, the data files and README.txt. The programs
# are static: no DLL beyond Windows' own, which this checks.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" windows
deps="$here/build-windows/deps"
build="$here/build-windows/build"
"$here/scripts/windows-libraries.sh" "$deps"

# The tests' programs are configured too, for scripts/windows-check.sh, and
# built only when it asks for them.
export WINEPREFIX="${WINEPREFIX:-$here/build-windows/wine}" WINEDEBUG="${WINEDEBUG:--all}"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/x86_64-w64-mingw32.cmake" \
  -DVOXEL_WINDOWS_PREFIX="$deps/prefix" -DCMAKE_BUILD_TYPE=Release \
  -DVOXEL_BUILD_TESTS=ON -DVOXEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target voxelview voxeltool

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="voxelview-$version-windows-x86_64"
stage="$build/zip"
rm -rf "$stage"
mkdir -p "$stage/$name"
for program in app/voxelview tools/voxeltool; do
  x86_64-w64-mingw32-strip -o "$stage/$name/$(basename "$program").exe" "$build/$program.exe"
done
cp "$here/data/Blocks.lua" "$here/data/Texture.png" "$here/data/AO.png" "$stage/$name/"
# Notepad takes LF, older editors want CR LF: a text for Windows gets CR LF.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$here/packaging/windows-README.txt" \
  > "$stage/$name/README.txt"

# Nothing but Windows' own DLLs.
allowed="GDI32.dll KERNEL32.dll msvcrt.dll OPENGL32.dll SHELL32.dll USER32.dll"
for exe in "$stage/$name"/*.exe; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p'); do
    case " $allowed " in
      *" $dll "*) ;;
      *) echo "windows-package: $(basename "$exe") needs $dll, which Windows lacks" >&2; exit 1 ;;
    esac
  done
done

mkdir -p "$here/dist"
zip="$here/dist/$name.zip"
rm -f "$zip"
(cd "$stage" && zip -q -X -r "$zip" "$name")
echo "== $zip ($(stat -c %s "$zip") bytes)"
unzip -l "$zip" | sed '1,3d;$d' | sed '$d'
