#!/usr/bin/env bash
# scripts/windows-check.sh: the Windows build, checked under Wine on a virtual
# display against the native build (CI runs it after ./test, whose build/ it
# uses; without one it configures build/ as ./test does). It
#   1. makes the zip (./package --windows) and builds the GL-free unit tests
#      of math/, world/, blocks/ and the tools' writers for Windows, and runs
#      them under Wine through ctest;
#   2. checks that neither program holds an aligned 32-byte vector move (GCC
#      does not align the Win64 stack for them), and that the AVX2 kernel is
#      there to be checked;
#   3. runs the zip's voxeltool.exe beside the native voxeltool: the digest
#      lines of the known chunks and of the start square, byte for byte; blocks,
#      map, export and atlas and their errors (status, standard error, the
#      files' pixels or bytes), block scripts that never end; a full disk and
#      a read-only folder (as root);
#   4. on Xvfb with room for the window's frame: shot's picture against the
#      native one, the viewer's window against that picture, Escape -> 0, a
#      broken Blocks.lua -> its message and 255, byte for byte.
# Each line of output says what was checked; any difference fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
started=$SECONDS
say() { echo "windows-check: [$((SECONDS - started)) s] $*"; }
failures=0
fail() { echo "windows-check: FAILED: $*" >&2; failures=$((failures + 1)); }

export WINEPREFIX="$here/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$here/package" --windows
say "zip made"
build="$here/build-windows/build"

work="$(mktemp -d /tmp/voxelview-windows.XXXXXX)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  mountpoint -q "$work/disk" 2>/dev/null && umount "$work/disk"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A virtual display with room for the window's frame, there before Wine's
# services start, so that they and every program draw on it.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { fail "no free display number"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb ended"; exit 1; }
  sleep 0.1
done
export DISPLAY="$display"

# One Wine prefix for all, its server and services kept up while the checks
# run: services started by a program under test would inherit its standard
# output and keep the reader (ctest's test discovery) waiting for its end.
# A server of this prefix left by an earlier run knows another display.
if [ -d "$WINEPREFIX" ]; then
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
fi
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot > /dev/null 2>&1
say "Wine prefix ready"

# --- 1. The unit tests under Wine.
cmake --build "$build" -j"$(nproc)"
say "tests built"
(cd "$build" && ctest --output-on-failure -j"$(nproc)") || fail "unit tests under Wine"
say "unit tests run"

# --- The zip's programs, and the native ones.
unzip -q "$here"/dist/voxelview-*-windows-x86_64.zip -d "$work/zip"
folder="$(echo "$work"/zip/voxelview-*)"
tool_exe="$folder/voxeltool.exe"
view_exe="$folder/voxelview.exe"
native="$here/build"
if [ ! -f "$native/CMakeCache.txt" ]; then
  "$here/scripts/install-deps.sh" test
  cmake -S "$here" -B "$native" -DCMAKE_BUILD_TYPE=Release -DVOXEL_BUILD_TESTS=ON \
    -DVOXEL_BUILD_BENCH=ON > /dev/null
fi
cmake --build "$native" -j"$(nproc)" --target voxeltool voxelview x-input x-picture
tool="$native/tools/voxeltool"
say "native programs ready"

# --- 2. No aligned 32-byte moves.
for exe in "$tool_exe" "$view_exe"; do
  listing="$work/$(basename "$exe").s"
  x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$exe" > "$listing"
  aligned="$(grep -cE 'vmov(aps|apd|dqa|dqa32|dqa64|ntps|ntpd|ntdq)[[:space:]].*%ymm.*\(|vmov(aps|apd|dqa|dqa32|dqa64|ntps|ntpd|ntdq)[[:space:]].*\(.*%ymm' "$listing" || true)"
  wide="$(grep -c '%ymm' "$listing" || true)"
  echo "$(basename "$exe"): $wide instructions on 32-byte registers, $aligned aligned moves of them to or from memory"
  [ "$aligned" -eq 0 ] || fail "$(basename "$exe") holds aligned 32-byte moves"
done
[ "$(grep -c '%ymm' "$work/voxeltool.exe.s")" -gt 0 ] || fail "voxeltool.exe has no AVX2 kernel to check"

# --- 3. voxeltool.exe against voxeltool.
# run_both NAME DIR ARGS...: runs both programs in copies of DIR (the data
# folder as it is, or a pack of the case's own) and compares status, standard
# output and standard error; file arguments are relative to the copies. The
# Windows program's messages name paths with \, which are compared as /.
compare_runs=0
run_both() {
  local name=$1 dir=$2
  shift 2
  rm -rf "$work/native" "$work/windows"
  cp -r "$dir" "$work/native"
  cp -r "$dir" "$work/windows"
  local native_status=0 windows_status=0
  (cd "$work/native" && "$tool" "$@" > ../native.out 2> ../native.err) || native_status=$?
  (cd "$work/windows" && wine "$tool_exe" "$@" > ../windows.out 2> ../windows.err) || windows_status=$?
  sed -i 's|\\|/|g' "$work/windows.err"
  compare_runs=$((compare_runs + 1))
  if [ "$native_status" != "$windows_status" ] || ! cmp -s "$work/native.out" "$work/windows.out" ||
     ! cmp -s "$work/native.err" "$work/windows.err"; then
    fail "$name: status $native_status natively, $windows_status on Windows"
    diff "$work/native.err" "$work/windows.err" >&2 || true
    cmp "$work/native.out" "$work/windows.out" >&2 || true
    return 1
  fi
  echo "same: $name (status $native_status)"
}

# same_pictures NAME FILE SHARE: the file both runs wrote holds the same pixels.
same_pictures() {
  "$native/tests/x-picture" compare "$work/native/$2" "$work/windows/$2" "$3" > /dev/null ||
    fail "$1: the pictures differ"
}

chunks=(0 0 4 -5 -5 4 1 0 -1 -1 37 2)
for x in 4 3 2 1 0 -1 -2 -3 -4 -5; do
  for z in -5 -4 -3 -2 -1 0 1 2 3 4; do chunks+=("$x" "$z"); done
done
run_both "digest of the 6 known chunks and the 100 of the start square" "$here/data" \
  digest "${chunks[@]}" && echo "  ($(wc -l < "$work/native.out") lines, byte for byte)"

packs="$work/packs"
mkdir -p "$packs/broken" "$packs/missing-atlas" "$packs/empty"
cp "$here/data/Blocks.lua" "$here/data/Texture.png" "$here/data/AO.png" "$packs/broken/"
echo 'this is not Lua' >> "$packs/broken/Blocks.lua"
cp "$here/data/Blocks.lua" "$packs/missing-atlas/"

run_both "blocks" "$here/data" blocks || true
run_both "blocks with a broken Blocks.lua" "$packs/broken" blocks || true
# Block scripts that never end, one for each way the time limit stops them: the
# count hook, the watchdog's hook for a script that removed it, and the
# watchdog ending the program for one stuck in C.
for endless in 'while true do pcall(function() while true do end end) end' \
               'print("no hooks") debug.sethook() while true do end' \
               'local s = string.rep("a", 40) while true do s:find(string.rep("a*", 40) .. "b") end'; do
  mkdir -p "$packs/endless"
  echo "$endless" > "$packs/endless/Blocks.lua"
  run_both "blocks with an endless Blocks.lua: $endless" "$packs/endless" blocks || true
done
run_both "map" "$here/data" map --from -2 -2 --to 1 1 --out map.png &&
  same_pictures "map" map.png 1
run_both "map without Texture.png" "$packs/missing-atlas" map --from 0 0 --to 0 0 --out map.png &&
  same_pictures "map without Texture.png" map.png 1
run_both "map replacing a file" "$here/data" map --from 0 0 --to 0 0 --out Texture.png &&
  same_pictures "map replacing a file" Texture.png 1
run_both "map into standard output" "$here/data" map --from -1 -1 --to 0 0 --out - || true
run_both "map of a reversed region" "$here/data" map --from 1 1 --to 0 0 --out map.png || true
run_both "map beyond the world's coordinates" "$here/data" map --from 0 0 --to 1000001 0 \
  --out map.png || true
run_both "map into a folder that does not exist" "$here/data" map --from 0 0 --to 0 0 \
  --out missing/map.png || true
run_both "map with a broken Blocks.lua" "$packs/broken" map --from 0 0 --to 0 0 --out map.png || true
run_both "export" "$here/data" export --from -1 -1 --to 0 0 --out world.glb &&
  { cmp -s "$work/native/world.glb" "$work/windows/world.glb" || fail "export: the files differ"; }
run_both "export into standard output" "$here/data" export --from 0 0 --to 0 0 --out - || true
run_both "atlas" "$packs/empty" atlas --out . &&
  same_pictures "atlas" Texture.png 1 && same_pictures "atlas" AO.png 1
run_both "atlas into standard output" "$packs/empty" atlas --out - || true

# The devices that throw a file away: /dev/null and NUL.
for run in "native:$tool:/dev/null" "windows:wine $tool_exe:NUL"; do
  IFS=: read -r side program device <<< "$run"
  status=0
  (cd "$here/data" && $program map --from 0 0 --to 0 0 --out "$device" > "$work/$side.out" 2>&1) ||
    status=$?
  [ "$status" -eq 0 ] && [ ! -s "$work/$side.out" ] || fail "map into $device: status $status"
done
echo "same: map into /dev/null and NUL (status 0)"

# Installed: the Windows tool in another folder reads the data beside it.
status=0
(cd "$packs/empty" && wine "$tool_exe" blocks > "$work/installed.out" 2> "$work/installed.err") ||
  status=$?
(cd "$here/data" && "$tool" blocks > "$work/data.out")
windows_folder="$(winepath -w "$folder")"
if [ "$status" -ne 0 ] || ! cmp -s "$work/installed.out" "$work/data.out" ||
   [ "$(cat "$work/installed.err")" != "voxeltool blocks: no Blocks.lua in the working directory: reading the data installed in $windows_folder" ]; then
  fail "blocks in a folder without a pack: status $status, $(cat "$work/installed.err")"
else
  echo "installed: blocks in a folder without a pack reads the zip's folder"
fi

# A full disk and a read-only folder: a small tmpfs of its own (root only).
if [ "$(id -u)" -eq 0 ]; then
  disk_case() {
    local name=$1 prepare=$2 native_reason=${3:-} windows_reason=${4:-}
    mkdir -p "$work/disk"
    mount -t tmpfs -o size=64k tmpfs "$work/disk"
    echo "the previous map" > "$work/disk/map.png"
    eval "$prepare"
    local native_status=0 windows_status=0
    (cd "$here/data" && "$tool" map --from 0 0 --to 1 1 --out "$work/disk/map.png" \
      2> "$work/native.err") || native_status=$?
    (cd "$here/data" && wine "$tool_exe" map --from 0 0 --to 1 1 --out "$work/disk/map.png" \
      2> "$work/windows.err") || windows_status=$?
    local old names
    old="$(cat "$work/disk/map.png")"
    names="$(ls -A "$work/disk" | grep -v '^filler$' | tr '\n' ' ')"
    umount "$work/disk"
    sed -i "s|'[^']*'|'FILE'|" "$work/native.err" "$work/windows.err"
    # Wine turns a read-only file system into "access denied" (Windows' own
    # error for a write-protected disk reads as on Linux).
    [ -z "$windows_reason" ] || sed -i "s|$windows_reason|$native_reason|" "$work/windows.err"
    if [ "$native_status" != "$windows_status" ] || ! cmp -s "$work/native.err" "$work/windows.err" ||
       [ "$old" != "the previous map" ] || [ "$names" != "map.png " ]; then
      fail "$name: status $native_status natively, $windows_status on Windows; left: $names"
      diff "$work/native.err" "$work/windows.err" >&2 || true
    else
      echo "same: map onto $name (status $native_status, $(tr -d '\n' < "$work/native.err")${windows_reason:+; under Wine: $windows_reason}); the old file stays, nothing else"
    fi
  }
  disk_case "a full disk" 'head -c 1M /dev/zero > "$work/disk/filler" 2>/dev/null || true'
  disk_case "a read-only file system" 'mount -o remount,ro "$work/disk"' \
    "Read-only file system" "Permission denied"
else
  echo "skipped: a full disk and a read-only file system need root"
fi
say "$compare_runs voxeltool comparisons done"

# --- 4. The viewer and shot.

(cd "$here/data" && "$tool" shot --out "$work/native-shot.png" > /dev/null 2>&1) ||
  fail "native shot"
(cd "$here/data" && wine "$tool_exe" shot --out "$work/windows-shot.png" > /dev/null 2>&1) ||
  fail "shot under Wine"
"$native/tests/x-picture" compare "$work/native-shot.png" "$work/windows-shot.png" ||
  fail "shot: the pictures differ beyond tolerance"
(cd "$here/data" && "$tool" shot --at 0 100 0 --turn 90 0 --out "$work/first.png" > /dev/null 2>&1)
say "shot compared"

# The viewer as the zip holds it, started in its own folder as a double-click
# would; Wine's process is the program's.
viewer_status=0
(cd "$folder" && exec wine "$view_exe" > "$work/viewer.out" 2> "$work/viewer.err") &
viewer=$!
"$native/tests/x-picture" match "$viewer" "$work/first.png" 300 "$work/seen.png" ||
  fail "the viewer's window does not show the first picture"
"$native/tests/x-input" escape "$viewer" 60 || fail "Escape could not be typed"
# Ends within a minute, or is ended.
for _ in $(seq 600); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
kill "$viewer" 2>/dev/null || true
wait "$viewer" || viewer_status=$?
if [ "$viewer_status" -eq 0 ]; then
  echo "viewer: its window showed the first picture; Escape ended it with status 0"
else
  fail "the viewer ended with $viewer_status: $(cat "$work/viewer.err")"
fi

# A broken Blocks.lua: the message natively and on Windows, status 255.
native_status=0
(cd "$packs/broken" && timeout 120 "$native/app/voxelview" 2> "$work/native.err") ||
  native_status=$?
windows_status=0
(cd "$packs/broken" && timeout 120 wine "$view_exe" 2> "$work/windows.err") || windows_status=$?
if [ "$native_status" -ne 255 ] || [ "$windows_status" -ne 255 ] ||
   ! cmp -s "$work/native.err" "$work/windows.err"; then
  fail "a broken Blocks.lua: status $native_status natively, $windows_status on Windows"
  diff "$work/native.err" "$work/windows.err" >&2 || true
else
  echo "viewer: a broken Blocks.lua ends it with the native message and status 255"
fi

say "viewer checked"

if [ "$failures" -gt 0 ]; then
  echo "windows-check: $failures checks failed"
  exit 1
fi
say "all passed"
