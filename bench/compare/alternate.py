#!/usr/bin/env python3
"""Times two quillmark builds on the same command, alternating run by run so that drifts of this
shared machine's speed fall on both alike, and prints the medians, the fastest runs and the median of
the paired differences.

    bench/compare/alternate.py OLD_QUILLMARK NEW_QUILLMARK "convert -q -m color -c 8 IMAGE -o OUT.svg" [RUNS]
"""
import statistics
import subprocess
import sys
import time


def timed(executable, arguments):
    start = time.perf_counter()
    subprocess.run([executable] + arguments, check=True, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    old, new, arguments = sys.argv[1], sys.argv[2], sys.argv[3].split()
    runs = int(sys.argv[4]) if len(sys.argv) == 5 else 20
    old_times, new_times = [], []
    for i in range(runs):
        order = ((old, old_times), (new, new_times)) if i % 2 == 0 else ((new, new_times), (old, old_times))
        for executable, times in order:
            times.append(timed(executable, arguments))
    differences = [b - a for a, b in zip(old_times, new_times)]
    print("old: median %.1f ms, fastest %.1f ms | new: median %.1f ms, fastest %.1f ms | new - old: median %.1f ms"
          % (statistics.median(old_times) * 1e3, min(old_times) * 1e3, statistics.median(new_times) * 1e3,
             min(new_times) * 1e3, statistics.median(differences) * 1e3))
    return 0


if __name__ == "__main__":
    sys.exit(main())
