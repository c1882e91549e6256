#!/usr/bin/env bash
# Times the whole `kelda-widgets render todos --family medium` process against a cold headless
# Chromium screenshotting the same tile drawn in HTML, in one run on this machine, and reports the
# ratio, our peak memory, and one warm tile in-process. Chromium is installed here, and only here.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${RUNS:-9}
tool="$build/src/app/kelda-widgets"

if ! command -v chromium >/dev/null; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq chromium >/dev/null
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
now() { date +%s%N; }

ours=()
for _ in $(seq "$runs"); do
  start=$(now); "$tool" render todos --family medium -o "$scratch/ours.png" >/dev/null; ours+=($(( $(now) - start )))
done
peak=$(/usr/bin/time -f %M "$tool" render todos --family medium -o "$scratch/ours.png" 2>&1 >/dev/null | tail -1)

theirs=()
for index in $(seq 3); do
  profile="$scratch/profile-$index"
  start=$(now)
  chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" --hide-scrollbars \
    --force-device-scale-factor=2 --window-size=364,170 --default-background-color=00000000 \
    --screenshot="$scratch/theirs.png" "file://$PWD/bench/todos-medium.html" >/dev/null 2>&1
  theirs+=($(( $(now) - start )))
done

ours_ms=$(printf '%s\n' "${ours[@]}" | median | awk '{printf "%.1f", $1/1e6}')
theirs_ms=$(printf '%s\n' "${theirs[@]}" | median | awk '{printf "%.1f", $1/1e6}')
printf 'whole process, median of %d: %s ms; cold Chromium screenshot, median of 3: %s ms\n' "$runs" "$ours_ms" "$theirs_ms"
awk -v a="$theirs_ms" -v b="$ours_ms" 'BEGIN {printf "ratio: %.0fx faster (goal >= 150x)\n", a/b}'
awk -v k="$peak" 'BEGIN {printf "peak memory of the render process: %.1f MiB (goal < 20 MiB)\n", k/1024}'
"$build/bench/render_benchmark" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  awk '/_median/ {print "warm tile (layout, draw, PNG), median: " $2 " " $3 " (goal < 2 ms)"}'
