#!/usr/bin/env python3
"""Runs a command and prints its resident memory over time, to see which step holds the peak.

Samples /proc/PID/status every few milliseconds; prints one line per step of 0.1 s with the highest
resident size in it, in bytes per pixel when --pixels is given, and the peak at the end.

    bench/memory_timeline.py --pixels 47912832 build/quillmark convert -q -m color big.jpg -o /tmp/o.svg
"""

import argparse
import subprocess
import sys
import time


def resident_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        return None
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pixels", type=int, default=0, help="pixel count, to print bytes per pixel")
    parser.add_argument("--step", type=float, default=0.1, help="seconds per printed line")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    process = subprocess.Popen(args.command)
    start = time.monotonic()
    step_end = start + args.step
    step_peak = 0
    peak = 0
    while process.poll() is None:
        kib = resident_kib(process.pid)
        if kib is not None:
            step_peak = max(step_peak, kib)
            peak = max(peak, kib)
        now = time.monotonic()
        if now >= step_end:
            per_pixel = " %6.2f B/px" % (step_peak * 1024 / args.pixels) if args.pixels else ""
            print("%7.2f s %8d KiB%s" % (now - start, step_peak, per_pixel))
            step_end += args.step
            step_peak = 0
        time.sleep(0.002)
    per_pixel = " = %.2f B/px" % (peak * 1024 / args.pixels) if args.pixels else ""
    print("peak %d KiB%s (sampled; /usr/bin/time -f %%M gives the exact figure)" % (peak, per_pixel))
    return process.returncode


if __name__ == "__main__":
    sys.exit(main())
