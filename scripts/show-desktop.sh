#!/usr/bin/env bash
# The second half of `make run`: the widgets on a desktop. With a desktop session, the host runs on
# it in the foreground until Ctrl+C, over KELDA's snapshot, or over the sample day where KELDA has
# written none. Without one, the host runs on a virtual X display over the sample day for a few
# seconds, and that desktop is saved as a picture.
set -euo pipefail

build=${1:?usage: show-desktop.sh BUILD-FOLDER}
tool="$build/src/app/kelda-widgets"

if [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${DISPLAY:-}" ]; then
  if "$tool" inspect >/dev/null 2>&1; then
    echo "The widgets are on your desktop now, showing KELDA's snapshot; Ctrl+C ends them."
    exec "$tool" host
  fi
  sample=$(mktemp -d)
  trap 'rm -rf "$sample"' EXIT
  "$tool" inspect --sample >"$sample/glance.json"
  echo "The widgets are on your desktop now, showing the sample day, as KELDA has written no snapshot here; Ctrl+C ends them."
  echo "To show your own day: $tool --container DIR host, DIR being the folder KELDA writes glance.json into (or set KELDA_CONTAINER)."
  "$tool" --container "$sample" host
  exit
fi

picture="$build/desktop.png"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/container" "$work/config"
"$tool" inspect --sample > "$work/container/glance.json"

Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "show-desktop: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# A private session bus, and no placement file: the five widgets stand where they do by default.
dbus-daemon --session --nofork --print-address=4 4>"$work/bus" >"$work/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
XDG_CONFIG_HOME="$work/config" "$tool" --container "$work/container" host --verbose 2>"$work/host.log" &
pids+=($!)
for _ in $(seq 100); do [ "$(grep -c ' frame ' "$work/host.log")" -ge 5 ] && break; sleep 0.05; done
sleep 0.5
import -window root "$picture"
echo "$picture: the widgets on a virtual desktop over the sample day"
echo "To have them on your own desktop, run in your session: $tool host"
echo "(placements: ~/.config/kelda-widgets/host.ini; see the README)"
