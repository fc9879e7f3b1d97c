#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: apt-get runs only when something is missing, and `apt-get update`
# only once in that case.
set -euo pipefail

packages=(
  # toolchain
  g++ clang cmake ninja-build pkg-config ccache make
  # the format check of the test command
  clang-format
  # libFuzzer and the sanitizer runtimes for clang (the fuzz build)
  libclang-rt-14-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # core library
  libboost1.81-dev libboost-thread1.81-dev libboost-chrono1.81-dev
  libboost-regex1.81-dev libboost-json1.81-dev libboost-date-time1.81-dev
  libboost-system1.81-dev
  libssl-dev openssl zlib1g-dev libcurl4-openssl-dev
  # extractor, and 7zz to make its test archives
  liblzma-dev 7zip
  # test peers
  tinyproxy
  # the desktop's keyring for remembered passwords (Secret Service over D-Bus),
  # and for its tests a private session bus and a keyring daemon
  libsecret-1-dev dbus-daemon gnome-keyring
  # page engine and desktop program: GTK 3 host, Pango/cairo painting, a CJK
  # font and a colour emoji font (messages are full of emoji)
  libgtk-3-dev libgdk-pixbuf-2.0-dev libpango1.0-dev libcairo2-dev libfontconfig-dev fonts-noto-cjk
  fonts-noto-color-emoji
  # screenshot tests: a virtual X server and image tools
  xvfb xauth imagemagick
  # a light window manager for the Xvfb tests (placement, focus, work area)
  openbox x11-utils
  # the program's end-to-end test: a notification area, clicks and keys, closing windows
  trayer xdotool wmctrl x11-xserver-utils
  # a status notifier host (a standalone tray bar with its watcher) for the
  # program's tray icon test on a private session bus
  haskell-gtk-sni-tray-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
