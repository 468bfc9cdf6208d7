# Cross-compiling for 64-bit Windows (scripts/windows-check.sh): Debian's
# MinGW-w64 compilers of the posix thread model, whose std::thread and
# std::mutex come from winpthreads, against the libraries that
# scripts/windows-libraries.sh built into VOXEL_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and packages only from the prefix and MinGW's own folder, never
# from this machine's.
set(CMAKE_FIND_ROOT_PATH ${VOXEL_WINDOWS_PREFIX} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLL beyond Windows' own: the C and C++ runtimes and winpthreads are
# linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test discovery and ctest run the programs under Wine, in the Wine prefix
# that WINEPREFIX names (scripts/windows-check.sh makes one in the build tree).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
