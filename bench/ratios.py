#!/usr/bin/env python3
"""Prints the benchmark goals as ratios from one Google Benchmark JSON report."""
import json
import sys

report = json.load(open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin)
times = {b["name"]: b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
         for b in report["benchmarks"] if b.get("run_type", "iteration") == "iteration"}

def ratio(name, numerator, denominator, goal, better):
    value = times[numerator] / times[denominator]
    verdict = "meets" if (value <= goal if better == "below" else value >= goal) else "MISSES"
    print(f"{name:<58} {value:6.2f}x  (goal {'<=' if better == 'below' else '>='} {goal}x: {verdict})")

ratio("getTimeline on 2 KB / bare open+read+close", "getTimeline", "openReadClose", 2.5, "below")
ratio("10 MB decode throughput / simdjson parse throughput", "simdjsonParseLarge", "decodeLarge", 0.5, "above")
