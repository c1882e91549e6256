#!/usr/bin/env bash
# Installs the Debian packages the project needs, with apt-get, only when one is missing.
#   scripts/setup.sh          what building and running need (make run)
#   scripts/setup.sh --tests  that, and what the tests need besides (make test)
# Packages named on the command line are wanted as well (fuzz/run.sh asks for clang this way).
set -euo pipefail

# Building, and running: the fonts texts are set in (the Debian package depends on the same ones,
# packaging/CMakeLists.txt), and a virtual display with a private session bus, on which `make run`
# shows the widgets where no desktop session runs and takes a picture of them (ImageMagick's import).
build_and_run=(
  build-essential cmake ninja-build pkg-config gettext
  libcairo2-dev libpango1.0-dev libpng-dev libgtk-3-dev libgtk-layer-shell-dev wayland-protocols libwayland-bin
  libsimdjson-dev nlohmann-json3-dev libicu-dev liburiparser-dev libcli11-dev libboost-locale-dev
  fonts-inter fonts-noto-ui-core fonts-droid-fallback fonts-noto-color-emoji fonts-noto-core fonts-nanum
  xvfb dbus imagemagick
)

# The tests and benchmarks: test libraries, the desktops and tools the desktop tests run the host
# beside and read it with, and the package checks.
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev libxdamage-dev libatspi2.0-dev python3 libfaketime
  xdotool x11-utils wmctrl at-spi2-core libglib2.0-bin
  openbox xfwm4 mutter xwayland kwin-x11 kwin-wayland sway grim pcmanfm xfdesktop4 plasma-wayland-protocols
  orca speech-dispatcher speech-dispatcher-audio-plugins python3-gi gir1.2-gtk-3.0
  file lintian desktop-file-utils appstream rpm man-db systemd
)

wanted=("${build_and_run[@]}")
if [ "${1:-}" = --tests ]; then
  shift
  wanted+=("${tests[@]}")
fi
wanted+=("$@")

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
