#!/usr/bin/python3
"""Throughput of qkpdf-dask with one local worker and with two, and its cost per file
against the command line.

Converts every RTF file of tests/corpus/rtf ROUNDS times over (each round a batch of
all of them) on a LocalCluster, best of REPEATS batches, and the same files with
`qkpdf -j 1` in one process. The per-file overhead is (dask, one worker - qkpdf -j 1)
divided by the number of files. Workers are started before the clock runs.

On a shared machine the wall times depend on what else runs, so the benchmark also
gives what the machine allows at that moment and what does not depend on it:
- the ceiling: the same conversions in one plain process and split over two (the
  module called in a loop, no Dask, nothing written); two workers cannot beat it;
- CPU seconds per file: of the client process (client, scheduler and PDF writers) and
  of the workers, against the plain loop's.

Usage: PYTHONPATH=BUILD/python bench/bench_dask.py [BUILD_DIR] [ROUNDS] [REPEATS]
"""

import multiprocessing
import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 4
repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 3
sys.path.insert(0, str(build / "python"))

from distributed import Client, LocalCluster  # noqa: E402

import qkpdf_dask  # noqa: E402

root = pathlib.Path(__file__).resolve().parent.parent
corpus = qkpdf_dask.expand_inputs([str(root / "tests/corpus/rtf")])


def batch_files(folder):
    """ROUNDS copies of the corpus under distinct names, so no two share an output."""
    files = []
    for r in range(rounds):
        for i, path in enumerate(corpus):
            copy = folder / ("r%d-%03d-%s" % (r, i, os.path.basename(path)))
            copy.write_bytes(pathlib.Path(path).read_bytes())
            files.append(str(copy))
    return files


def best(run):
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        run()
        times.append(time.perf_counter() - t0)
    return min(times)


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def convert_in_loop(files):
    """The conversions alone: the module called on each file's bytes, nothing written."""
    import qkpdf

    for path in files:
        try:
            qkpdf.convert_report(pathlib.Path(path).read_bytes(), name=path)
        except qkpdf.Error:
            pass
    return cpu_seconds()


def ceiling(files):
    """Best wall time of the plain loop in one process and split over two."""
    result = {}
    for procs in (1, 2):
        with multiprocessing.get_context("spawn").Pool(procs) as pool:
            pool.map(convert_in_loop, [files[:8]] * procs)  # the library warm in each
            parts = [files[i::procs] for i in range(procs)]
            result[procs] = best(lambda: pool.map(convert_in_loop, parts))
    return result


def dask_run(client, files, out):
    """Wall time of one batch, the client's CPU seconds and the workers'."""
    before = cpu_seconds(), sum(client.run(cpu_seconds).values())
    t0 = time.perf_counter()
    qkpdf_dask.run_batch(client, files, str(out), {}, lambda r: None)
    wall = time.perf_counter() - t0
    return wall, cpu_seconds() - before[0], sum(client.run(cpu_seconds).values()) - before[1]


def main():
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        (tmp / "in").mkdir()
        files = batch_files(tmp / "in")
        out = tmp / "out"

        cli = best(lambda: subprocess.run([str(build / "app/qkpdf"), "-j", "1", "--out-dir", str(out)] + files,
                                          capture_output=True))
        plain = ceiling(files)
        # The plain loop's CPU per file, in a process of its own.
        with multiprocessing.get_context("spawn").Pool(1) as pool:
            pool.apply(convert_in_loop, (files[:8],))
            start = pool.apply(cpu_seconds)
            loop_cpu = pool.apply(convert_in_loop, (files,)) - start
        dask = {}
        for workers in (1, 2):
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                              dashboard_address=":0") as cluster, Client(cluster) as client:
                qkpdf_dask.run_batch(client, files[:8], str(out), {}, lambda r: None)  # warm the workers
                runs = [dask_run(client, files, out) for _ in range(repeats)]
                dask[workers] = min(runs)

        n = len(files)
        ms = lambda seconds: 1000 * seconds / n  # noqa: E731
        print("%d files (%d rounds of the corpus), best of %d; load average %.1f" %
              (n, rounds, repeats, os.getloadavg()[0]))
        print("qkpdf -j 1:            %.2f s (%.1f ms per file)" % (cli, ms(cli)))
        print("plain loop, 1 process: %.2f s (%.1f ms per file, %.1f ms CPU)" % (plain[1], ms(plain[1]), ms(loop_cpu)))
        print("plain loop, 2 processes: %.2f s (ceiling of the speed-up: %.2fx)" % (plain[2], plain[1] / plain[2]))
        for workers in (1, 2):
            wall, client_cpu, worker_cpu = dask[workers]
            print("qkpdf-dask, %d worker%s: %.2f s (%.1f ms per file; CPU per file: client %.1f ms, workers %.1f ms)" %
                  (workers, "s" if workers > 1 else "", wall, ms(wall), ms(client_cpu), ms(worker_cpu)))
        print("speed-up with 2 workers: %.2fx" % (dask[1][0] / dask[2][0]))
        print("dask overhead per file against qkpdf -j 1: %.1f ms" % ms(dask[1][0] - cli))
        print("dask overhead per file against the plain loop: %.1f ms" % ms(dask[1][0] - plain[1]))


# Worker processes import this file again: only the parent runs the batches.
if __name__ == "__main__":
    main()
