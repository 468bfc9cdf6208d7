# The WebAssembly build (emcmake cmake, see ./web): the same libraries as the
# desktop over the browser's platform. What the desktop finds as Debian
# packages comes from elsewhere here:
# - Lua 5.1, libpng and zlib: built from Debian's sources by
#   scripts/web-libraries.sh into VOXEL_WEB_PREFIX;
# - OpenGL: the fixed-function layer over WebGL 2 in platform/fixedgl (GLEW
#   is not needed: Emscripten's GL headers declare what the program calls);
# - CLI11 and nlohmann/json: Debian's headers (cmake/HostHeaders.cmake).
set(VOXEL_WEB_PREFIX "" CACHE PATH "Where scripts/web-libraries.sh put Lua, libpng and zlib")
if(NOT EXISTS "${VOXEL_WEB_PREFIX}/versions")
  message(FATAL_ERROR "VOXEL_WEB_PREFIX must name the prefix of scripts/web-libraries.sh")
endif()

# The kernels' portable vector path becomes WebAssembly SIMD. With threads,
# every object shares memory with the workers; without (VOXEL_THREADS off, the
# build for pages that cannot share memory), none may.
add_compile_options(-msimd128)
if(VOXEL_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()

function(vx_web_static_library name file)
  add_library(${name} STATIC IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${VOXEL_WEB_PREFIX}/lib/${file}"
                        INTERFACE_INCLUDE_DIRECTORIES "${VOXEL_WEB_PREFIX}/include")
endfunction()
vx_web_static_library(ZLIB::ZLIB libz.a)
vx_web_static_library(PNG::PNG libpng16.a)
set_property(TARGET PNG::PNG PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
set(LUA_INCLUDE_DIR "${VOXEL_WEB_PREFIX}/include/lua5.1")
set(LUA_LIBRARIES "${VOXEL_WEB_PREFIX}/lib/liblua5.1.a")

include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)

# The GL libraries that GL-calling code links on the desktop stand for the
# layer here.
add_library(OpenGL::GL INTERFACE IMPORTED)
set_property(TARGET OpenGL::GL PROPERTY INTERFACE_LINK_LIBRARIES vx_fixedgl)
add_library(GLEW::GLEW INTERFACE IMPORTED)

if(VOXEL_THREADS)
  set(THREADS_PREFER_PTHREAD_FLAG ON)
  find_package(Threads REQUIRED)
endif()
