#!/usr/bin/env python3
"""Prints the desktop host's benchmark table from one run of bench/desktop-benchmarks.sh, whose
results lie in the folder given (the rows of the parts it ran), and below it the host's threads that
woke while it was idle."""
import math
import statistics
import sys
from pathlib import Path

folder = Path(sys.argv[1])


def words(name):
    return (folder / name).read_text().split()


def delays(name):
    """Milliseconds from each rename to its changed frame, and how many frames never came."""
    values = words(name)
    shown = sorted(int(value) / 1000 for value in values if value != "missed")
    return shown, len(values) - len(shown)


def percentile(values, share):
    """The nearest-rank percentile of sorted values."""
    if not values:
        return float("nan")
    return values[max(0, math.ceil(share * len(values)) - 1)]


def wakeups(name):
    """Wake-ups per thread (tid and name) over the idle time. A thread that started meanwhile counts
    all its switches; one that ended counts one, the least it took to end."""
    def read(when):
        return {(tid, comm): int(count) for tid, comm, count in
                (line.split() for line in (folder / f"idle-{name}-{when}").read_text().splitlines())}
    before, after = read("before"), read("after")
    counts = {thread: after[thread] - before.get(thread, 0) for thread in after}
    counts.update({(tid, comm + "(ended)"): 1 for tid, comm in before.keys() - after.keys()})
    return counts


def verdict(met):
    return "met" if met else "missed"


def ms(value):
    if value >= 1000:
        return f"{value / 1000:.2f} s"
    return f"{value:.0f} ms" if value >= 100 else f"{value:.3g} ms"


rows = []
if (folder / "latency.us").exists():
    latency, missed = delays("latency.us")
    conky_latency, conky_missed = delays("conky-latency.us")
    soak, soak_missed = delays("soak.us")
    median, p99 = statistics.median(latency), percentile(latency, 0.99)
    idle_seconds = int(words("idle.seconds")[0])
    woken = {name: wakeups(name) for name in ("host", "bare", "conky")}
    idle = {name: sum(threads.values()) for name, threads in woken.items()}
    host_private, bare_private, conky_private, text_private = (int(value) / 1024 for value in words("private.kib"))
    start_host = statistics.median(int(value) for value in words("start-host.us")) / 1000
    start_bare = statistics.median(int(value) for value in words("start-bare.us")) / 1000
    rss_before, rss_after = (int(value) / 1024 for value in words("rss.kib"))
    growth = rss_after - rss_before
    host_exit = int(words("host.exit")[0])
    shown = (folder / "last.shown").read_text().strip()
    compare = (folder / "compare.txt").read_text().strip()
    soak_count = len(words("soak.us"))
    many_latency, many_missed = delays("latency-many.us")
    many_median = statistics.median(many_latency)
    start_many = statistics.median(int(value) for value in words("start-many.us")) / 1000
    many_private = int(words("private-many.kib")[0]) / 1024
    per_widget = (many_private - host_private) / 45
    start_text = statistics.median(int(value) for value in words("start-bare-text.us")) / 1000
    rows += [
        (f"snapshot renamed over → changed To-dos frame on the X server, median of {len(latency)}"
         + (f" ({missed} never came)" if missed else ""),
         ms(median), "< 16 ms", median < 16,
         f"conky, update_interval = 1: median {ms(statistics.median(conky_latency))}, at most "
         f"{ms(max(conky_latency))} over {len(conky_latency)} rewrites"
         + (f" ({conky_missed} never came)" if conky_missed else "") if conky_latency else "conky showed none"),
        ("the same, 99th percentile", ms(p99), "< 50 ms", p99 < 50, f"slowest {ms(latency[-1])}"),
        (f"idle wake-ups of the whole host (all threads) over {idle_seconds} s between reloads",
         f"{idle['host']} ({idle['host'] / idle_seconds:.2g}/s)", "0", idle["host"] == 0,
         f"conky: {idle['conky']} ({idle['conky'] / idle_seconds:.3g}/s); bare GTK 3, five windows: {idle['bare']}"),
        ("private memory (Private_Dirty) with the five widgets", f"{host_private:.1f} MiB", "< 20 MiB",
         host_private < 20, f"bare GTK 3, five windows: {bare_private:.1f} MiB; conky: {conky_private:.1f} MiB"),
        (f"start to all five widgets drawn / bare GTK 3 start to five windows shown (medians of "
         f"{len(words('start-host.us'))})",
         f"{start_host / start_bare:.3f}×", "< 2×", start_host / start_bare < 2,
         f"{ms(start_host)} / {ms(start_bare)}"),
        (f"soak: VmRSS growth over {soak_count} rewrites, after {len(latency) + missed} as a warm-up",
         f"{growth * 1024:+.0f} KiB", "< 1 MiB", growth < 1 and host_exit == 0,
         f"{rss_before:.1f} → {rss_after:.1f} MiB"),
        ("soak: alive, every rewrite shown, the last snapshot on screen",
         f"exit {host_exit} on SIGTERM; {soak_missed} frames missed; last {shown}", "no crash, last shown",
         host_exit == 0 and shown == "shown",
         f"frames median {ms(statistics.median(soak))}, p99 {ms(percentile(soak, 0.99))}; {compare}"),
        (f"fifty widgets, ten of each kind: renamed over → changed frame of the last To-dos window, median of "
         f"{len(many_latency)}" + (f" ({many_missed} never came)" if many_missed else "") + " / the five widgets' median",
         f"{many_median / median:.3f}×", "≤ 2×", many_median / median <= 2,
         f"{ms(many_median)} (p99 {ms(percentile(many_latency, 0.99))}) / {ms(median)}"),
        (f"start to all fifty widgets drawn / start to all five (medians of {len(words('start-many.us'))})",
         f"{start_many / start_host:.3f}×", "≤ 1.5×", start_many / start_host <= 1.5,
         f"{ms(start_many)} / {ms(start_host)}"),
        ("start to all five widgets drawn / bare GTK 3 with a rounded tile and five lines of Pango text in "
         "each of five windows (medians)",
         f"{start_host / start_text:.3f}×", "≤ 1.3×", start_host / start_text <= 1.3, f"{ms(start_host)} / {ms(start_text)}"),
        ("private memory with the five widgets / that bare GTK 3 text program",
         f"{host_private / text_private:.3f}×", "≤ 1.4×", host_private / text_private <= 1.4,
         f"{host_private:.1f} MiB / {text_private:.1f} MiB"),
        ("private memory per widget past the fifth, fifty widgets against five",
         f"{per_widget * 1024:.0f} KiB", "≤ 0.2 MiB", per_widget <= 0.2,
         f"{many_private:.1f} MiB with fifty, {host_private:.1f} MiB with five"),
    ]

if (folder / "big.bytes").exists():
    big_bytes = int(words("big.bytes")[0]) / 1024 / 1024
    big = {reloads: (int(words(f"big-{reloads}-peak.kib")[0]) / 1024,
                     [int(value) / 1024 for value in words(f"big-{reloads}-private.kib")]) for reloads in (0, 10)}
    answers = [[int(value) for value in line.split()] for line in (folder / "big-reload.us").read_text().splitlines()]
    reload_answers = sorted(round_trip / 1000 for round_trip, _ in answers)
    # The big read: the first one the host's log starts after the rename, to the To-dos widget's load.
    log = [line.split(maxsplit=1) for line in
           (folder / "big-10.log").read_text().splitlines()[int(words("big-10.from")[0]):]]
    # A host without the log line of a read starting counts from the first answer.
    read_start = next((float(time) for time, event in log if event == "read snapshot"), None)
    read_end = next(float(time) for time, event in log
                    if event == "load todos-medium snapshot" and float(time) > (read_start or 0))
    read_start = read_start or min(answered for _, answered in answers) / 1e6
    during = sum(read_start <= answered / 1e6 <= read_end for _, answered in answers)

    rows += [
        *((f"host peak RSS (VmHWM) reading a {big_bytes:.0f} MiB snapshot"
           + (f", {reloads} reloads asked for meanwhile" if reloads else "") + " / the file's size",
           f"{peak / big_bytes:.2f}×", "≤ 3×", peak / big_bytes <= 3,
           f"{peak:.0f} MiB")
          for reloads, (peak, _) in big.items()),
        *((f"private memory back on the 2 KB snapshot, 2 s after the 100 MB one"
           + (f" (read with {reloads} reloads)" if reloads else "") + ", against before it",
           f"{(after - before) * 1024:+.0f} KiB", "within 2 MiB", abs(after - before) <= 2,
           f"{before:.1f} → {after:.1f} MiB")
          for reloads, (_, (before, after)) in big.items()),
        (f"D-Bus ReloadAllTimelines() round trip while the {big_bytes:.0f} MiB snapshot is read, slowest of "
         f"{len(reload_answers)} ({during} answered during the {read_end - read_start:.2f} s read)",
         ms(reload_answers[-1]), "< 50 ms", reload_answers[-1] < 50,
         f"median {ms(statistics.median(reload_answers))}, fastest {ms(reload_answers[0])}; timed by a client on the bus"),
    ]

if (folder / "unchanged.bytes").exists():
    unchanged_bytes = int(words("unchanged.bytes")[0]) / 1024 / 1024
    runs = sorted(int(path.name.split("-")[1]) for path in folder.glob("unchanged-*-peak.kib"))
    peaks = [int(words(f"unchanged-{run}-peak.kib")[0]) / 1024 for run in runs]
    resident = statistics.median(int(words(f"unchanged-{run}-resident.kib")[0]) / 1024 for run in runs)
    shown, reloaded = ([int(words(f"unchanged-{run}-private.kib")[index]) / 1024 for run in runs] for index in (0, 1))
    reused = [int(words(f"unchanged-{run}-reused")[0]) if (folder / f"unchanged-{run}-reused").exists() else 0
              for run in runs]

    def spread(values, unit=" MiB", scale=1.0):
        return f"{min(values) * scale:.1f}–{max(values) * scale:.1f}{unit}"

    peak, private_shown, private_reloaded = (statistics.median(values) for values in (peaks, shown, reloaded))
    rows += [
        (f"host peak RSS (VmHWM) showing a {unchanged_bytes:.0f} MiB snapshot, then ten reloads of the unchanged "
         f"file / the file's size (median of {len(runs)})",
         f"{peak / unchanged_bytes:.2f}×", "≤ 1.5×", peak / unchanged_bytes <= 1.5,
         f"{peak:.0f} MiB, {resident:.0f} MiB resident before the read; "
         f"{spread([value / unchanged_bytes for value in peaks], '×')} over the runs; "
         f"reloads answered without decoding: {'–'.join(str(value) for value in sorted(set(reused)))} of 10"),
        (f"private memory (Private_Dirty) while the {unchanged_bytes:.0f} MiB snapshot is shown (median of {len(runs)})",
         f"{private_shown:.1f} MiB", "≤ 32 MiB", private_shown <= 32,
         f"{spread(shown)}; after the ten reloads {private_reloaded:.1f} MiB ({spread(reloaded)})"),
    ]

print("| measure | result | goal | comparison |")
print("|---|---|---|---|")
for measure, result, goal, met, comparison in rows:
    print(f"| {measure} | {result} | {goal} ({verdict(met)}) | {comparison} |")

if (folder / "latency.us").exists():
    print()
    for name, label in (("host", "Host"), ("conky", "conky")):
        threads = sorted(((count, thread) for thread, count in woken[name].items() if count), reverse=True)
        print(f"{label} threads that woke while idle: " +
              (", ".join(f"{comm} (tid {tid}) {count}" for count, (tid, comm) in threads) if threads else "none"))
