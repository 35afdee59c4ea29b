"""qkpdf-dask: a local cluster of two workers converts the corpus as the command line
does, survives a worker killed mid-batch, and reports every document."""

import json
import os
import pathlib
import re
import signal
import subprocess
import sys
import time

import pytest

os.environ["SOURCE_DATE_EPOCH"] = "1700000000"  # before the workers start: same bytes as qkpdf

from distributed import Client, LocalCluster  # noqa: E402

import qkpdf_dask  # noqa: E402

CORPUS = pathlib.Path(os.environ.get("QK_CORPUS_DIR", "tests/corpus")) / "rtf"
QKPDF = os.environ.get("QKPDF_EXE", "qkpdf")
QKPDF_DASK = os.environ.get("QKPDF_DASK", "qkpdf-dask")


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0") as cluster, \
            Client(cluster) as c:
        yield c


@pytest.fixture(scope="module")
def corpus_files():
    return qkpdf_dask.expand_inputs([str(CORPUS)])


@pytest.fixture(scope="module")
def command_line(corpus_files, tmp_path_factory):
    """What qkpdf itself makes of the corpus: the failed inputs and the PDFs' bytes."""
    out = tmp_path_factory.mktemp("cli")
    run = subprocess.run([QKPDF, "-j", "2", "--out-dir", str(out)] + corpus_files,
                         capture_output=True, text=True)
    failed = set()
    for line in run.stderr.splitlines():
        match = re.match(r"qkpdf: (.*?): (.*)$", line)
        if match and not match.group(2).startswith("warning:"):
            failed.add(match.group(1))
    return out, failed


def pages_of(path):
    info = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


def check_against_command_line(records, out, corpus_files, command_line):
    cli_out, cli_failed = command_line
    assert [r["file"] for r in records] == corpus_files
    assert {r["file"] for r in records if r["status"] == "failed"} == cli_failed
    for record in records:
        if record["status"] != "converted":
            assert record["message"] and record["pages"] == 0
            continue
        name = pathlib.Path(record["file"]).stem + ".pdf"
        ours, theirs = out / name, cli_out / name
        assert ours.read_bytes() == theirs.read_bytes(), record["file"]
        assert record["pages"] == pages_of(theirs) > 0, record["file"]
    assert not [p for p in out.iterdir() if p.name.startswith(".")], "no temporary file is left"


def test_corpus_agrees_with_command_line(client, corpus_files, command_line, tmp_path):
    reported = []
    records = qkpdf_dask.run_batch(client, corpus_files, str(tmp_path), {}, reported.append)
    assert sorted(map(json.dumps, reported)) == sorted(map(json.dumps, records))
    check_against_command_line(records, tmp_path, corpus_files, command_line)


def test_worker_killed_mid_batch(client, corpus_files, command_line, tmp_path):
    killed = []

    def kill_a_busy_worker(record):
        if killed:
            return
        processing = client.processing()
        pids = client.run(os.getpid)
        busy = [address for address, tasks in processing.items() if tasks]
        if busy:
            os.kill(pids[busy[0]], signal.SIGKILL)
            killed.append(busy[0])

    records = qkpdf_dask.run_batch(client, corpus_files, str(tmp_path), {}, lambda r: None,
                                   on_result=kill_a_busy_worker)
    assert killed, "a worker was killed while it converted"
    check_against_command_line(records, tmp_path, corpus_files, command_line)
    client.wait_for_workers(2, timeout=60)  # the nanny starts another


def test_task_that_fails_whole_is_split(client, corpus_files, command_line, tmp_path):
    """A task of several documents that raises (a worker out of memory, say) has its
    documents tried alone: only the one that fails by itself fails."""
    poison = tmp_path / "poison.rtf"
    poison.write_bytes(b"{\\rtf1\\ansi Fine as RTF.\\par}")
    files = corpus_files[:6] + [str(poison)] + corpus_files[6:12]

    def task(documents, options):
        if any(name.endswith("poison.rtf") for name, _ in documents):
            raise MemoryError("no memory left")
        return qkpdf_dask.convert_task(documents, options)

    reported = []
    records = qkpdf_dask.run_batch(client, files, str(tmp_path / "out"), {}, reported.append, task=task)
    assert [r["file"] for r in records] == files and len(reported) == len(files)
    assert records[6]["status"] == "failed"
    assert records[6]["message"] == "the conversion ended abnormally: MemoryError: no memory left"
    failed = {r["file"] for r in records[:6] + records[7:] if r["status"] == "failed"}
    assert failed == command_line[1] & set(files)


def test_program_reports_every_document(tmp_path):
    inputs = tmp_path / "in"
    inputs.mkdir()
    (inputs / "good.rtf").write_bytes(b"{\\rtf1\\ansi Good.\\par}")
    (inputs / "bad.rtf").write_bytes(b"plain text")
    (inputs / "notes.txt").write_bytes(b"not an input: a folder gives its .rtf and .qkf files")
    subprocess.run([os.environ["QKPDF_EXE"], "--to", "qkf", "-o", str(inputs / "copy.qkf"), str(inputs / "good.rtf")],
                   check=True)
    missing = str(tmp_path / "missing.rtf")
    out = tmp_path / "out"
    run = subprocess.run([sys.executable, QKPDF_DASK, "--local", "1", "--paper", "A5", str(inputs), missing,
                          "--out-dir", str(out)], capture_output=True, text=True, timeout=300)
    assert run.returncode == 1, run.stderr
    lines = (out / "qkpdf-report.jsonl").read_text().splitlines()
    records = {pathlib.Path(r["file"]).name: r for r in map(json.loads, lines)}
    assert set(records) == {"good.rtf", "copy.qkf", "bad.rtf", "missing.rtf"}
    for record in records.values():
        assert set(record) == {"file", "status", "pages", "seconds", "message"}
    assert records["good.rtf"]["status"] == "converted" and records["good.rtf"]["pages"] == 1
    assert records["copy.qkf"]["status"] == "converted" and records["copy.qkf"]["pages"] == 1
    info = subprocess.run(["pdfinfo", str(out / "good.pdf")], capture_output=True, text=True).stdout
    assert "419 x 595 pts" in info
    assert records["bad.rtf"]["status"] == "failed"
    assert "not an RTF document" in records["bad.rtf"]["message"]
    assert "cannot open the file" in records["missing.rtf"]["message"]
    assert sorted(p.name for p in out.iterdir()) == ["copy.pdf", "good.pdf", "qkpdf-report.jsonl"]
    assert "[4/4]" in run.stderr and "2 converted, 2 failed" in run.stderr

    usage = subprocess.run([sys.executable, QKPDF_DASK, "--local", "1", str(inputs), "--out-dir", str(out),
                            "--paper", "B5"], capture_output=True, text=True, timeout=300)
    assert usage.returncode == 2 and 'unknown paper "B5"' in usage.stderr


def test_separate_scheduler_and_workers(tmp_path):
    """The several-machine set-up on one machine: `dask scheduler`, `dask worker` and
    qkpdf-dask --scheduler in processes of their own."""
    address_file = tmp_path / "scheduler.json"
    scheduler = subprocess.Popen(["dask", "scheduler", "--port", "0", "--no-dashboard",
                                  "--scheduler-file", str(address_file)],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    worker = None
    try:
        deadline = time.monotonic() + 60
        while not address_file.exists() and time.monotonic() < deadline:
            time.sleep(0.2)
        address = json.loads(address_file.read_text())["address"]
        worker = subprocess.Popen(["dask", "worker", address, "--nworkers", "2", "--nthreads", "1",
                                   "--no-dashboard"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with Client(address) as c:
            c.wait_for_workers(2, timeout=60)
        files = qkpdf_dask.expand_inputs([str(CORPUS / "pandoc")])
        out = tmp_path / "out"
        run = subprocess.run([sys.executable, QKPDF_DASK, "--scheduler", address, "--quiet", "--report", "-",
                              "--out-dir", str(out)] + files, capture_output=True, text=True, timeout=300)
        records = [json.loads(line) for line in run.stdout.splitlines()]
        assert sorted(r["file"] for r in records) == sorted(files)
        converted = [r for r in records if r["status"] == "converted"]
        assert run.returncode == (0 if len(converted) == len(files) else 1), run.stderr
        for record in converted:
            assert pages_of(out / (pathlib.Path(record["file"]).stem + ".pdf")) == record["pages"]
    finally:
        for process in (worker, scheduler):
            if process:
                process.terminate()
                process.wait(timeout=60)
