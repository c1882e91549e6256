#!/usr/bin/env bash
# Runs the host under sway's headless backend and checks, in a grim screenshot, that each placed
# widget stands at its anchor as a bottom-layer layer-shell surface, drawn as `render` draws it,
# with the desktop showing in its corners, and that none of them is a window in sway's tree.
#
# Usage: layer-shell-test.sh KELDA-WIDGETS RESOURCE-FOLDER
# sway refuses to run as root, so under root everything on the Wayland side runs as nobody. The
# last screenshot is left in the working folder as layer-shell-desktop.png.
set -euo pipefail

program=$1
resources=$2
now=1765003600
# The desktop behind the widgets, as sway's config sets it and as the corners must show it.
desktop='#336699'
# The goldens' tolerance: a channel may be 24 levels off (-fuzz 9.5%) in 0.2% of the pixels.
fuzz=9.5%
permille=2

name=layer-shell-test
work=$(mktemp -d /tmp/kelda-layer-shell.XXXXXX)
# shellcheck source=support/wayland-session.sh
source "$(dirname "$0")/support/wayland-session.sh"
requireTools sway swaymsg grim dbus-daemon compare composite setpriv
sway_pid=
bus_pid=
host_pid=

# Waits until process $1 has ended, at most $2 tenths of a second; false if it still runs.
awaitExit() {
    tries=$2
    while kill -0 "$1" 2>/dev/null; do
        [ "$tries" -gt 0 ] || return 1
        tries=$((tries - 1))
        sleep 0.1
    done
}

cleanup() {
    for pid in $host_pid $bus_pid $sway_pid; do
        kill "$pid" 2>/dev/null || :
        awaitExit "$pid" 50 || kill -KILL "$pid" 2>/dev/null || :
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

prepareUnprivileged "$program" "$resources"

cat >"$work/container/glance.json" <<'JSON'
{"version": 1, "written_at": 1765000000, "signed_in": true,
 "glance": {
  "todos": {"count": 3, "overdue": 1, "items": [
    {"title": "Call the lab about the invoice", "time": "10:30", "href": "/todos/1"},
    {"title": "Renew the practice insurance", "time": "09:00", "overdue": true, "href": "/todos/2"},
    {"title": "Send Piet the scripts", "time": "16:00", "href": "/todos/3"}]},
  "next_up": {"connected": true, "event": {"title": "Weekly team sync", "time": "2:30 PM", "day": "today",
    "location": "Zoom", "join_url": "https://meet.example.com/abc-defg-hij"}}}}
JSON

# The placement, and where each tile must stand on the 1366 x 768 output: role, left, top, width,
# height, and the anchor as layer-shell's edge bits (top 1, bottom 2, left 4, right 8).
cat >"$work/host.ini" <<'INI'
[host]
scheme=light

[todos]
kind=todos
family=medium
anchor=top-left
x=24
y=24

[ask]
kind=ask
family=small
anchor=bottom-right
x=16
y=16

[next]
kind=next-up
family=small
anchor=top-right
x=24
y=24
INI
chmod a+r "$work/host.ini"
placed="todos-medium 24 24 364 170 5
ask-small 1180 582 170 170 10
next-up-small 1172 24 170 170 9"

cat >"$work/sway.conf" <<CONF
output HEADLESS-1 resolution 1366x768 position 0 0 bg $desktop solid_color
xwayland disable
CONF
chmod a+r "$work/sway.conf"

# Each widget as `render` draws it, laid over the desktop colour as sway composites the tile.
while read -r role left top width height edges; do
    "${asUser[@]}" "$work/bin/kelda-widgets" --container "$work/container" --now "$now" \
        render "${role%-*}" --family "${role##*-}" --scheme light --scale 1 -o "$shots/$role-alone.png" \
        </dev/null >/dev/null || fail "render $role failed"
    composite "$shots/$role-alone.png" -size "${width}x$height" "xc:$desktop" "$work/$role.png" ||
        fail "composite could not lay $role over the desktop colour"
done <<<"$placed"

# pixman: no GPU needed, and the same pixels on every machine.
"${asUser[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway --debug --config "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!

awaitSway "$sway_pid"
asUser+=(WAYLAND_DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")

# A private session bus, so that the host neither hands over to nor collides with another one.
"${asUser[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" \
    >"$work/bus.log" 2>&1 &
bus_pid=$!
awaitSocket "$runtime/bus" 10 dbus-daemon

# WAYLAND_DEBUG=client: libwayland logs every request the host makes, read below.
"${asUser[@]}" WAYLAND_DEBUG=client "$work/bin/kelda-widgets" --container "$work/container" --now "$now" \
    host --config "$work/host.ini" --verbose 2>"$work/host.log" &
host_pid=$!

hostFailure() {
    tail -n 20 "$work/host.log" >&2
    fail "$@"
}

tries=300
for role in $(echo "$placed" | cut -d' ' -f1); do
    until grep -q " frame $role " "$work/host.log"; do
        kill -0 "$host_pid" 2>/dev/null || hostFailure "the host ended before drawing $role"
        [ "$tries" -gt 0 ] || hostFailure "the host drew no $role frame within 30 s"
        tries=$((tries - 1))
        sleep 0.1
    done
done

# Layer surfaces are not windows: sway's tree has no view at all.
tree=$("${asUser[@]}" swaymsg --socket "$ipc" --raw --type get_tree) || fail "swaymsg could not read sway's tree"
case $tree in
    *'"app_id"'*) fail "sway manages windows: $(echo "$tree" | grep -o '"app_id": *"[^"]*"' | tr '\n' ' ')" ;;
esac

# Each widget a layer surface on the bottom layer (1) with its anchored edges and size, as the host
# asked for them in libwayland's log of its requests. sway's own log cannot tell: up to 1.9 it named
# them when a surface came, from 1.10 on it logs a surface before the client has set them. The log
# writes an object as interface@id before libwayland 1.22 and as interface#id since.
surfaces=$(sed -n 's/.*get_layer_surface(new id zwlr_layer_surface_v1[#@]\([0-9]*\), [^,]*, [^,]*, 1, .*/\1/p' \
    "$work/host.log")
while read -r role left top width height edges; do
    found=
    for id in $surfaces; do
        grep -q "zwlr_layer_surface_v1[#@]$id\.set_size($width, $height)" "$work/host.log" &&
            grep -q "zwlr_layer_surface_v1[#@]$id\.set_anchor($edges)" "$work/host.log" && found=$id
    done
    [ -n "$found" ] || fail "no bottom-layer surface of ${width}x$height anchored at edges $edges for $role; the host asked:
$(grep -E 'get_layer_surface|zwlr_layer_surface_v1[#@][0-9]+\.set_(size|anchor)' "$work/host.log")"
done <<<"$placed"

# Differing pixels between the screenshot at LEFT,TOP and the expected tile, or an empty line when
# they stay within the tolerance.
misplaced() {
    role=$1 left=$2 top=$3 width=$4 height=$5
    differing=$(compare -metric AE -fuzz "$fuzz" "$shots/desktop.png[${width}x$height+$left+$top]" \
        "$work/$role.png" null: 2>&1) || :
    case $differing in
        '' | *[!0-9]*) echo "$role: compare failed: $differing" ;;
        *) [ "$differing" -le $((width * height * permille / 1000)) ] ||
            echo "$role at $left,$top: $differing of $((width * height)) pixels differ from render" ;;
    esac
}

# A frame drawn is not yet a frame composited: look again until it shows or time runs out.
tries=30
while :; do
    "${asUser[@]}" grim "$shots/desktop.png" || fail "grim took no screenshot"
    report=$(while read -r role left top width height edges; do
        misplaced "$role" "$left" "$top" "$width" "$height"
    done <<<"$placed")
    if [ -z "$report" ] || [ "$tries" -eq 0 ]; then break; fi
    tries=$((tries - 1))
    sleep 0.5
done
cp "$shots/desktop.png" layer-shell-desktop.png
[ -z "$report" ] || hostFailure "$report (see $(pwd)/layer-shell-desktop.png)"

kill "$host_pid"
awaitExit "$host_pid" 100 || hostFailure "the host still runs 10 s after SIGTERM"
status=0
wait "$host_pid" || status=$?
host_pid=
[ "$status" -eq 0 ] || hostFailure "the host ended with status $status on SIGTERM"
