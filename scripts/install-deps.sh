#!/usr/bin/env bash
# scripts/install-deps.sh [run|web|package|windows|test]...: installs the Debian
# packages a task needs, if any is missing.
#   run      building and using the viewer and voxeltool (./run)
#   web      run, plus building and serving the browser version (./web): its
#            libraries are built from the sources of run's -dev packages
#   package  run, plus building and checking the Debian package (./package)
#   windows  run, plus cross-building the Windows zip (./package --windows) and
#            checking it under Wine on a virtual display
#            (scripts/windows-check.sh): its libraries are built from the
#            sources of run's -dev packages
#   test     all of them, plus the test suite, the benchmarks, the sanitizer
#            and fuzz builds, the browser tests and the fresh-machine checks
#            (./test, .ci/run)
set -euo pipefail

run_packages=(
  cmake g++ make
  liblua5.1-0-dev libpng-dev libglew-dev libglfw3-dev libgl1-mesa-dri
  libcli11-dev nlohmann-json3-dev
)
web_packages=(
  "${run_packages[@]}"
  emscripten nodejs dpkg-dev
)
# dpkg-dev for dpkg-shlibdeps and dpkg-buildflags, file for CPack's search of
# the programs among the files.
package_packages=(
  "${run_packages[@]}"
  dpkg-dev file lintian
)
# The MinGW-w64 compilers of the posix thread model (std::thread through
# winpthreads); wine runs the programs and their tests (Debian's wine picks
# its 64-bit loader); libgtest-dev's sources become the tests' GoogleTest;
# Xvfb is the checks' display, and xdotool finds and answers a message box.
windows_packages=(
  "${run_packages[@]}"
  g++-mingw-w64-x86-64-posix wine wine64 libgtest-dev dpkg-dev zip unzip xvfb xdotool
)
# groff-base renders the man page for the test that holds it to --help,
# desktop-file-utils checks the menu entry, npm installs the glTF validator
# and the browser tests' drivers; chromium, firefox-esr and WebKitGTK's
# MiniBrowser with its WebDriver (webkit2gtk-driver) run the browser tests.
test_packages=(
  "${web_packages[@]}"
  "${package_packages[@]}"
  chromium firefox-esr webkit2gtk-driver
  libgtest-dev libbenchmark-dev
  xvfb libx11-dev libxtst-dev
  libtinygltf-dev nodejs npm ca-certificates
  groff-base desktop-file-utils
  clang-14 libclang-rt-14-dev
  mmdebstrap
)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(test)
wanted=()
for group in "${groups[@]}"; do
  case "$group" in
    run) wanted+=("${run_packages[@]}") ;;
    web) wanted+=("${web_packages[@]}") ;;
    package) wanted+=("${package_packages[@]}") ;;
    windows) wanted+=("${windows_packages[@]}") ;;
    test) wanted+=("${test_packages[@]}") ;;
    *)
      echo "scripts/install-deps.sh: unknown group '$group' (run, web, package, windows or test)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${wanted[@]}"; do
  # A Node from elsewhere (NodeSource's) brings its own npm and refuses
  # Debian's; the command is what the build needs.
  if [ "$p" = npm ] && command -v npm > /dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
