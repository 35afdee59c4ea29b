#!/usr/bin/python3
"""Throughput of qkpdf-dask with one local worker and with two, and its cost per file
against the command line.

Converts every RTF file of tests/corpus/rtf ROUNDS times over (each round a batch of
all of them) on a LocalCluster, best of REPEATS batches, and the same files with
`qkpdf -j 1` in one process. The per-file overhead is (dask, one worker - qkpdf -j 1)
divided by the number of files: what shipping a document to a worker and its PDF back
costs beyond the conversion itself. Workers are started before the clock runs.

Usage: PYTHONPATH=BUILD/python bench/bench_dask.py [BUILD_DIR] [ROUNDS] [REPEATS]
"""

import os
import pathlib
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


def main():
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        (tmp / "in").mkdir()
        files = batch_files(tmp / "in")
        out = tmp / "out"

        cli = best(lambda: subprocess.run([str(build / "app/qkpdf"), "-j", "1", "--out-dir", str(out)] + files,
                                          capture_output=True))
        dask = {}
        for workers in (1, 2):
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                              dashboard_address=":0") as cluster, Client(cluster) as client:
                qkpdf_dask.run_batch(client, files[:8], str(out), {}, lambda r: None)  # warm the workers
                dask[workers] = best(lambda: qkpdf_dask.run_batch(client, files, str(out), {}, lambda r: None))

        n = len(files)
        print("%d files (%d rounds of the corpus), best of %d" % (n, rounds, repeats))
        print("qkpdf -j 1:          %.2f s (%.1f ms per file)" % (cli, 1000 * cli / n))
        print("qkpdf-dask, 1 worker: %.2f s (%.1f ms per file)" % (dask[1], 1000 * dask[1] / n))
        print("qkpdf-dask, 2 workers: %.2f s" % dask[2])
        print("speed-up with 2 workers: %.2fx" % (dask[1] / dask[2]))
        print("dask overhead per file against qkpdf -j 1: %.1f ms" % (1000 * (dask[1] - cli) / n))


# Worker processes import this file again: only the parent runs the batches.
if __name__ == "__main__":
    main()
