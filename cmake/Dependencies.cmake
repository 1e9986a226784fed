# Third-party libraries, all from Debian packages (see scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
# OpenSSL (libcrypto): digests and ciphers; the SDK helpers' tests and benchmark compare with its SHA-1.
find_package(OpenSSL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# libwebp: ".webp" textures are decoded by it (the tests also encode with it).
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
# Lua 5.1 compiled as C++ (the one variant of the whole program), so a script error unwinds through
# our frames and runs their destructors; its headers are included without extern "C".
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)
# HarfBuzz: shaping of text runs.
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
# Bullet (single precision; never the bullet-float64 variant): the game framework's physics.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# JsonCpp: the resolution profiles of the rendering switches.
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
# WebKitGTK (GTK 3): the web views of the pages that answer the game, in windows of their own.
pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
# libsecret: the keychain store's items in the desktop's keychain (the Secret Service API).
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
# libuuid: UUID texts of the online client's device identity.
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
# stb is header-only; its headers live in /usr/include/stb.
set(STB_INCLUDE_DIR /usr/include/stb)
# libcurl (OpenSSL flavour): the HTTP layer's transfers and the plain client its tests compare with.
find_package(CURL REQUIRED)
# cpp-httplib (built with OpenSSL and zlib): the loopback HTTP(S) back end of the tests.
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# libmpcdec (Musepack; no pkg-config file): the audio engine's Musepack decoder, float build.
find_path(MPCDEC_INCLUDE_DIR mpc/mpcdec.h REQUIRED)
find_library(MPCDEC_LIBRARY mpcdec REQUIRED)
add_library(Mpcdec::Mpcdec UNKNOWN IMPORTED)
set_target_properties(Mpcdec::Mpcdec PROPERTIES IMPORTED_LOCATION ${MPCDEC_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${MPCDEC_INCLUDE_DIR})
# libvorbisfile (with libvorbis) and libogg: the audio engine's Vorbis decoder, the reference decoder
# Debian maintains for untrusted streams; libogg's packet and bit readers check setup headers.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile ogg)
