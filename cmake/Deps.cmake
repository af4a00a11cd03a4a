# Every dependency of the project as an imported target, found once here so that
# module CMakeLists only name what they link.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

macro(nimbo_pkg name)
  pkg_check_modules(${name} IMPORTED_TARGET ${ARGN})
endmacro()

nimbo_pkg(JSC javascriptcoregtk-4.1)
# Web views' page engine: the WebKit release of the JavaScriptCore above (one per process).
nimbo_pkg(WEBKIT webkit2gtk-4.1)
nimbo_pkg(EGL egl)
nimbo_pkg(GLES glesv2)
nimbo_pkg(SDL2 sdl2)
nimbo_pkg(X11 x11)
nimbo_pkg(OPENAL openal)
nimbo_pkg(SNDFILE sndfile)
nimbo_pkg(AV libavformat libavcodec libavutil libswscale libswresample)
nimbo_pkg(SQLITE sqlite3)
nimbo_pkg(ZLIB zlib)
nimbo_pkg(MINIZIP minizip)
nimbo_pkg(PNG libpng)
nimbo_pkg(GUMBO gumbo)
nimbo_pkg(NSPR nspr)
nimbo_pkg(CURL libcurl)
nimbo_pkg(CRYPTO libcrypto)
nimbo_pkg(SSL libssl)
nimbo_pkg(PLIST libplist-2.0)
nimbo_pkg(FREETYPE freetype2)
nimbo_pkg(HARFBUZZ harfbuzz)
nimbo_pkg(FONTCONFIG fontconfig)
nimbo_pkg(ICU icu-uc icu-i18n)
nimbo_pkg(HTTPLIB cpp-httplib)

# The reference GLSL front end (glslang-dev, static libraries): WebGL shaders are checked with
# it before they reach the GL.
find_package(glslang CONFIG REQUIRED)
add_library(dep_glslang INTERFACE)
target_link_libraries(dep_glslang INTERFACE glslang::glslang glslang::glslang-default-resource-limits Threads::Threads)

# Header-only libraries from Debian.
# stb's implementations come compiled in Debian's libstb: nobody defines *_IMPLEMENTATION.
add_library(dep_stb INTERFACE)
target_include_directories(dep_stb SYSTEM INTERFACE /usr/include/stb)
target_link_libraries(dep_stb INTERFACE stb)
add_library(dep_rapidjson INTERFACE)
target_compile_definitions(dep_rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)
add_library(dep_httplib INTERFACE)
# Debian ships cpp-httplib split into a header and a shared library; its pkg-config
# file carries the feature definitions the library was built with.
target_link_libraries(dep_httplib INTERFACE PkgConfig::HTTPLIB Threads::Threads PkgConfig::SSL PkgConfig::CRYPTO PkgConfig::ZLIB)
add_library(dep_boost INTERFACE)
target_link_libraries(dep_boost INTERFACE Threads::Threads PkgConfig::SSL PkgConfig::CRYPTO)

find_package(GTest QUIET)
find_package(benchmark QUIET)
