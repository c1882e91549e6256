#!/usr/bin/env bash
# Runs the host under a sway nested in a headless one, whose outputs are windows of the outer sway,
# so that an output goes away, as if unplugged, when its window closes (sway here cannot disable an
# output: its headless and nested backends refuse to turn one off). Checks in grim screenshots of
# each output that a widget placed with monitor=1 stands on the second output, falls back to the
# first while there is no second, and goes to a second output as one appears; that one without
# monitor= stays on the first, not the focused one; that one placed by its output's name stays
# there, falls back to the first while it is gone, and stays on the first when another output
# appears; that one placed by a list of names stands on the first of them present, returning to
# its first choice when that appears; and that host.ini is left as it was.
#
# Usage: layer-shell-outputs-test.sh KELDA-WIDGETS RESOURCE-FOLDER
# sway refuses to run as root, so under root everything on the Wayland side runs as nobody.
set -euo pipefail

program=$1
resources=$2
now=1765003600
desktop='#336699'

name=layer-shell-outputs-test
work=$(mktemp -d /tmp/kelda-outputs.XXXXXX)
# shellcheck source=support/wayland-session.sh
source "$(dirname "$0")/support/wayland-session.sh"
trap stopStarted EXIT
trap 'exit 1' HUP INT TERM
requireTools sway swaymsg grim dbus-daemon convert setpriv
prepareUnprivileged "$program" "$resources"

echo '{"version": 1, "written_at": 1765000000, "signed_in": true, "glance": {}}' >"$work/container/glance.json"
# The to-dos follow the second output; next-up, naming none, keeps to the first.
cat >"$work/host.ini" <<'INI'
[todos]
kind=todos
family=small
anchor=top-left
x=40
y=60
monitor=1

[next]
kind=next-up
family=small
anchor=top-left
x=400
y=60

[ask]
kind=ask
family=small
anchor=top-left
x=40
y=400
monitor=WL-2

[needs-ok]
kind=needs-ok
family=small
anchor=top-left
x=400
y=400
monitor=WL-3, WL-2
INI
chmod a+r "$work/host.ini"

cp "$work/host.ini" "$work/host.ini.before"

# The outer sway is wide enough for two nested outputs side by side, each a tiled window.
cat >"$work/outer.conf" <<CONF
output * resolution 2048x768 bg #000000 solid_color
xwayland disable
CONF
cat >"$work/sway.conf" <<CONF
output * bg $desktop solid_color
xwayland disable
CONF
chmod a+r "$work/outer.conf" "$work/sway.conf"

"${asUser[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway --config "$work/outer.conf" >"$work/outer.log" 2>&1 &
pids+=($!)
awaitSway "$!" "$runtime" "$work/outer.log"
outer=$runtime/$display
outer_ipc=$ipc

nested=$runtime/nested
mkdir -m 700 "$nested"
[ "$(id -u)" -eq 0 ] && chown nobody:"$(id -g nobody)" "$nested"
"${asUser[@]}" XDG_RUNTIME_DIR="$nested" WAYLAND_DISPLAY="$outer" WLR_BACKENDS=wayland WLR_RENDERER=pixman \
    sway --config "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
awaitSway "$!" "$nested"
asUser+=(WAYLAND_DISPLAY="$nested/$display" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
sway() { "${asUser[@]}" swaymsg --socket "$ipc" "$@" >/dev/null || fail "swaymsg $* failed"; }
# Closes the window of nested output $1 in the outer sway, which takes that output away.
unplug() {
    "${asUser[@]}" swaymsg --socket "$outer_ipc" "[title=\"$1\$\"] kill" >/dev/null || fail "could not unplug $1"
}

"${asUser[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" >"$work/bus.log" 2>&1 &
pids+=($!)
awaitSocket "$runtime/bus" 10 dbus-daemon

# The second output, with the focus on it, before the host starts.
sway create_output
sway focus output WL-2

"${asUser[@]}" "$work/bin/kelda-widgets" --container "$work/container" --now "$now" \
    host --config "$work/host.ini" --verbose 2>"$work/host.log" &
host_pid=$!
pids+=($host_pid)

# Whether output $1 shows a widget at the middle of the tile placed at $2,$3, looking again for up
# to 10 s until it matches $4 (shown or bare).
expect() {
    output=$1 left=$2 top=$3 wanted=$4
    tries=20
    while :; do
        "${asUser[@]}" grim -o "$output" "$shots/$output.png" 2>/dev/null || :
        colour=$(convert "$shots/$output.png" -format "%[hex:p{$((left + 85)),$((top + 85))}]" info: 2>/dev/null || :)
        state=shown
        case ${colour^^} in '' | 336699*) state=bare ;; esac
        [ "$state" = "$wanted" ] && return 0
        [ "$tries" -gt 0 ] || {
            tail -n 5 "$work/host.log" >&2
            fail "$5: $output at $left,$top is $state, not $wanted"
        }
        tries=$((tries - 1))
        sleep 0.5
    done
}

# Checks that the to-dos stand on output $1 and not $2, and next-up on $2 and not $1, for $3.
expectTodosOn() {
    expect "$1" 40 60 shown "$3: the to-dos on $1"
    expect "$2" 40 60 bare "$3: the to-dos on $1"
    expect "$2" 400 60 shown "$3: next-up on the first output"
    expect "$1" 400 60 bare "$3: next-up on the first output"
}

# Checks that the widget at $1,$2 stands on output $3 and not $4, for $5.
expectOn() {
    expect "$3" "$1" "$2" shown "$5: the widget at $1,$2 on $3"
    expect "$4" "$1" "$2" bare "$5: the widget at $1,$2 on $3"
}

expectTodosOn WL-2 WL-1 "at the start, the focus on the second output"
expectOn 40 400 WL-2 WL-1 "at the start, Ask by its output's name"
expectOn 400 400 WL-2 WL-1 "at the start, Needs your OK by the second name of its list"

unplug WL-2
expect WL-1 40 60 shown "with the second output gone, the to-dos back on the first"
expect WL-1 400 60 shown "with the second output gone, next-up still on the first"
expect WL-1 40 400 shown "with the second output gone, Ask on the first"
expect WL-1 400 400 shown "with the second output gone, Needs your OK on the first"

# An output appearing at the second place, now focused, is the one the to-dos name by index, and
# the first name of Needs your OK's list; Ask's output is still gone.
sway create_output
sway focus output WL-3
expectTodosOn WL-3 WL-1 "with a second output come again"
expectOn 40 400 WL-1 WL-3 "with another output come, Ask still on the first"
expectOn 400 400 WL-3 WL-1 "with the first output of its list come, Needs your OK there"

cmp -s "$work/host.ini.before" "$work/host.ini" || fail "host.ini changed as outputs came and went"
grep -q "WARNING\|CRITICAL" "$work/host.log" && fail "the host warned: $(grep 'WARNING\|CRITICAL' "$work/host.log" | head -n 3)"
echo "layer-shell-outputs-test: passed"
