#!/usr/bin/env bash
# Runs the host under mutter's headless Wayland backend, which offers no layer-shell: with an X11
# display (mutter's Xwayland) the widgets must stand there at their host.ini places, below other
# windows, and a click on a to-dos row must open the row's link in the application kelda: links
# open in; with none (--no-x11) the host must say in one line that they cannot be placed, and
# leave host.ini as it was when a widget is dragged (with mutter's pointer, moved by MUTTER-POINTER).
# Last, on a monitor at scale 2, where a mutter that scales Xwayland natively gives X11 windows the
# monitor's own pixels, the widgets must keep their size in points: twice as many X11 pixels.
#
# Usage: gnome-wayland-test.sh KELDA-WIDGETS RESOURCE-FOLDER MUTTER-POINTER
set -euo pipefail

program=$1
resources=$2
mutter_pointer=$3
now=1765003600

name=gnome-wayland-test
work=$(mktemp -d /tmp/kelda-gnome-wayland.XXXXXX)
# shellcheck source=support/wayland-session.sh
source "$(dirname "$0")/support/wayland-session.sh"
trap stopStarted EXIT
trap 'exit 1' HUP INT TERM
requireTools mutter dbus-daemon xprop xwininfo xdotool

startSessionBus GSETTINGS_BACKEND=memory

cp "$(dirname "$0")/data/glance-morning.json" "$work/container/glance.json"
# kelda: links open in a stand-in that records how it was called, one file per call in $work/urls.
mkdir -p "$work/home/data/applications" "$work/home/config" "$work/urls"
cat >"$work/home/data/applications/kelda-url-recorder.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=URL recorder
Exec=/bin/sh $(cd "$(dirname "$0")" && pwd)/support/url-recorder.sh $work/urls %u
NoDisplay=true
MimeType=x-scheme-handler/kelda;
DESKTOP
printf '[Default Applications]\nx-scheme-handler/kelda=kelda-url-recorder.desktop\n' >"$work/home/config/mimeapps.list"
cat >"$work/host.ini" <<'INI'
[host]
scheme=light

[todos]
kind=todos
family=small
anchor=top-left
x=40
y=60

[next]
kind=next-up
family=small
anchor=top-right
x=24
y=24
INI
cp "$work/host.ini" "$work/host.ini.before"
# role, left, top in points; a left below 0 counts from the monitor's right edge
placed="todos-small 40 60
next-up-small -194 24"

# Starts mutter with the extra arguments $@ on a Wayland display of its own, named kelda-mutter-N,
# with a virtual monitor of $monitor pixels.
mutters=0
monitor=1366x768
startMutter() {
    mutters=$((mutters + 1))
    wayland=kelda-mutter-$mutters
    log=$work/mutter-$mutters.log
    "${base[@]}" mutter --headless --wayland --virtual-monitor "$monitor" --wayland-display "$wayland" "$@" \
        >"$log" 2>&1 &
    mutter_pid=$!
    pids+=($mutter_pid)
    tries=300
    until [ -S "$runtime/$wayland" ]; do
        [ "$tries" -gt 0 ] || { tail -n 20 "$log" >&2; fail "mutter opened no Wayland display within 30 s"; }
        tries=$((tries - 1))
        sleep 0.1
    done
}

# Starts the host with the extra environment $@, its standard error in $work/host-N.log.
hosts=0
startHost() {
    hosts=$((hosts + 1))
    hostLog=$work/host-$hosts.log
    "${base[@]}" "$@" "$program" --container "$work/container" --now "$now" \
        host --config "$work/host.ini" --verbose 2>"$hostLog" &
    host_pid=$!
    pids+=($host_pid)
}

# Waits until the host's log has a line matching $1.
awaitHostLine() {
    tries=300
    until grep -q -- "$1" "$hostLog"; do
        kill -0 "$host_pid" 2>/dev/null || { tail -n 20 "$hostLog" >&2; fail "the host ended before: $1"; }
        [ "$tries" -gt 0 ] || { tail -n 20 "$hostLog" >&2; fail "the host wrote no line matching '$1' within 30 s"; }
        tries=$((tries - 1))
        sleep 0.1
    done
}

# Sets x11 and XAUTHORITY to the X11 display of the mutter started last.
findXwayland() {
    x11=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$log" | head -n 1)
    [ -n "$x11" ] || fail "mutter names no X11 display: $(tail -n 5 "$log")"
    # Xwayland lets in only those holding the cookie mutter wrote, as its session's programs do:
    # the last one written.
    XAUTHORITY=$(ls -t "$runtime"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    [ -f "$XAUTHORITY" ] || fail "mutter wrote no Xwayland cookie in $runtime"
    export XAUTHORITY
}

# Starts the host on the Xwayland found last, and checks that mutter manages each widget's window
# where host.ini places it, kept below, $1 X11 pixels to a point, on a screen $2 pixels wide.
expectOnXwayland() {
    local pixels=$1 across=$2 wanted
    startHost WAYLAND_DISPLAY="$wayland" DISPLAY="$x11" XAUTHORITY="$XAUTHORITY"
    awaitHostLine "through Xwayland"
    while read -r role left top; do
        awaitHostLine " frame $role "
    done <<<"$placed"
    clients=$(xprop -display "$x11" -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' || :)
    while read -r role left top; do
        found=
        tries=100
        while [ -z "$found" ]; do
            for window in $clients; do
                xprop -display "$x11" -id "$window" WM_WINDOW_ROLE | grep -q "\"$role\"" && found=$window
            done
            [ -n "$found" ] && break
            [ "$tries" -gt 0 ] || fail "mutter manages no $role window on $x11"
            tries=$((tries - 1))
            sleep 0.1
            clients=$(xprop -display "$x11" -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' || :)
        done
        info=$(xwininfo -display "$x11" -id "$found")
        x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
        y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
        width=$(sed -n 's/.*Width: *//p' <<<"$info")
        wanted=$((left * pixels))
        [ "$left" -ge 0 ] || wanted=$((across + left * pixels))
        [ "$x $y $width" = "$wanted $((top * pixels)) $((170 * pixels))" ] ||
            fail "$role stands at $x,$y, $width wide, on $x11 instead of $wanted,$((top * pixels)), $((170 * pixels)) wide"
        xprop -display "$x11" -id "$found" _NET_WM_STATE | grep -q _NET_WM_STATE_BELOW ||
            fail "$role is not kept below: $(xprop -display "$x11" -id "$found" _NET_WM_STATE)"
    done <<<"$placed"
}

# With Xwayland: the host moves there by itself, and the widgets stand where host.ini puts them.
startMutter
findXwayland
expectOnXwayland 1 1366

# How many links have been opened: the records in $work/urls.
linkCount() { find "$work/urls" -name 'call-*' ! -name '*.partial' | wc -l; }
# Whether $1 links come to have been opened within $2 tenths of a second.
linksOpened() {
    local tries=$2
    until [ "$(linkCount)" -ge "$1" ]; do
        [ "$tries" -gt 0 ] || return 1
        tries=$((tries - 1))
        sleep 0.1
    done
}

# A click on the to-dos' first row, 45 points down its tile, opens that row's link.
DISPLAY=$x11 xdotool mousemove --sync 125 105 click 1
linksOpened 1 100 || fail "a click on a to-dos row opened nothing"
record=$(find "$work/urls" -name 'call-*' ! -name '*.partial')
[ "$(tr '\0' ' ' <"$record")" = "$(printf '1\nkelda:///todos/1 ')" ] ||
    fail "a click on a to-dos row opened: $(tr '\0' ' ' <"$record")"
kill "$host_pid"
wait "$host_pid" || fail "the host did not end cleanly on SIGTERM"

# Without Xwayland: one line says the widgets cannot be placed, and host.ini stays as it was, a
# widget dragged or not. Mutter puts new windows in the middle of the monitor when told so.
mkdir -p "$work/home/config/glib-2.0/settings"
printf '[org/gnome/mutter]\ncenter-new-windows=true\n' >"$work/home/config/glib-2.0/settings/keyfile"
base+=(GSETTINGS_BACKEND=keyfile)
# Only one mutter can own the name of the remote desktop API on the bus.
kill "$mutter_pid"
wait "$mutter_pid" || :
startMutter --no-x11
# The pointer comes before the host, which otherwise would not see it.
coproc pointing { "${base[@]}" "$mutter_pointer"; }
pids+=($pointing_PID)
# Takes each action $@ with mutter's pointer.
pointer() {
    local action reply
    for action in "$@"; do
        echo "$action" >&"${pointing[1]}"
        read -r -t 10 reply <&"${pointing[0]}" && [ "$reply" = done ] || fail "mutter's pointer did not $action"
    done
}
read -r -t 10 reply <&"${pointing[0]}" && [ "$reply" = ready ] || fail "mutter gave no pointer"
startHost WAYLAND_DISPLAY="$wayland"
awaitHostLine "cannot be placed"
awaitHostLine " frame todos-small "
awaitHostLine " frame next-up-small "
[ "$(grep -c 'cannot be placed' "$hostLog")" -eq 1 ] || fail "the host said more than once that it cannot place"
! grep -E 'WARNING|CRITICAL' "$hostLog" || fail "the host said more than its one line"
# From the top-left corner to the middle, where a click opens a widget's link: the pointer is on it.
# Mutter may have taken a press before finding the window under the pointer, and mutter 48 may drop
# the first motions while it makes the virtual pointer: then it goes to the corner and the middle
# again, and clicks again.
for attempt in 1 2 3 4 5; do
    pointer "move -3000 -3000" "move 683 384" press release
    linksOpened 2 20 && break
    [ "$attempt" -lt 5 ] || fail "a click in the middle of the monitor opened no widget's link"
done
opened=$(linkCount)
# A drag opens no link, and the click after it shows that the host has had the drag.
pointer press "move 20 0" "move 20 0" "move 20 0" release press release
linksOpened $((opened + 1)) 100 || fail "a click after a drag opened no widget's link"
[ "$(linkCount)" -eq $((opened + 1)) ] || fail "a drag opened a link"
# The pointer goes while the bus it talks on is still there.
pointer_pid=$pointing_PID
exec {pointing[1]}>&-
wait "$pointer_pid" || fail "mutter's pointer ended badly"
kill "$host_pid"
wait "$host_pid" || fail "the host did not end cleanly on SIGTERM"
cmp -s "$work/host.ini" "$work/host.ini.before" || fail "host.ini changed: $(diff "$work/host.ini.before" "$work/host.ini")"

# At scale 2, on a monitor of twice the points' pixels: a mutter that scales Xwayland natively (an
# experimental feature of GNOME 47 and later) gives X11 windows the monitor's pixels, 2732 across;
# an older one scales X11 windows itself and Xwayland stays 1366 across. Either way the widgets keep
# their place and size in points.
printf "[org/gnome/mutter]\ncenter-new-windows=true\nexperimental-features=['scale-monitor-framebuffer', 'xwayland-native-scaling']\n" \
    >"$work/home/config/glib-2.0/settings/keyfile"
kill "$mutter_pid"
wait "$mutter_pid" || :
monitor=2732x1536
startMutter
displayConfig() {
    "${base[@]}" gdbus call --session --dest org.gnome.Mutter.DisplayConfig --object-path /org/gnome/Mutter/DisplayConfig \
        --method "org.gnome.Mutter.DisplayConfig.$1" "${@:2}"
}
tries=100
until state=$(displayConfig GetCurrentState 2>/dev/null); do
    [ "$tries" -gt 0 ] || fail "mutter's display configuration did not answer within 10 s"
    tries=$((tries - 1))
    sleep 0.1
done
serial=$(sed -n 's/^(uint32 \([0-9]*\),.*/\1/p' <<<"$state")
connector=$(grep -o "(('[^']*'" <<<"$state" | head -n 1 | tr -d "('")
mode=$(grep -o "'2732x1536@[0-9.]*'" <<<"$state" | head -n 1 | tr -d "'")
displayConfig ApplyMonitorsConfig "$serial" 1 "[(0, 0, 2.0, 0, true, [('$connector', '$mode', @a{sv} {})])]" \
    "@a{sv} {}" >/dev/null || fail "mutter did not take scale 2"
findXwayland
tries=100
until root=$(xwininfo -display "$x11" -root 2>/dev/null | sed -n 's/.*Width: *//p') && [ -n "$root" ]; do
    [ "$tries" -gt 0 ] || fail "mutter's Xwayland did not answer within 10 s"
    tries=$((tries - 1))
    sleep 0.1
done
# The to-dos alone, from the top-left corner: Xwayland's output may be a few pixels narrower than
# its screen, which moves the widget anchored to the right edge.
placed="todos-small 40 60"
expectOnXwayland $((root / 1366)) "$root"
kill "$host_pid"
wait "$host_pid" || fail "the host did not end cleanly on SIGTERM"
echo "gnome-wayland-test: passed"
