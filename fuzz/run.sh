#!/usr/bin/env bash
# Builds the fuzzers with clang-14, AddressSanitizer and UndefinedBehaviorSanitizer, then runs each
# target in turn (or only TARGET) for SECONDS on a scratch copy of its seeds and kept regressions,
# and prints each run's total and per-second executions.
#
#   fuzz/run.sh [TARGET] [SECONDS]     TARGET: snapshot-decoder, style-text, face-layout or host-settings (default: all)
#
# BUILD_DIR (default: build-fuzz) and JOBS (default: 2) may be set. A finding is kept as
# BUILD_DIR/fuzz-work/TARGET/findings/crash-… (or timeout-…, leak-…) and the script exits 1.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
jobs=${JOBS:-2}
only=${1:-}
seconds=${2:-60}

if [ -n "$only" ] && [ ! -d "$root/fuzz/corpus/$only" ]; then
  echo "usage: fuzz/run.sh [$(cd "$root/fuzz/corpus" && ls | paste -sd '|')] [SECONDS]" >&2
  exit 2
fi

"$root/scripts/setup.sh" --tests clang-14 libclang-rt-14-dev

# Every library is instrumented, not only the fuzz programs, so coverage and faults inside them count.
# Assertions stay on: a broken contract is a finding.
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DKELDA_HARDENING=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DKELDA_BUILD_FUZZERS=ON -DKELDA_BUILD_BENCHMARKS=OFF >/dev/null

if [ -n "$only" ]; then
  targets=("$only")
else
  mapfile -t targets < <(cd "$root/fuzz/corpus" && ls)
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz-}"

export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/leaks.supp:print_suppressions=0
# The seal is a fixed picture, not input: decoding it for each of the eighteen faces would take most
# of every run, so the faces draw its stand-in, which takes the same place.
export KELDA_RESOURCES=$build/fuzz-work/no-resources
mkdir -p "$KELDA_RESOURCES"
summary=()
status=0
for target in "${targets[@]}"; do
  work=$build/fuzz-work/$target
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  cp -r "$root/fuzz/corpus/$target/." "$work/corpus/"
  if [ -d "$root/fuzz/regressions/$target" ]; then cp -r "$root/fuzz/regressions/$target/." "$work/corpus/"; fi

  # 64 KiB is far beyond any real snapshot, and still small enough for thousands of runs a minute.
  options=(-max_total_time="$seconds" -max_len=65536 -timeout=30 -print_final_stats=1
           -artifact_prefix="$work/findings/")
  case "$target" in
    snapshot-decoder | face-layout) options+=(-dict="$root/fuzz/snapshot.dict") ;;
    host-settings) options+=(-dict="$root/fuzz/host-settings.dict") ;;
  esac

  echo "fuzzing $target for $seconds s (log: $work/log)"
  result=ok
  "$build/fuzz/fuzz-$target" "$work/corpus" "${options[@]}" >"$work/log" 2>&1 || { result=FINDING; status=1; }

  # A run that stops on a finding prints its statistics twice; the last are the whole run's.
  executions=$(awk '/^stat::number_of_executed_units:/ {value = $2} END {print value}' "$work/log")
  rate=$(awk '/^stat::average_exec_per_sec:/ {value = $2} END {print value}' "$work/log")
  summary+=("$(printf '%-18s %12s execs %8s execs/s  %s' "$target" "${executions:-?}" "${rate:-?}" "$result")")
  if [ "$result" != ok ]; then
    grep -E '^(==[0-9]+==ERROR|SUMMARY|fuzz invariant broken|.*runtime error)' "$work/log" | head -5 || true
    ls "$work/findings"
  fi
done

printf '%s\n' "${summary[@]}"
exit "$status"
