# The Windows build (cmake/x86_64-w64-mingw32.cmake, scripts/windows-check.sh):
# the desktop's libraries as static MinGW libraries, so the programs need no
# DLL beyond Windows' own:
# - zlib, libpng, Lua 5.1, GLEW and GLFW: built from Debian's sources by
#   scripts/windows-libraries.sh into VOXEL_WINDOWS_PREFIX (GoogleTest too,
#   found there by the tests' find_package);
# - OpenGL: Windows' opengl32, which the driver stands behind;
# - CLI11 and nlohmann/json: Debian's headers (cmake/HostHeaders.cmake).
set(VOXEL_WINDOWS_PREFIX "" CACHE PATH "Where scripts/windows-libraries.sh put the libraries")
if(NOT EXISTS "${VOXEL_WINDOWS_PREFIX}/versions")
  message(FATAL_ERROR "VOXEL_WINDOWS_PREFIX must name the prefix of scripts/windows-libraries.sh")
endif()

function(vx_windows_static_library name file)
  add_library(${name} STATIC IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${VOXEL_WINDOWS_PREFIX}/lib/${file}"
                        INTERFACE_INCLUDE_DIRECTORIES "${VOXEL_WINDOWS_PREFIX}/include")
endfunction()
vx_windows_static_library(ZLIB::ZLIB libz.a)
vx_windows_static_library(PNG::PNG libpng16.a)
set_property(TARGET PNG::PNG PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
set(LUA_INCLUDE_DIR "${VOXEL_WINDOWS_PREFIX}/include/lua5.1")
set(LUA_LIBRARIES "${VOXEL_WINDOWS_PREFIX}/lib/liblua5.1.a")

add_library(OpenGL::GL INTERFACE IMPORTED)
set_property(TARGET OpenGL::GL PROPERTY INTERFACE_LINK_LIBRARIES opengl32)
vx_windows_static_library(GLEW::GLEW libglew32.a)
set_target_properties(GLEW::GLEW PROPERTIES INTERFACE_COMPILE_DEFINITIONS GLEW_STATIC
                      INTERFACE_LINK_LIBRARIES OpenGL::GL)
vx_windows_static_library(glfw libglfw3.a)
set_property(TARGET glfw PROPERTY INTERFACE_LINK_LIBRARIES gdi32)

include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
find_package(Threads REQUIRED)

# GCC keeps the Win64 stack aligned to 16 bytes only and does not realign it
# for the 32-byte AVX values it spills there (GCC bug 54412), yet emits the
# aligned moves (vmovaps, vmovdqa) for them, which fault on a misaligned
# address: the AVX2 noise kernel could crash on Windows alone. The assembler
# writes every aligned vector move as its unaligned twin, which is as fast on
# aligned data; scripts/windows-check.sh checks that the programs hold none.
add_compile_options(-Wa,-muse-unaligned-vector-move)
