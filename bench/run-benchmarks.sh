#!/usr/bin/env bash
# Runs every benchmark in one go on this machine and prints the table of ratios that the README's
# Benchmarks section records: snapshot decoding and the timeline, building every face, one tile's
# layout, drawing and PNG encoding, the whole `render` process against a cold headless Chromium
# screenshotting the same tile, and that process's peak memory. Chromium is installed here, and
# only here, when it is missing. DESKTOP=1 also runs bench/desktop-benchmarks.sh (the desktop
# host's table, about five minutes more) after it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${RUNS:-15}
tool="$build/src/app/kelda-widgets"

cmake --build "$build" --target kelda-widgets snapshot_benchmark render_benchmark >/dev/null

if ! command -v chromium >/dev/null; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq chromium >/dev/null
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

repetitions=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json)
"$build/bench/snapshot_benchmark" "${repetitions[@]}" >"$scratch/snapshot.json" 2>/dev/null
"$build/bench/render_benchmark" "${repetitions[@]}" >"$scratch/render.json" 2>/dev/null

# The tile the browser draws: the sample day's to-dos, read from a container as the host would, on
# the day it was written.
mkdir "$scratch/container"
cp bench/data/sample-glance.json "$scratch/container/glance.json"
render=("$tool" --container "$scratch/container" --now 1765000000 render todos --family medium --scheme dark -o "$scratch/ours.png")

now() { date +%s%N; }
for _ in $(seq "$runs"); do
  start=$(now); "${render[@]}" >/dev/null; echo $(( $(now) - start ))
done >"$scratch/ours.ns"
/usr/bin/time -f %M -o "$scratch/peak.kib" "${render[@]}" >/dev/null

for index in 1 2 3; do
  start=$(now)
  chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$scratch/profile-$index" --hide-scrollbars \
    --force-device-scale-factor=2 --window-size=364,170 --default-background-color=00000000 \
    --screenshot="$scratch/theirs.png" "file://$PWD/bench/todos-medium.html" >/dev/null 2>&1
  echo $(( $(now) - start ))
done >"$scratch/theirs.ns"

bench/ratios.py "$scratch"

if [ -n "${DESKTOP:-}" ]; then
  echo
  BUILD_DIR="$build" bench/desktop-benchmarks.sh
fi
