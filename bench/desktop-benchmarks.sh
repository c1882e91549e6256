#!/usr/bin/env bash
# Measures the desktop host on its own virtual X display (Xvfb) and private session bus, and prints
# the table that the README's Benchmarks section records for it: a snapshot renamed over → the
# changed frame on the X server, idle wake-ups between reloads, private memory, start to all five
# widgets drawn, and a soak of many rewrites. Beside the host, in the same run on the same display:
# conky with update_interval = 1 (installed here, and only here, when missing) and two bare GTK 3
# programs showing five windows of the medium tile's size, one plain, one a rounded tile with five
# lines of Pango text. Then fifty widgets' start, memory and rename → frame, a 100 MB snapshot
# read in and left again, and an 80 MB one shown and reloaded ten times unchanged. Frames are
# observed from the X server's side (XDamage and the windows' pixels), never from the host's own log.
#
#   bench/desktop-benchmarks.sh   # about 8 minutes; BUILD_DIR (default build) names the build folder,
#                                 # RUNS, REWRITES, CONKY_REWRITES, IDLE_SECONDS and SOAK_REWRITES the
#                                 # counts, KEEP=1 keeps the raw results, PARTS the parts run:
#                                 # "main" (all but the big snapshot) and "big" (that alone), TOOL
#                                 # another kelda-widgets to measure (an older build's, say)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${RUNS:-7}
rewrites=${REWRITES:-300}
conky_rewrites=${CONKY_REWRITES:-12}
idle_seconds=${IDLE_SECONDS:-60}
soak_rewrites=${SOAK_REWRITES:-10000}
parts=" ${PARTS:-main big unchanged} "
unchanged_runs=${UNCHANGED_RUNS:-3}
wants() { [[ $parts == *" $1 "* ]]; }
tool=${TOOL:-$build/src/app/kelda-widgets}
probe="$build/bench/desktop_probe"
bare="$build/bench/bare_gtk_windows"
bare_text="$build/bench/bare_gtk_text_windows"
now=1765000000

cmake --build "$build" --target kelda-widgets desktop_probe bare_gtk_windows bare_gtk_text_windows >/dev/null
# A program just linked lies in pages the kernel has yet to write out, and until it does they count
# as the private memory of every process running it.
sync

if wants main && ! command -v conky >/dev/null; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq conky-std >/dev/null
fi

scratch=$(mktemp -d)
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${KEEP:-}" ]; then echo "results kept in $scratch" >&2; else rm -rf "$scratch"; fi
}
trap cleanup EXIT

# A display wide enough that the host's default placement (within 1366 × 768), the bare program's
# windows (from x = 1400) and conky (bottom right) never cover one another: a covered window
# reports no damage.
Xvfb -displayfd 3 -screen 0 2560x1440x24 -nolisten tcp -noreset 3>"$scratch/display" 2>/dev/null &
started+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")"
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS
started+=("$bus_pid")
# No host.ini: the five default widgets.
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"

# Each rewrite changes the first to-do's title, so that each one changes the To-dos window.
container="$scratch/container"
mkdir -p "$container" "$scratch/conky"
sed 's/Call the lab about the invoice/Call the lab about invoice @N@/' bench/data/sample-glance.json >"$scratch/template.json"
sed 's/@N@/0/' "$scratch/template.json" >"$container/glance.json"
host=("$tool" --container "$container" --now "$now" host --scheme light)

# conky showing what the To-dos tile shows, as text read again from a file every second.
cat >"$scratch/conky-template.txt" <<'EOF'
To-dos  6, 1 overdue
Call the lab about invoice @N@  10:30
Review the August numbers
Send Piet the scripts  16:00
Renew the practice insurance  09:00
EOF
sed 's/@N@/0/' "$scratch/conky-template.txt" >"$scratch/conky/todos.txt"
cat >"$scratch/conky.conf" <<EOF
conky.config = {
  out_to_x = true, out_to_console = false, background = false,
  own_window = true, own_window_type = 'normal', own_window_class = 'Conky',
  own_window_hints = 'undecorated,below,sticky,skip_taskbar,skip_pager',
  double_buffer = true, update_interval = 1, alignment = 'bottom_right', gap_x = 0, gap_y = 0,
  use_xft = true, font = 'DejaVu Sans:size=10',
}
conky.text = [[\${cat $scratch/conky/todos.txt}]]
EOF

# Fifty widgets, ten of each kind, side by side over the whole display, in their own config folder.
many="$scratch/many"
mkdir -p "$many/kelda-widgets"
kinds=(needs-ok:medium numbers:medium todos:medium next-up:medium ask:small)
for index in $(seq 0 49); do
  kind=${kinds[index % 5]}
  printf '[widget %d]\nkind=%s\nfamily=%s\nanchor=top-left\nx=%d\ny=%d\n\n' "$index" "${kind%:*}" "${kind#*:}" \
    $((index % 7 * 366)) $((index / 7 * 172))
done >"$many/kelda-widgets/host.ini"

private_dirty() { awk '/^Private_Dirty/ {print $2}' "/proc/$1/smaps_rollup"; }
peak() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }
# How many times the To-dos widget was loaded, as the host's log $1 says.
loads() { grep -c ' load todos-medium' "$1" || true; }

if wants main; then
  # Start: exec to the last window's first drawing on the X server, the same way for every program,
  # alternating them; the first run of each warms the caches and is not counted.
  for run in $(seq 0 "$runs"); do
    ours=$("$probe" start --class kelda-widgets --windows 5 -- "${host[@]}" 2>/dev/null)
    theirs=$("$probe" start --class bare-gtk-windows --windows 5 -- "$bare" 1400 0 2>/dev/null)
    text=$("$probe" start --class bare-gtk-text-windows --windows 5 -- "$bare_text" 1800 0 2>/dev/null)
    fifty=$(XDG_CONFIG_HOME="$many" "$probe" start --class kelda-widgets --windows 50 -- "${host[@]}" 2>/dev/null)
    if [ "$run" -gt 0 ]; then
      echo "$ours" >>"$scratch/start-host.us"; echo "$theirs" >>"$scratch/start-bare.us"
      echo "$text" >>"$scratch/start-bare-text.us"; echo "$fifty" >>"$scratch/start-many.us"
    fi
  done

  # The three programs side by side for the rest.
  "${host[@]}" --verbose 2>"$scratch/host.log" &
  host_pid=$!
  started+=("$host_pid")
  "$bare" 1400 0 &
  bare_pid=$!
  started+=("$bare_pid")
  "$bare_text" 1800 0 &
  bare_text_pid=$!
  started+=("$bare_text_pid")
  conky -c "$scratch/conky.conf" >/dev/null 2>&1 &
  conky_pid=$!
  started+=("$conky_pid")
  for _ in $(seq 100); do [ "$(grep -c ' frame ' "$scratch/host.log")" -ge 5 ] && break; sleep 0.1; done
  sleep 3

  echo "$(private_dirty "$host_pid") $(private_dirty "$bare_pid") $(private_dirty "$conky_pid")" \
    "$(private_dirty "$bare_text_pid")" >"$scratch/private.kib"

  # Renamed over → changed frame, each rewrite a few frames after the last one's frame as an
  # application writes; then conky's answer to the same kind of rewrite.
  "$probe" latency --class kelda-widgets --role todos-medium --snapshot "$container/glance.json" \
    --template "$scratch/template.json" --rewrites "$rewrites" --first 1 --pause-ms 50 >"$scratch/latency.us"
  "$probe" latency --class Conky --snapshot "$scratch/conky/todos.txt" --template "$scratch/conky-template.txt" \
    --rewrites "$conky_rewrites" --first 1 --spread-ms 1000 --timeout-ms 3000 >"$scratch/conky-latency.us"

  # Idle, a while after the last reload. It starts more than 15 s after the programs did: GTK's
  # accessibility bridge wakes every GTK program once, 15 s after start, to let go of its first
  # object leases.
  context_switches() {
    for task in /proc/"$1"/task/*; do
      echo "$(basename "$task") $(tr ' ' '_' <"$task/comm") $(awk '/ctxt_switches/ {sum += $2} END {print sum}' "$task/status")"
    done
  }
  declare -A pids=([host]=$host_pid [bare]=$bare_pid [conky]=$conky_pid)
  sleep 2
  for name in "${!pids[@]}"; do context_switches "${pids[$name]}" >"$scratch/idle-$name-before"; done
  sleep "$idle_seconds"
  for name in "${!pids[@]}"; do context_switches "${pids[$name]}" >"$scratch/idle-$name-after"; done
  echo "$idle_seconds" >"$scratch/idle.seconds"

  # Soak: after those rewrites as a warm-up, as many more as fast as the host shows them, each one
  # as soon as the last one's frame is on the screen (GTK's frame clock paces them at 60 Hz).
  rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
  rss "$host_pid" >"$scratch/rss.kib"
  "$probe" latency --class kelda-widgets --role todos-medium --snapshot "$container/glance.json" \
    --template "$scratch/template.json" --rewrites "$soak_rewrites" --first $((rewrites + 1)) --timeout-ms 1000 \
    >"$scratch/soak.us"
  rss "$host_pid" >>"$scratch/rss.kib"
  "$tool" --container "$container" --now "$now" render todos --family medium --scale 1 --scheme light \
    -o "$scratch/last.png" >/dev/null
  if "$probe" compare --class kelda-widgets --role todos-medium --png "$scratch/last.png" >"$scratch/compare.txt"; then
    echo shown >"$scratch/last.shown"
  else
    echo "not shown" >"$scratch/last.shown"
  fi
  kill -TERM "$host_pid" 2>/dev/null || true
  set +e; wait "$host_pid"; echo $? >"$scratch/host.exit"; set -e
  kill "$bare_pid" "$bare_text_pid" "$conky_pid" 2>/dev/null || true

  # The fifty widgets alone on the display: private memory, and renamed over → changed frame of the
  # To-dos window placed last, as above.
  sed 's/@N@/0/' "$scratch/template.json" >"$container/glance.json"
  XDG_CONFIG_HOME="$many" "${host[@]}" --verbose 2>"$scratch/many.log" &
  many_pid=$!
  started+=("$many_pid")
  for _ in $(seq 300); do [ "$(grep -c ' frame ' "$scratch/many.log")" -ge 50 ] && break; sleep 0.1; done
  sleep 3
  private_dirty "$many_pid" >"$scratch/private-many.kib"
  "$probe" latency --class kelda-widgets --role todos-medium --window last --snapshot "$container/glance.json" \
    --template "$scratch/template.json" --rewrites "$rewrites" --first 1 --pause-ms 50 >"$scratch/latency-many.us"
  kill -TERM "$many_pid" 2>/dev/null || true
  wait "$many_pid" 2>/dev/null || true
fi

if wants big; then
  # A 100 MB snapshot read in and left again: the host's peak resident memory against the file's size,
  # alone and with ten reloads asked for over the session bus while it is read (each call's answer
  # timed); then back to the small snapshot, private memory against what it was before.
  big="$scratch/big.json"
  python3 - "$container/glance.json" "$big" <<'PY'
import json, sys
document = json.load(open(sys.argv[1]))
count = 843000
document["glance"]["todos"] = {"count": count, "overdue": 1, "items": [
    {"title": f"Call the lab about the invoice number {index}", "time": "10:30", "overdue": index % 7 == 0,
     "href": f"/todos/{index}"} for index in range(count)]}
json.dump(document, open(sys.argv[2], "w"))
PY
  stat -c %s "$big" >"$scratch/big.bytes"
  # The host's first start on a display warms caches that would count in the first peak; the main
  # part starts it often before, and alone this part starts it once for that.
  wants main || "$probe" start --class kelda-widgets --windows 5 -- "${host[@]}" >/dev/null 2>&1
  for reloads in 0 10; do
    sed 's/@N@/0/' "$scratch/template.json" >"$container/glance.json"
    : >"$scratch/big-$reloads.log"
    "${host[@]}" --verbose 2>"$scratch/big-$reloads.log" &
    big_pid=$!
    started+=("$big_pid")
    for _ in $(seq 300); do [ "$(grep -c ' frame ' "$scratch/big-$reloads.log")" -ge 5 ] && break; sleep 0.1; done
    sleep 2
    private_dirty "$big_pid" >"$scratch/big-$reloads-private.kib"
    cp "$big" "$container/.glance.json.new"
    before=$(loads "$scratch/big-$reloads.log")
    wc -l <"$scratch/big-$reloads.log" >"$scratch/big-$reloads.from"
    mv "$container/.glance.json.new" "$container/glance.json"
    # Paced to fall within the read, which the table checks against the host's log.
    if [ "$reloads" -gt 0 ]; then
      "$probe" reload --name app.kelda.desktop.Widgets --path /app/kelda/desktop/Widgets --times "$reloads" \
        --pause-ms 20 >>"$scratch/big-reload.us"
    fi
    for _ in $(seq 1200); do [ "$(loads "$scratch/big-$reloads.log")" -gt "$before" ] && break; sleep 0.1; done
    # The reloads asked for meanwhile read it again; wait for the host to settle.
    for _ in $(seq 1200); do
      now=$(loads "$scratch/big-$reloads.log"); sleep 2; [ "$(loads "$scratch/big-$reloads.log")" -eq "$now" ] && break
    done
    peak "$big_pid" >"$scratch/big-$reloads-peak.kib"
    sed 's/@N@/0/' "$scratch/template.json" >"$container/.glance.json.new"
    before=$(loads "$scratch/big-$reloads.log")
    mv "$container/.glance.json.new" "$container/glance.json"
    for _ in $(seq 300); do [ "$(loads "$scratch/big-$reloads.log")" -gt "$before" ] && break; sleep 0.1; done
    sleep 2
    private_dirty "$big_pid" >>"$scratch/big-$reloads-private.kib"
    kill -TERM "$big_pid" 2>/dev/null || true
    wait "$big_pid" 2>/dev/null || true
  done
fi

if wants unchanged; then
  # An 80 MB snapshot (800 000 to-dos) shown, then ten reloads of the same file asked for over the
  # session bus, each once the one before has been answered: the host's peak resident memory over
  # it all against the file's size, and its private memory while the big snapshot is shown, before
  # and after the reloads. Each run is a host of its own; the table takes medians.
  unchanged="$scratch/unchanged.json"
  python3 - "$container/glance.json" "$unchanged" <<'PY'
import json, sys
document = json.load(open(sys.argv[1]))
count = 800000
document["glance"]["todos"] = {"count": count, "overdue": count // 7 + 1, "items": [
    {"title": f"Call the lab about the invoice number {index}", "time": "10:30", "overdue": index % 7 == 0,
     "href": f"/todos/{index}"} for index in range(count)]}
json.dump(document, open(sys.argv[2], "w"), separators=(",", ":"))
PY
  stat -c %s "$unchanged" >"$scratch/unchanged.bytes"
  wants main || wants big || "$probe" start --class kelda-widgets --windows 5 -- "${host[@]}" >/dev/null 2>&1
  # Waits until the To-dos widget's loads in log $1 pass $2.
  await_load() { for _ in $(seq 1200); do [ "$(loads "$1")" -gt "$2" ] && return; sleep 0.05; done; }
  for run in $(seq "$unchanged_runs"); do
    log="$scratch/unchanged-$run.log"
    sed 's/@N@/0/' "$scratch/template.json" >"$container/glance.json"
    "${host[@]}" --verbose 2>"$log" &
    unchanged_pid=$!
    started+=("$unchanged_pid")
    for _ in $(seq 300); do [ "$(grep -c ' frame ' "$log")" -ge 5 ] && break; sleep 0.1; done
    sleep 2
    awk '/^VmRSS/ {print $2}' "/proc/$unchanged_pid/status" >"$scratch/unchanged-$run-resident.kib"
    cp "$unchanged" "$container/.glance.json.new"
    before=$(loads "$log")
    mv "$container/.glance.json.new" "$container/glance.json"
    await_load "$log" "$before"
    sleep 2
    private_dirty "$unchanged_pid" >"$scratch/unchanged-$run-private.kib"
    for _ in $(seq 10); do
      before=$(loads "$log")
      "$probe" reload --name app.kelda.desktop.Widgets --path /app/kelda/desktop/Widgets --times 1 >/dev/null
      await_load "$log" "$before"
      sleep 0.2
    done
    sleep 2
    private_dirty "$unchanged_pid" >>"$scratch/unchanged-$run-private.kib"
    peak "$unchanged_pid" >"$scratch/unchanged-$run-peak.kib"
    grep -c ' snapshot unchanged' "$log" >"$scratch/unchanged-$run-reused" || true
    kill -TERM "$unchanged_pid" 2>/dev/null || true
    wait "$unchanged_pid" 2>/dev/null || true
  done
fi

bench/desktop_ratios.py "$scratch"
