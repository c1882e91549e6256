#!/usr/bin/env bash
# The whole `render` process set beside two empty programs, in the same run on this machine: one bare,
# one linked to every shared library the tool loads. Prints, for each of ROUNDS rounds (default 3) of
# RUNS processes each (default 15, taken in turn), the median wall time and the largest peak resident
# memory of each, the shared objects each loads, and the render's time over the linked empty
# program's; then the range of every figure over the rounds. The ratio is taken from unrounded medians.
#
#   bench/render-process.sh   # BUILD_DIR (default build) names the build folder
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
rounds=${ROUNDS:-3}
runs=${RUNS:-15}

cmake --build "$build" --target kelda-widgets empty_program empty_program_with_tool_libraries >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/container"
cp bench/data/sample-glance.json "$scratch/container/glance.json"
declare -A programs=(
  [render]="$build/src/app/kelda-widgets --container $scratch/container --now 1765000000 render todos --family medium --scheme dark -o $scratch/todos.png"
  [linked]="$build/bench/empty_program_with_tool_libraries"
  [bare]="$build/bench/empty_program"
)

for name in render linked bare; do
  # shellcheck disable=SC2086 # the command lines are meant to split
  LD_DEBUG=libs ${programs[$name]} 2>&1 >/dev/null | grep -c 'calling init:' >"$scratch/$name.objects"
done
for round in $(seq "$rounds"); do
  for _ in $(seq "$runs"); do
    for name in render linked bare; do
      start=$EPOCHREALTIME
      # shellcheck disable=SC2086
      ${programs[$name]} >/dev/null
      end=$EPOCHREALTIME
      echo $(( ${end/./} - ${start/./} )) >>"$scratch/$name.$round.us"
      # shellcheck disable=SC2086
      /usr/bin/time -f %M -a -o "$scratch/$name.$round.kib" ${programs[$name]} >/dev/null
    done
  done
done

python3 - "$scratch" "$rounds" <<'PYTHON'
import statistics, sys
from pathlib import Path
folder, rounds = Path(sys.argv[1]), int(sys.argv[2])
def values(name): return [float(v) for v in (folder / name).read_text().split()]
names = ("render", "linked", "bare")
time = {n: [statistics.median(values(f"{n}.{r}.us")) / 1000 for r in range(1, rounds + 1)] for n in names}
peak = {n: [max(values(f"{n}.{r}.kib")) / 1024 for r in range(1, rounds + 1)] for n in names}
ratio = [time["render"][r] / time["linked"][r] for r in range(rounds)]
def spread(xs, unit, digits): return f"{min(xs):.{digits}f}–{max(xs):.{digits}f} {unit}"
print("| round | render ms | empty, tool's libraries ms | bare empty ms | render / empty with libraries | render peak MiB | empty with libraries MiB | bare MiB |")
print("|---|---|---|---|---|---|---|---|")
for r in range(rounds):
    print(f"| {r + 1} | {time['render'][r]:.2f} | {time['linked'][r]:.2f} | {time['bare'][r]:.2f} | {ratio[r]:.3f}× "
          f"| {peak['render'][r]:.2f} | {peak['linked'][r]:.2f} | {peak['bare'][r]:.2f} |")
print(f"| range | {spread(time['render'], 'ms', 1)} | {spread(time['linked'], 'ms', 1)} | {spread(time['bare'], 'ms', 2)} "
      f"| {min(ratio):.2f}–{max(ratio):.2f}× (goal ≤ 1.5×: {'met' if max(ratio) <= 1.5 else 'missed'}) "
      f"| {spread(peak['render'], 'MiB', 2)} (goal < 17 MiB: {'met' if max(peak['render']) < 17 else 'missed'}) "
      f"| {spread(peak['linked'], 'MiB', 2)} | {spread(peak['bare'], 'MiB', 2)} |")
objects = {n: int((folder / f"{n}.objects").read_text()) for n in names}
print(f"\nshared objects loaded: render {objects['render']}, empty with the tool's libraries {objects['linked']}, "
      f"bare empty {objects['bare']}")
PYTHON
