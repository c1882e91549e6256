#!/usr/bin/env bash
# Runs the host under KWin's virtual Wayland backend, Plasma's compositor, and reads back through
# KWin scripts how KWin holds each widget: where host.ini places it, shown, and still drawn (a new
# snapshot shows in a new frame) while the desktop is shown, show desktop being toggled by a KWin
# script as Plasma's shortcut toggles it; and shown again once the desktop is no longer shown. Then
# drags the to-dos with KWin's own pointer (moved by KWIN-POINTER): as a mouse, slowly and in a
# burst of motions well within a millisecond of each other, and as a tablet, slowly; and checks
# that host.ini then places the widget where the pointer let go, and that KWin holds it there.
#
# Usage: kwin-wayland-test.sh KELDA-WIDGETS RESOURCE-FOLDER KWIN-POINTER
# kwin_wayland carries a file capability (to raise its own scheduling priority) that a container's
# bounding set may lack, in which case the kernel refuses to run it at all. It is then run through
# the dynamic loader, which the kernel runs in its place without the capability, with
# KWIN_FORCE_OWN_QPA, which tells KWin's own Qt platform plugin to load although the program's name
# is the loader's.
set -euo pipefail

program=$1
resources=$2
kwin_pointer=$3
now=1765003600

name=kwin-wayland-test
work=$(mktemp -d /tmp/kelda-kwin-wayland.XXXXXX)
# shellcheck source=support/wayland-session.sh
source "$(dirname "$0")/support/wayland-session.sh"
trap stopStarted EXIT
trap 'exit 1' HUP INT TERM
requireTools kwin_wayland dbus-daemon gdbus ldd

startSessionBus

data=$(dirname "$0")/data
cp "$data/glance-morning.json" "$work/container/glance.json"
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
anchor=bottom-right
x=24
y=24
INI
# role, and where KWin must hold it on the 1366 x 768 output: left, top, width, height
placed="todos-small 40 60 170 170
next-up-small 1172 574 170 170"

kwin=(kwin_wayland)
if ! kwin_wayland --version >/dev/null 2>&1; then
    loader=$(ldd "$(command -v kwin_wayland)" | sed -n 's/^[[:space:]]*\(\/[^ ]*ld-linux[^ ]*\) .*/\1/p' | head -n 1)
    [ -x "$loader" ] || fail "kwin_wayland does not run, and no dynamic loader to run it through: $(kwin_wayland --version 2>&1)"
    kwin=(KWIN_FORCE_OWN_QPA=1 "$loader" "$(command -v kwin_wayland)")
fi
# KWin's scripts print to its standard error.
# Fake input for the test's pointer, which KWin otherwise lends only to programs it knows.
"${base[@]}" QT_LOGGING_RULES='kwin_scripting.debug=true' KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "${kwin[@]}" --virtual --width 1366 --height 768 \
    --socket kelda-kwin --no-lockscreen --no-global-shortcuts >"$work/kwin.log" 2>&1 &
kwin_pid=$!
pids+=($kwin_pid)
awaitSocket "$runtime/kelda-kwin" 30 kwin_wayland

kwinCall() { "${base[@]}" gdbus call --session --dest org.kde.KWin "$@"; }
tries=100
until kwinCall --object-path /Scripting --method org.kde.kwin.Scripting.isScriptLoaded none >/dev/null 2>&1; do
    kill -0 "$kwin_pid" 2>/dev/null || { tail -n 20 "$work/kwin.log" >&2; fail "kwin_wayland ended at start"; }
    [ "$tries" -gt 0 ] || fail "KWin took no scripts over D-Bus within 10 s"
    tries=$((tries - 1))
    sleep 0.1
done

# Runs the KWin script on standard input and prints what it printed, its lines led by "kelda:".
# Each script has a name of its own, also when run in a subshell.
kwinScript() {
    local tag tries=100 file
    tag=kelda-$(date +%s%N)
    file=$work/$tag.js
    { cat; echo "print('$tag: done');"; } | sed "s/kelda:/$tag:/g" >"$file"
    kwinCall --object-path /Scripting --method org.kde.kwin.Scripting.loadScript "$file" "$tag" >/dev/null ||
        fail "KWin did not load script $tag"
    kwinCall --object-path /Scripting --method org.kde.kwin.Scripting.start >/dev/null
    until grep -q "$tag: done" "$work/kwin.log"; do
        [ "$tries" -gt 0 ] || { tail -n 5 "$work/kwin.log" >&2; fail "KWin did not run script $tag"; }
        tries=$((tries - 1))
        sleep 0.1
    done
    kwinCall --object-path /Scripting --method org.kde.kwin.Scripting.unloadScript "$tag" >/dev/null
    sed -n "s/.*$tag: //p" "$work/kwin.log" | grep -v '^done$' || :
}

# How KWin holds the host's windows, one line each: where, and whether hidden.
widgetStates() {
    kwinScript <<JS
const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (const window of windows) {
    if (window.pid !== $host_pid) continue;
    const frame = window.frameGeometry;
    print("kelda: " + [frame.x, frame.y, frame.width, frame.height].join(" ") +
          (window.hidden || window.hiddenByShowDesktop || window.minimized ? " hidden" : " shown"));
}
JS
}

showingDesktop() {
    kwinCall --object-path /KWin --method org.freedesktop.DBus.Properties.Get org.kde.KWin showingDesktop
}

# Toggles show desktop as Plasma's shortcut does, and waits until KWin says it is $1 (true or false).
toggleShowDesktop() {
    local tries=50
    kwinScript <<<'workspace.slotToggleShowDesktop();' >/dev/null
    until [ "$(showingDesktop)" = "(<$1>,)" ]; do
        [ "$tries" -gt 0 ] || fail "show desktop is not $1 after toggling it: $(showingDesktop)"
        tries=$((tries - 1))
        sleep 0.1
    done
}

# Checks that KWin holds every widget where host.ini places it, shown, saying when ($1).
expectWidgetsShown() {
    local states expected
    states=$(widgetStates)
    expected=$(while read -r role left top width height; do echo "$left $top $width $height shown"; done <<<"$placed")
    [ "$(sort <<<"$states")" = "$(sort <<<"$expected")" ] || {
        tail -n 5 "$hostLog" >&2
        fail "$1: KWin holds the widgets as
$states
rather than
$expected"
    }
}

frames() { grep -c " frame todos-small " "$hostLog" || :; }

# Waits until the host has drawn more than $1 frames of the to-dos, saying when ($2).
awaitFrame() {
    local tries=100
    until [ "$(frames)" -gt "$1" ]; do
        kill -0 "$host_pid" 2>/dev/null || { tail -n 20 "$hostLog" >&2; fail "the host ended: $2"; }
        [ "$tries" -gt 0 ] || { tail -n 5 "$hostLog" >&2; fail "$2: the host drew no new frame of the to-dos in 10 s"; }
        tries=$((tries - 1))
        sleep 0.1
    done
}

# The pointer comes before the host, whose seat then has it from the start.
coproc pointing { "${base[@]}" WAYLAND_DISPLAY=kelda-kwin "$kwin_pointer"; }
pids+=($pointing_PID)
read -r -t 10 reply <&"${pointing[0]}" && [ "$reply" = ready ] || fail "KWin gave no pointer"
# Takes each action $@ with KWin's pointer.
pointer() {
    local action reply
    for action in "$@"; do
        echo "$action" >&"${pointing[1]}"
        read -r -t 10 reply <&"${pointing[0]}" && [ "$reply" = done ] || fail "KWin's pointer did not $action"
    done
}

hostLog=$work/host.log
"${base[@]}" WAYLAND_DISPLAY=kelda-kwin "$program" --container "$work/container" --now "$now" \
    host --config "$work/host.ini" --verbose 2>"$hostLog" &
host_pid=$!
pids+=($host_pid)
awaitFrame 0 "at the start"
tries=100
until grep -q " frame next-up-small " "$hostLog"; do
    [ "$tries" -gt 0 ] || fail "the host drew no next-up frame within 10 s"
    tries=$((tries - 1))
    sleep 0.1
done

expectWidgetsShown "at the start"

toggleShowDesktop true
expectWidgetsShown "while the desktop is shown"
# Each new snapshot is drawn: KWin still asks the widgets for frames. (A window KWin stopped
# drawing would still draw one frame, its first since the last one KWin took.)
for snapshot in glance-afternoon.json glance-morning.json glance-afternoon.json; do
    drawn=$(frames)
    cp "$data/$snapshot" "$work/container/glance.json.new"
    mv "$work/container/glance.json.new" "$work/container/glance.json"
    awaitFrame "$drawn" "while the desktop is shown, after a new snapshot ($snapshot)"
done

toggleShowDesktop false
expectWidgetsShown "once the desktop is no longer shown"

# Where host.ini places the to-dos: "x y".
todosAt() { awk -F= '/^\[/ { group = $0 } group == "[todos]" && ($1 == "x" || $1 == "y") { printf "%s ", $2 }' \
    "$work/host.ini" | sed 's/ $//'; }

# Drags the to-dos, whose top-left corner stands at $1,$2, by $3,$4 points in $5 motions, as $6
# says: a mouse's, sent one by one 16 ms apart (slow) or all at once (burst), or a tablet's, to
# places 16 ms apart (tablet); then checks that host.ini places them at x $7, y $8 and that KWin
# holds them there, for $9.
dragTodos() {
    local left=$1 top=$2 dx=$3 dy=$4 steps=$5 pace=$6 x=$7 y=$8 what=$9 step tries=100
    # Pressed on the header, where no link lies, coming from beside the spot as a hand or a pen
    # does: once a drag has moved the surface under a still pointer, KWin sends no motion with the
    # pointer's new place on it, and GTK takes a press for one where the last motion was, which may
    # lie outside the widget, and drops it.
    pointer "move $((left + 84)) $((top + 14))" "move $((left + 85)) $((top + 15))" press
    sleep 0.2
    if [ "$pace" = burst ]; then
        pointer "path $steps $dx $dy"
    else
        for ((step = 1; step <= steps; step++)); do
            if [ "$pace" = tablet ]; then
                pointer "move $((left + 85 + dx * step / steps)) $((top + 15 + dy * step / steps))"
            else
                pointer "path 1 $(((dx * step / steps) - (dx * (step - 1) / steps))) $(((dy * step / steps) - (dy * (step - 1) / steps)))"
            fi
            sleep 0.016
        done
    fi
    pointer release
    until [ "$(todosAt)" = "$x $y" ]; do
        [ "$tries" -gt 0 ] || fail "$what: host.ini places the to-dos at x y $(todosAt), not $x $y"
        tries=$((tries - 1))
        sleep 0.1
    done
    tries=20
    until [ "$(widgetStates | sort)" = "$(printf '%s\n' "$x $y 170 170 shown" "1172 574 170 170 shown" | sort)" ]; do
        [ "$tries" -gt 0 ] || fail "$what: KWin holds the widgets as $(widgetStates | tr '\n' ';')"
        tries=$((tries - 1))
        sleep 0.5
    done
}

dragTodos 40 60 104 52 26 slow 144 112 "a slow drag"
dragTodos 144 112 200 96 40 burst 344 208 "a burst of motions"
dragTodos 344 208 -120 -64 30 tablet 224 144 "a tablet's slow drag"

kill "$host_pid"
wait "$host_pid" || fail "the host did not end cleanly on SIGTERM"
! grep -E 'WARNING|CRITICAL' "$hostLog" || fail "the host warned"
echo "kwin-wayland-test: passed under $("${base[@]}" "${kwin[@]}" --version 2>/dev/null || echo kwin_wayland)"
