#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the tools need.
# Idempotent: apt is only touched when a package is missing. Packages named on the command line
# are wanted as well (fuzz/run.sh asks for clang this way).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libcairo2-dev libpango1.0-dev fonts-inter fonts-noto-ui-core fonts-droid-fallback fonts-noto-color-emoji
  libsimdjson-dev nlohmann-json3-dev libicu-dev liburiparser-dev libcli11-dev
  gettext libpng-dev
  libgtk-3-dev libgtk-layer-shell-dev libxdamage-dev
  xvfb xdotool dbus imagemagick sway grim at-spi2-core libatspi2.0-dev
  openbox xfwm4 mutter xwayland kwin-x11 kwin-wayland wmctrl x11-utils libwayland-dev
  orca speech-dispatcher speech-dispatcher-audio-plugins python3-gi gir1.2-gtk-3.0
  libgtest-dev libgmock-dev libbenchmark-dev
  file lintian desktop-file-utils man-db systemd
  "$@"
)

missing=()
for package in "${packages[@]}"; do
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
