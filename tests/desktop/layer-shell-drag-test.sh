#!/usr/bin/env bash
# Runs the host under sway's X11 backend, nested on an Xvfb server of its own, where xdotool drives
# sway's pointer as a person's mouse would, and drags a widget, a layer-shell surface, by hand:
# slowly at 60 motions a second, in a burst of motions as close together as they come, and in two
# big steps. Each time host.ini must then place the widget where the pointer let it go, snapped to
# the grid, whatever the motion rate, and the screen must show it there.
#
# Usage: layer-shell-drag-test.sh KELDA-WIDGETS RESOURCE-FOLDER
# sway refuses to run as root, so under root everything on the Wayland side runs as nobody.
set -euo pipefail

program=$1
resources=$2
now=1765003600
desktop='#336699'

name=layer-shell-drag-test
work=$(mktemp -d /tmp/kelda-drag.XXXXXX)
# shellcheck source=support/wayland-session.sh
source "$(dirname "$0")/support/wayland-session.sh"
trap stopStarted EXIT
trap 'exit 1' HUP INT TERM
requireTools Xvfb sway xdotool grim dbus-daemon convert setpriv
prepareUnprivileged "$program" "$resources"

echo '{"version": 1, "written_at": 1765000000, "signed_in": true, "glance": {}}' >"$work/container/glance.json"
# Today's numbers, medium (364 x 170 points), 16 points from the top-right corner of the
# 1366 x 768 output: its top-left corner at 986,16.
cat >"$work/host.ini" <<'INI'
[numbers]
kind=numbers
family=medium
anchor=top-right
x=16
y=16
INI
chmod a+rw "$work/host.ini"
chmod a+rwx "$work"

# An X server of its own, open to sway's user: on its local socket alone, for this test's life.
exec {displayNumber}<> <(:)
Xvfb -displayfd "$displayNumber" -screen 0 1366x768x24 -nolisten tcp -ac >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 30 x11 <&"$displayNumber" || fail "Xvfb gave no display number"
x11=:$x11

cat >"$work/sway.conf" <<CONF
output X11-1 mode 1366x768 position 0 0 bg $desktop solid_color
xwayland disable
CONF
chmod a+r "$work/sway.conf"
"${asUser[@]}" DISPLAY="$x11" WLR_BACKENDS=x11 WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman \
    sway --config "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
awaitSway "$!"
asUser+=(WAYLAND_DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")

"${asUser[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" >"$work/bus.log" 2>&1 &
pids+=($!)
awaitSocket "$runtime/bus" 10 dbus-daemon

"${asUser[@]}" "$work/bin/kelda-widgets" --container "$work/container" --now "$now" \
    host --config "$work/host.ini" --verbose 2>"$work/host.log" &
host_pid=$!
pids+=($host_pid)
tries=300
until grep -q " frame numbers-medium " "$work/host.log"; do
    kill -0 "$host_pid" 2>/dev/null || { tail -n 20 "$work/host.log" >&2; fail "the host ended at start"; }
    [ "$tries" -gt 0 ] || fail "the host drew no frame within 30 s"
    tries=$((tries - 1))
    sleep 0.1
done

# Where host.ini places the widget now: "x y".
placedAt() { sed -n 's/^x=//p; s/^y=//p' "$work/host.ini" | tr '\n' ' ' | sed 's/ $//'; }

# Whether the screen shows the tile with its top-left corner at $1,$2: the desktop just outside
# it, the tile just inside, at its top edge's middle.
shownAt() {
    local left=$1 top=$2 inside outside
    "${asUser[@]}" grim "$shots/desktop.png" 2>/dev/null || return 1
    inside=$(convert "$shots/desktop.png" -format "%[hex:p{$((left + 182)),$((top + 4))}]" info:)
    outside=$(convert "$shots/desktop.png" -format "%[hex:p{$((left + 182)),$((top - 4))}]" info:)
    [ "${outside^^}" = 336699 ] && [ "${inside^^}" != 336699 ]
}

# Drags the widget whose top-left corner stands at $1,$2 by $3,$4 pixels in $5 motions, waiting
# $6 seconds between them, then checks that host.ini places it at x $7, y $8 and that it shows
# there, for $9.
dragBy() {
    local left=$1 top=$2 dx=$3 dy=$4 steps=$5 pause=$6 x=$7 y=$8 what=$9 step chain=()
    # From the tile's middle, pressed where no link lies: the numbers' header.
    local fromX=$((left + 182)) fromY=$((top + 30))
    for ((step = 1; step <= steps; step++)); do
        chain+=(mousemove $((fromX + dx * step / steps)) $((fromY + dy * step / steps)))
        [ "$pause" = 0 ] || chain+=(sleep "$pause")
    done
    # Not --sync, which waits in vain when the pointer is already there: where the last drag let go.
    DISPLAY=$x11 xdotool mousemove "$fromX" "$fromY" sleep 0.2 mousedown 1 "${chain[@]}" sleep 0.2 mouseup 1 ||
        fail "xdotool could not drag"
    tries=100
    until [ "$(placedAt)" = "$x $y" ]; do
        [ "$tries" -gt 0 ] || fail "$what: host.ini places the widget at x y $(placedAt), not $x $y"
        tries=$((tries - 1))
        sleep 0.1
    done
    # The drop's own place on the screen: the anchored corner's distances.
    tries=20
    until shownAt $((1366 - 364 - x)) "$y"; do
        [ "$tries" -gt 0 ] || fail "$what: the screen does not show the widget where host.ini places it"
        tries=$((tries - 1))
        sleep 0.5
    done
}

# 104 points left, slowly: x 16 + 104.
dragBy 986 16 -104 0 26 0.016 120 16 "slowly to the left"
# A person's drag, down and left, at 60 motions a second.
dragBy 882 16 -152 120 19 0.016 272 136 "down and left at 60 Hz"
# As fast as motions come, up and right.
dragBy 730 136 200 -40 40 0 72 96 "a burst of motions"
# Two big steps.
dragBy 930 96 -56 64 2 0 128 160 "two big steps"

kill "$host_pid"
wait "$host_pid" || fail "the host did not end cleanly on SIGTERM"
echo "layer-shell-drag-test: passed"
