# The time of a 1,000-image batch on one machine three ways: the command line (one run over every
# file, a job per core, and -j 2), the Python package on a thread pool of a thread per core, and
# quillmark.batch on a Dask LocalCluster of two single-threaded worker processes; then checks that
# all of them wrote the same files. The images are the 80 of make_batch_images.py, each under 12.5
# names on average.
# Usage: PYTHONPATH=build/python /usr/bin/python3 bench/library_batch.py [QUILLMARK] [MODE] [COUNT]
#   (default: build/quillmark, edge, 1000)
import concurrent.futures
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

import quillmark

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "quillmark")
mode = sys.argv[2] if len(sys.argv) > 2 else "edge"
count = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
images = os.environ.get("QM_BENCH_IMAGES_DIR", os.path.join(root, "..", "shared", "bench-images"))
cores = len(os.sched_getaffinity(0))


def timed(label, run):
    start = time.monotonic()
    run()
    seconds = time.monotonic() - start
    print(f"{label}: {seconds:.2f} s, {count / seconds:.1f} images/s", flush=True)


def main():
    work = tempfile.mkdtemp()
    try:
        subprocess.run([sys.executable, os.path.join(root, "bench", "make_batch_images.py"), images,
                        os.path.join(work, "small")], check=True)
        small = sorted(os.listdir(os.path.join(work, "small")))
        folder = os.path.join(work, "in")
        os.mkdir(folder)
        for i in range(count):
            name = small[i % len(small)]
            stem, extension = os.path.splitext(name)
            shutil.copy(os.path.join(work, "small", name), os.path.join(folder, f"{i:04d}-{stem}{extension}"))
        inputs = [os.path.join(folder, n) for n in sorted(os.listdir(folder))]
        print(f"{count} images, {mode} mode, SVG, {cores} cores", flush=True)

        def command_line(jobs, out):
            os.mkdir(out)
            subprocess.run([program, "convert", "-q", "-m", mode, "-j", str(jobs), *inputs, "-d", out, "-f", "svg"],
                           check=True)

        outputs = {}
        outputs["cli"] = os.path.join(work, "cli")
        timed(f"quillmark convert -j {cores}", lambda: command_line(cores, outputs["cli"]))
        outputs["cli2"] = os.path.join(work, "cli2")
        timed("quillmark convert -j 2", lambda: command_line(2, outputs["cli2"]))

        outputs["pool"] = os.path.join(work, "pool")
        os.mkdir(outputs["pool"])

        def one(path):
            stem = os.path.splitext(os.path.basename(path))[0]
            quillmark.trace_file(path, mode=mode).save(os.path.join(outputs["pool"], stem + ".svg"))

        def pool():
            with concurrent.futures.ThreadPoolExecutor(cores) as executor:
                list(executor.map(one, inputs))

        timed(f"Python thread pool of {cores}", pool)

        from distributed import Client, LocalCluster

        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None) as cluster, Client(cluster) as client:
            outputs["dask"] = os.path.join(work, "dask")
            report = None

            def dask():
                nonlocal report
                report = quillmark.batch(folder, outputs["dask"], client=client, format="svg", mode=mode)

            timed("quillmark.batch on a LocalCluster of 2 workers", dask)
            assert report.ok and len(report.converted) == count, report.failed
            timed("the same batch again (every file skipped)",
                  lambda: quillmark.batch(folder, outputs["dask"], client=client, format="svg", mode=mode))

        names = sorted(n for n in os.listdir(outputs["cli"]))
        for label, out in outputs.items():
            match, mismatch, errors = filecmp.cmpfiles(outputs["cli"], out, names, shallow=False)
            assert not mismatch and not errors, f"{label} differs from the command line: {mismatch + errors}"
        print(f"same {len(names)} files from every run")
    finally:
        shutil.rmtree(work)


# Dask's worker processes import this file again: only the first process runs the benchmark.
if __name__ == "__main__":
    main()
