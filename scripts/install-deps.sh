#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config lld
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the framework calls
  libfmt-dev
  libboost-dev libboost-filesystem-dev libboost-thread-dev libboost-iostreams-dev
  libboost-date-time-dev libboost-system-dev
  libsqlite3-dev nlohmann-json3-dev libmsgpack-cxx-dev libzip-dev zlib1g-dev
  libgig-dev libutf8proc-dev libutfcpp-dev libeigen3-dev libfftw3-dev
  # the sqlite3 shell reads the tags database the kt_tagsdb tool writes (a test)
  sqlite3
  # jq lists the test executables for the whole-executable run (tools/run-whole-test-executables.sh)
  jq
  # drawing and windowing stand-ins
  libcairo2-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core
  libx11-dev xvfb xauth
  # the editor's X11 window: xcb with RandR, XKB, cursors and RENDER helpers, xkbcommon for key text
  libxcb1-dev libxcb-randr0-dev libxcb-xkb-dev libxcb-cursor-dev libxcb-render0-dev libxcb-render-util0-dev
  libxkbcommon-dev libxkbcommon-x11-dev
  # the X locale data: the compose tables dead keys and compose sequences are typed through
  libx11-data
  # the X11 window tests click and type through the server's XTEST extension, and switch its keyboard layout
  libxcb-xtest0-dev x11-xkb-utils xkb-data
  # PNG output of the drawing tools
  libpng-dev
  # sound files of the offline render tool
  libsndfile1-dev
  # XML property lists (.aupreset) of the Audio Unit stand-in
  libexpat1-dev
  # the main job's Debian package: cpack -G DEB finds the plug-in's dependencies with dpkg-shlibdeps, which needs file
  dpkg-dev file
  # the main job checks the package with lintian
  lintian
  # the fuzzing build (-DKT_FUZZ=ON, tools/run_fuzzers.sh): clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-dev
  # a comma locale for the tests that save and read states under another LC_NUMERIC
  locales
)

# Runs a command as root: directly when this is root, else through sudo. Without sudo nothing can be installed
# from this account: the script says how to run it instead, and fails.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "install-deps: this account is not root and this machine has no sudo to install with:" \
      "run scripts/install-deps.sh as root" >&2
    exit 1
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Generated once: a host that takes its number format from a German desktop writes "0,50".
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "install-deps: generating the de_DE.UTF-8 locale"
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
