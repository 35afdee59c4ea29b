"""qkpdf-dask: converts a batch of RTF and QKF documents to PDF on a Dask cluster.

    qkpdf-dask [--scheduler ADDRESS | --local N] INPUTS... --out-dir DIR [options]

INPUTS are files or folders (a folder gives every .rtf and .qkf file below it). Each
document becomes DIR/NAME.pdf. The client reads every input and writes every PDF itself, so the
workers need no access to the files: a task carries the document's bytes to a worker
and brings the PDF back. A PDF is written to a temporary file in DIR and renamed into
place, so a PDF in DIR is always whole.

Documents travel a few to a task (see BATCH_DOCUMENTS). A failed document never stops
the batch. A task whose worker died is given to another worker by the scheduler (up to
its distributed.scheduler.allowed-failures setting); a task that still fails has its
documents tried one by one, and only a document that fails alone fails. The report has
one JSON object per line and document: {"file", "status" ("converted" or "failed"), "pages", "seconds", "message"}.
"""

import argparse
import json
import os
import sys
import tempfile
import time

# Documents travel to the workers several to a task: a task of one small document costs
# the scheduler and the client about as much as its conversion. A task holds at most
# BATCH_DOCUMENTS documents and BATCH_BYTES of them (a larger document goes alone), and
# never more than a batch's fair share, so that a small batch still reaches every worker.
BATCH_DOCUMENTS = 16
BATCH_BYTES = 1 << 20
# Tasks in flight per worker: one converting, one on its way, so a worker never waits
# for the client; few enough that a large batch holds a bounded number of documents.
TASKS_PER_WORKER = 2
# PDFs being written (and synced) by the client at once, off the thread that hears
# back from the workers.
WRITER_THREADS = 4
# Largest document read for a task; a larger one fails without being read.
MAX_INPUT_BYTES = 1 << 30

STATUS_CONVERTED = "converted"
STATUS_FAILED = "failed"


def convert_one(qkpdf, name, data, options):
    """One document's conversion; a document's own failure is a result, not a raise."""
    start = time.perf_counter()
    try:
        report = qkpdf.convert_report(data, name=name, **options)
    except qkpdf.Error as error:
        return {"status": STATUS_FAILED, "pages": 0, "pdf": None, "message": str(error),
                "seconds": time.perf_counter() - start}
    message = "; ".join("warning: " + line for line in report["warnings"])
    return {"status": STATUS_CONVERTED, "pages": report["pages"], "pdf": report["pdf"],
            "message": message, "seconds": time.perf_counter() - start}


def convert_task(documents, options):
    """Runs on a worker: the results of [(name, data), ...] in that order.

    Anything but a document's own failure (a worker out of memory, say) raises, and the
    client then sends the task's documents again one by one."""
    import qkpdf

    return [convert_one(qkpdf, name, data, options) for name, data in documents]


def expand_inputs(inputs):
    """The documents of INPUTS, in the order given; a folder's .rtf and .qkf files sorted by path."""
    files = []
    for item in inputs:
        if os.path.isdir(item):
            found = []
            for folder, _, names in os.walk(item):
                found.extend(os.path.join(folder, n) for n in names if n.lower().endswith((".rtf", ".qkf")))
            files.extend(sorted(found))
        else:
            files.append(item)
    return files


def output_paths(files, out_dir):
    """The PDF of each input, and the reason an input must not be written (or None)."""
    outputs, blocked, owners = [], [], {}
    for path in files:
        stem = os.path.splitext(os.path.basename(path))[0]
        out = os.path.join(out_dir, stem + ".pdf")
        outputs.append(out)
        key = os.path.realpath(out)
        if key in owners:
            blocked.append("the output %s is also the output of %s" % (out, owners[key]))
        elif os.path.exists(path) and os.path.exists(out) and os.path.samefile(path, out):
            blocked.append("the output %s would overwrite the input %s" % (out, path))
        else:
            owners[key] = path
            blocked.append(None)
    return outputs, blocked


def write_atomically(path, data, mode=None):
    """Writes `data` to a temporary file beside `path` and renames it over `path`, with
    the permissions `mode` (default: what the umask leaves of 0o666)."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", dir=folder)
    try:
        with os.fdopen(fd, "wb") as out:
            out.write(data)
            out.flush()
            os.fsync(out.fileno())
        os.chmod(temporary, 0o666 & ~current_umask() if mode is None else mode)
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def current_umask():
    """The process's umask. It is set to 0 for a moment: call it before threads start."""
    mask = os.umask(0)
    os.umask(mask)
    return mask


def read_input(path):
    """The document's bytes, or (None, reason)."""
    try:
        size = os.path.getsize(path)
        if size > MAX_INPUT_BYTES:
            return None, "the file holds more than 1 GiB"
        with open(path, "rb") as f:
            return f.read(MAX_INPUT_BYTES + 1), None
    except OSError as error:
        return None, "cannot open the file: " + (error.strerror or str(error))


def failure_message(error):
    """The message of a task that ended with an exception rather than a result."""
    from distributed import KilledWorker

    if isinstance(error, KilledWorker):
        return "the conversion ended abnormally: every worker that took it died"
    return "the conversion ended abnormally: %s: %s" % (type(error).__name__, error)


class _Batcher:
    """Hands out the documents as tasks of a few documents each, reading them as it goes."""

    def __init__(self, files, blocked, per_task):
        self.files, self.blocked, self.per_task = files, blocked, per_task
        self.next = 0
        self.held = None  # a document read but too large for the last task

    def take(self, fail):
        """The next task's [(index, data), ...]; empty at the end. `fail(index, message)`
        is told of the documents that cannot be read or written."""
        documents, size = [], 0
        while len(documents) < self.per_task:
            if self.held is not None:
                index, data = self.held
                self.held = None
            elif self.next < len(self.files):
                index = self.next
                self.next += 1
                if self.blocked[index]:
                    fail(index, self.blocked[index])
                    continue
                data, error = read_input(self.files[index])
                if error:
                    fail(index, error)
                    continue
            else:
                break
            if documents and size + len(data) > BATCH_BYTES:
                self.held = (index, data)
                break
            documents.append((index, data))
            size += len(data)
        return documents


def one_conversion_thread():
    """Worker set-up: the workers share the cores between them, so a document gets no
    thread of its own (QKPDF_THREADS, when the worker's environment sets it, still decides)."""
    os.environ.setdefault("QKPDF_THREADS", "1")


class OneConversionThread:
    """The worker plugin that runs one_conversion_thread on every worker, those that join
    later (a restarted one) included, before they run a task."""

    name = "qkpdf-one-conversion-thread"

    def setup(self, worker):
        one_conversion_thread()


def run_batch(client, files, out_dir, options, report, progress=None, on_result=None, task=convert_task):
    """Converts `files` into `out_dir` on `client`'s cluster.

    `report(record)` is called once per document, in the order the documents finish;
    `progress(done, total, record)` after it. Returns the records in input order.
    `task` is what the workers run (convert_task's arguments and results).
    """
    from concurrent.futures import ThreadPoolExecutor, wait, FIRST_COMPLETED

    from distributed import as_completed

    client.register_worker_plugin(OneConversionThread(), name=OneConversionThread.name)
    os.makedirs(out_dir, exist_ok=True)
    outputs, blocked = output_paths(files, out_dir)
    records = [None] * len(files)
    done = 0

    def finish(index, status, pages, seconds, message):
        nonlocal done
        record = {"file": files[index], "status": status, "pages": pages,
                  "seconds": round(seconds, 6), "message": message}
        records[index] = record
        done += 1
        report(record)
        if progress:
            progress(done, len(files), record)
        if on_result:
            on_result(record)

    def fail(index, message, seconds=0.0):
        finish(index, STATUS_FAILED, 0, seconds, message)

    workers = max(1, len(client.scheduler_info().get("workers", {})))
    window = workers * TASKS_PER_WORKER
    fair_share = -(-len(files) // (workers * TASKS_PER_WORKER * 2))
    batcher = _Batcher(files, blocked, max(1, min(BATCH_DOCUMENTS, fair_share)))
    futures = as_completed()
    owner = {}
    singles = []  # documents of a task that failed as a whole, to be tried alone

    def submit(documents):
        # pure=False: the same bytes under two names are two tasks. A task that raised
        # is tried once more before its documents are tried alone.
        future = client.submit(task, [(files[i], data) for i, data in documents], options,
                               pure=False, retries=1)
        owner[future.key] = (documents, time.perf_counter())
        futures.add(future)

    def submit_next():
        documents = [singles.pop()] if singles else batcher.take(fail)
        if documents:
            submit(documents)
        return bool(documents)

    # Writing a PDF means syncing it to disk: threads write them while this one goes on
    # hearing back from the workers. Their outcomes are reported here, in this thread.
    mode = 0o666 & ~current_umask()
    writers = ThreadPoolExecutor(max_workers=WRITER_THREADS)
    writing = {}

    def written(job):
        index, result = writing.pop(job)
        status, message = result["status"], result["message"]
        error = job.exception()
        if error is not None:
            status = STATUS_FAILED
            message = "Cannot save PDF %s: %s" % (outputs[index], getattr(error, "strerror", None) or error)
        finish(index, status, result["pages"] if status == STATUS_CONVERTED else 0, result["seconds"], message)

    def settle_writes(block):
        if not writing:
            return
        finished, _ = wait(list(writing), timeout=None if block else 0, return_when=FIRST_COMPLETED)
        for job in finished:
            written(job)

    try:
        for _ in range(window):
            if not submit_next():
                break
        for future in futures:
            documents, submitted = owner.pop(future.key)
            if future.status != "finished":
                try:
                    error = future.exception()
                except Exception as lost:  # a cancelled future has no exception of its own
                    error = lost
                if len(documents) > 1:
                    singles.extend(reversed(documents))
                else:
                    fail(documents[0][0], failure_message(error), time.perf_counter() - submitted)
            else:
                for (index, _), result in zip(documents, future.result()):
                    if result["status"] != STATUS_CONVERTED:
                        finish(index, result["status"], 0, result["seconds"], result["message"])
                        continue
                    while len(writing) >= 4 * WRITER_THREADS:
                        settle_writes(block=True)
                    job = writers.submit(write_atomically, outputs[index], result.pop("pdf"), mode)
                    writing[job] = (index, result)
            future.release()
            settle_writes(block=False)
            while len(owner) < window and submit_next():
                pass
        while writing:
            settle_writes(block=True)
    finally:
        writers.shutdown(wait=True)
    return records


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="qkpdf-dask",
        description="Converts RTF and QKF documents to PDF on a Dask cluster.")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="the Dask scheduler to use (tcp://HOST:8786)")
    where.add_argument("--local", metavar="N", type=int,
                       help="start N worker processes on this machine (the default: one per core)")
    parser.add_argument("inputs", nargs="+", metavar="INPUT", help="an RTF or QKF file, or a folder of them")
    parser.add_argument("--out-dir", required=True, metavar="DIR", help="folder of the PDFs")
    parser.add_argument("--report", metavar="FILE",
                        help="the JSON-lines report (default: DIR/qkpdf-report.jsonl; - for standard output)")
    parser.add_argument("--quiet", action="store_true", help="no progress lines")
    page = parser.add_argument_group("page and PDF options (as for qkpdf)")
    page.add_argument("--paper", metavar="NAME", help="A4, A5, A3, Letter or Legal")
    page.add_argument("--size", metavar="WxH")
    page.add_argument("--margins", metavar="L,T,R,B")
    orientation = page.add_mutually_exclusive_group()
    orientation.add_argument("--portrait", action="store_true")
    orientation.add_argument("--landscape", action="store_true")
    page.add_argument("--strict", action="store_true")
    page.add_argument("--no-headers", action="store_true")
    page.add_argument("--pdf-version", metavar="V", help="1.3, 1.4, 1.5 or 1.6")
    page.add_argument("--pdfa", action="store_true")
    page.add_argument("--no-outline", action="store_true")
    page.add_argument("--embed-fonts", metavar="HOW", help="none, subset or whole")
    args = parser.parse_args(argv)
    if args.local is not None and args.local < 1:
        parser.error("--local needs a number of workers of at least 1")
    try:
        args.options = conversion_options(args)
    except ValueError as error:
        parser.error(str(error))
    return args


def millimetres(text, count, option, form):
    parts = text.replace("X", "x").split("x" if count == 2 else ",")
    try:
        values = tuple(int(p) for p in parts)
    except ValueError:
        values = ()
    if len(values) != count:
        raise ValueError("%s: %r is not %s in whole millimetres" % (option, text, form))
    return values


def conversion_options(args):
    """The keyword options of qkpdf.convert for the command line's options."""
    options = {}
    if args.paper:
        options["paper"] = args.paper
    if args.size:
        options["size"] = millimetres(args.size, 2, "--size", "WIDTHxHEIGHT")
    if args.margins:
        options["margins"] = millimetres(args.margins, 4, "--margins", "LEFT,TOP,RIGHT,BOTTOM")
    if args.portrait or args.landscape:
        options["orientation"] = "landscape" if args.landscape else "portrait"
    # Switches that set an option to a fixed value, and values passed as they are.
    for switch, option, value in (("strict", "strict", True), ("no_headers", "headers", False),
                                  ("pdfa", "pdfa", True), ("no_outline", "outline", False)):
        if getattr(args, switch):
            options[option] = value
    for name in ("pdf_version", "embed_fonts"):
        if getattr(args, name):
            options[name] = getattr(args, name)
    return options


def check_options(options):
    """The options' error as qkpdf gives it, before any work is sent out; None when valid."""
    import qkpdf

    try:
        qkpdf.convert(b"{\\rtf1 x}", **options)
    except qkpdf.Error as error:
        message = str(error)
        return message.split(": ", 1)[1] if message.startswith("document: ") else message
    return None


def main(argv=None):
    args = parse_arguments(sys.argv[1:] if argv is None else argv)
    error = check_options(args.options)
    if error:
        print("qkpdf-dask: " + error, file=sys.stderr)
        return 2
    files = expand_inputs(args.inputs)
    if not files:
        print("qkpdf-dask: no RTF or QKF documents in the inputs", file=sys.stderr)
        return 2

    from distributed import Client, LocalCluster

    cluster = None
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        workers = args.local or os.cpu_count() or 1
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                               dashboard_address=":0")
        client = Client(cluster)

    report_path = args.report or os.path.join(args.out_dir, "qkpdf-report.jsonl")
    os.makedirs(args.out_dir, exist_ok=True)
    report_file = sys.stdout if report_path == "-" else open(report_path, "w", encoding="utf-8")

    def report(record):
        report_file.write(json.dumps(record, ensure_ascii=False) + "\n")
        report_file.flush()

    def progress(done, total, record):
        if args.quiet:
            return
        line = "[%d/%d] %s: %s" % (done, total, record["file"], record["status"])
        if record["message"]:
            line += ": " + record["message"]
        print(line, file=sys.stderr, flush=True)

    started = time.perf_counter()
    try:
        records = run_batch(client, files, args.out_dir, args.options, report, progress)
    finally:
        if report_file is not sys.stdout:
            report_file.close()
        client.close()
        if cluster is not None:
            cluster.close()
    failed = sum(1 for r in records if r["status"] != STATUS_CONVERTED)
    print("%d converted, %d failed (%.1f s)" % (len(records) - failed, failed, time.perf_counter() - started),
          file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
