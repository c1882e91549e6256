#!/usr/bin/env python3
"""Prints the benchmark table from one run's results: the two Google Benchmark reports and the
whole-process timings that bench/run-benchmarks.sh leaves in the folder given."""
import json
import statistics
import sys
from pathlib import Path

folder = Path(sys.argv[1])


def medians(report):
    """Median time per iteration, or per item where a benchmark counts items, in nanoseconds."""
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    runs = json.loads((folder / report).read_text())["benchmarks"]
    return {run["run_name"]: 1e9 / run["items_per_second"] if "items_per_second" in run
            else run["real_time"] * scale[run["time_unit"]]
            for run in runs if run.get("aggregate_name") == "median"}


def lines_of(name):
    return [float(line) for line in (folder / name).read_text().split()]


snapshot = medians("snapshot.json")
render = medians("render.json")
ours = statistics.median(lines_of("ours.ns"))
theirs = statistics.median(lines_of("theirs.ns"))
peak = lines_of("peak.kib")[0] / 1024
warm = render["renderWarmTile"]


def ms(nanoseconds):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if nanoseconds >= size:
            return f"{nanoseconds / size:.3g} {unit}"
    return f"{nanoseconds:.3g} ns"


def verdict(met):
    return "met" if met else "missed"


rows = [
    ("a whole `getTimeline` on the 2 KB sample / a bare open, read, close of it",
     f"{snapshot['getTimeline'] / snapshot['openReadClose']:.2f}×",
     f"{ms(snapshot['getTimeline'])} / {ms(snapshot['openReadClose'])}",
     "≤ 2.5×", snapshot['getTimeline'] / snapshot['openReadClose'] <= 2.5),
    ("decoding a 10 MB snapshot into records / simdjson's own parse of it, as throughput",
     f"{snapshot['simdjsonParseLarge'] / snapshot['decodeLarge']:.2f}×",
     f"{ms(snapshot['decodeLarge'])} / {ms(snapshot['simdjsonParseLarge'])}",
     "≥ 0.5×", snapshot['simdjsonParseLarge'] / snapshot['decodeLarge'] >= 0.5),
    ("building one face's tree (every widget, family and scheme; seal read each time) / one warm tile",
     f"{render['buildEveryFace'] / warm:.2f}×", ms(render['buildEveryFace']), "", None),
    ("laying out the medium To-dos face / one warm tile", f"{render['layOutTile'] / warm:.2f}×",
     ms(render['layOutTile']), "", None),
    ("drawing it / one warm tile", f"{render['drawTile'] / warm:.2f}×", ms(render['drawTile']), "", None),
    ("encoding it as PNG / one warm tile", f"{render['encodeTilePng'] / warm:.2f}×",
     ms(render['encodeTilePng']), "", None),
    ("one warm tile: layout, drawing and PNG / the 2 ms goal", f"{warm / 2e6:.2f}×", ms(warm), "< 1×",
     warm < 2e6),
    ("cold headless Chromium screenshot of the same tile / a whole `render todos --family medium`",
     f"{theirs / ours:.0f}×", f"{ms(theirs)} / {ms(ours)}", "≥ 150×", theirs / ours >= 150),
    ("peak memory of that render process / 20 MiB", f"{peak / 20:.2f}×", f"{peak:.1f} MiB", "< 1×", peak < 20),
]

print("| measure | ratio | times | goal |")
print("|---|---|---|---|")
for measure, ratio, times, goal, met in rows:
    print(f"| {measure} | {ratio} | {times} | {goal + ' (' + verdict(met) + ')' if goal else ''} |")
