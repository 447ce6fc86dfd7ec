#!/usr/bin/env python3
"""How soon a stop takes effect: runs a command to its end once, then again and again with SIGINT
or SIGTERM sent at evenly spread moments of its run, and prints the time from each signal to the
process's exit. The goal: at most 0.5 s at every moment (Ctrl+C, SIGTERM, Stop and Escape all set
the engine's one cancel flag).

    bench/cancel_latency.py --signal TERM build/quillmark convert -m centerline --cutoff 254 \\
        scan-12mp.png -o /tmp/out.svg
"""

import argparse
import signal
import subprocess
import sys
import time


def run_to_end(command):
    start = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.monotonic() - start


def latency_at(command, moment, signum):
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(moment)
    sent = time.monotonic()
    if process.poll() is not None:
        return None
    process.send_signal(signum)
    process.wait()
    return time.monotonic() - sent


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--signal", choices=("INT", "TERM"), default="INT")
    parser.add_argument("--moments", type=int, default=20, help="signals spread over the run")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.command:
        parser.error("no command")
    signum = signal.SIGINT if args.signal == "INT" else signal.SIGTERM
    whole = run_to_end(args.command)
    print("whole run %.2f s" % whole)
    worst = 0.0
    for k in range(1, args.moments + 1):
        moment = whole * k / (args.moments + 1)
        latency = latency_at(args.command, moment, signum)
        if latency is None:
            print("  SIG%s at %5.2f s: already ended" % (args.signal, moment))
            continue
        worst = max(worst, latency)
        print("  SIG%s at %5.2f s: exit after %.3f s" % (args.signal, moment, latency))
    print("worst %.3f s" % worst)
    return 0


if __name__ == "__main__":
    sys.exit(main())
