#!/usr/bin/env bash
# Runs the host under sway's headless backend with two outputs, the second made with swaymsg and
# focused, and checks in grim screenshots of each output that a widget placed with monitor=1 stands
# on the second output, and that one without monitor= stands on the first, not the focused one.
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
INI
chmod a+r "$work/host.ini"

cat >"$work/sway.conf" <<CONF
output * resolution 1024x768 bg $desktop solid_color
xwayland disable
CONF
chmod a+r "$work/sway.conf"

"${asUser[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway --config "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
awaitSway "$!"
asUser+=(WAYLAND_DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
sway() { "${asUser[@]}" swaymsg --socket "$ipc" "$@" >/dev/null || fail "swaymsg $* failed"; }

"${asUser[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" >"$work/bus.log" 2>&1 &
pids+=($!)
awaitSocket "$runtime/bus" 10 dbus-daemon

# The second output, with the focus on it, before the host starts.
sway create_output
sway focus output HEADLESS-2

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

expect HEADLESS-2 40 60 shown "at the start, the to-dos on the second output"
expect HEADLESS-1 40 60 bare "at the start, the to-dos on the second output"
expect HEADLESS-1 400 60 shown "at the start, next-up on the first output, not the focused one"
expect HEADLESS-2 400 60 bare "at the start, next-up on the first output, not the focused one"

grep -q "WARNING\|CRITICAL" "$work/host.log" && fail "the host warned: $(grep 'WARNING\|CRITICAL' "$work/host.log" | head -n 3)"
echo "layer-shell-outputs-test: passed"
