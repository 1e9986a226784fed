#!/usr/bin/env bash
# Installs every Debian package the build, the tests and a run need. Idempotent: packages already
# present are skipped, and apt is only asked when something is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config git ca-certificates
  # fuzzing: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # the house style's formatter (scripts/check-format.sh) and the declarations reader of the
  # naming check (scripts/check-naming.sh)
  clang-format universal-ctags
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # a real outside tool that writes PNG and JPEG test pictures
  imagemagick
  # test archives written at build time by an outside tool (Python's zipfile)
  python3
  # Info-ZIP zip packs the demo data into the game's archive at build time
  zip
  # engine libraries
  zlib1g-dev liblz4-dev libpugixml-dev libboost-dev libstb-dev libwebp-dev
  libfreetype-dev libharfbuzz-dev rapidjson-dev libjsoncpp-dev libssl-dev
  # OpenGL ES through Mesa's EGL (headless: surfaceless platform on llvmpipe), SDL2 for a window
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
  # installed fonts for the system-font export tests
  fonts-dejavu-core
  # Unicode Character Database: source of the generated bidirectional class table
  unicode-data
  # HTTP: libcurl for transfers, cpp-httplib for the loopback test back end, and the curl and
  # openssl tools the back end's tests check it with
  libcurl4-openssl-dev libcpp-httplib-dev curl openssl
  # audio: Musepack decoding (libmpcdec), Vorbis decoding (libvorbisfile), and the tools that write
  # and decode the test sounds
  libmpcdec-dev libvorbis-dev sox musepack-tools vorbis-tools
  # physics: Bullet (single precision, through pkg-config "bullet")
  libbullet-dev
  # scripting: Lua 5.1 (the C++ build, pkg-config lua5.1-c++, is the one the program links)
  liblua5.1-0-dev
  # online client: UUID texts of the device identity
  uuid-dev
  # web pages that answer the game (promotion portal, pop-up packages) show in a WebKitGTK view;
  # its test runs under a virtual X server
  libwebkit2gtk-4.1-dev xvfb xauth
  # secrets: the desktop's keychain through the Secret Service API (libsecret); its tests run a
  # real Secret Service (gnome-keyring's daemon) on a private session bus (dbus-run-session)
  libsecret-1-dev gnome-keyring dbus-daemon dbus-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
