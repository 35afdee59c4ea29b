"""qkpdf-dask: converts a batch of RTF and QKF documents to PDF on a Dask cluster.

    qkpdf-dask [--scheduler ADDRESS | --local N] INPUTS... --out-dir DIR [options]

INPUTS are files or folders (a folder gives every .rtf and .qkf file below it). Each document
becomes DIR/NAME.pdf. The client reads every input and writes every PDF itself, so the
workers need no access to the files: a task carries the document's bytes to a worker
and brings the PDF back. A PDF is written to a temporary file in DIR and renamed into
place, so a PDF in DIR is always whole.

A failed document never stops the batch. A task whose worker died is given to another
worker by the scheduler (up to its distributed.scheduler.allowed-failures setting); only
then does the document fail. The report has one JSON object per line and document:
{"file", "status" ("converted" or "failed"), "pages", "seconds", "message"}.
"""

import argparse
import json
import os
import sys
import tempfile
import time

# Tasks in flight per worker: enough to keep a worker busy while results travel back,
# few enough that a large batch never holds more than a handful of documents in memory.
TASKS_PER_WORKER = 4
# Largest document read for a task; a larger one fails without being read.
MAX_INPUT_BYTES = 1 << 30

STATUS_CONVERTED = "converted"
STATUS_FAILED = "failed"


def convert_task(name, data, options):
    """Runs on a worker: one document's conversion, never raising for the document."""
    import qkpdf

    start = time.perf_counter()
    try:
        report = qkpdf.convert_report(data, name=name, **options)
    except qkpdf.Error as error:
        return {"status": STATUS_FAILED, "pages": 0, "pdf": None, "message": str(error),
                "seconds": time.perf_counter() - start}
    message = "; ".join("warning: " + line for line in report["warnings"])
    return {"status": STATUS_CONVERTED, "pages": report["pages"], "pdf": report["pdf"],
            "message": message, "seconds": time.perf_counter() - start}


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


def write_atomically(path, data):
    """Writes `data` to a temporary file beside `path` and renames it over `path`."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", dir=folder)
    try:
        with os.fdopen(fd, "wb") as out:
            out.write(data)
            out.flush()
            os.fsync(out.fileno())
        os.chmod(temporary, 0o666 & ~current_umask())
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def current_umask():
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


def run_batch(client, files, out_dir, options, report, progress=None, on_result=None):
    """Converts `files` into `out_dir` on `client`'s cluster.

    `report(record)` is called once per document, in the order the documents finish;
    `progress(done, total, record)` after it. Returns the records in input order.
    """
    from distributed import as_completed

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

    workers = max(1, len(client.scheduler_info().get("workers", {})))
    window = workers * TASKS_PER_WORKER
    pending = iter(range(len(files)))
    futures = as_completed()
    owner = {}

    def submit_next():
        for index in pending:
            if blocked[index]:
                finish(index, STATUS_FAILED, 0, 0.0, blocked[index])
                continue
            data, error = read_input(files[index])
            if error:
                finish(index, STATUS_FAILED, 0, 0.0, error)
                continue
            # pure=False: the same bytes under two names are two tasks. A task that
            # raised (the worker ran out of memory, say) is tried once more.
            future = client.submit(convert_task, files[index], data, options, pure=False, retries=1)
            owner[future.key] = (index, time.perf_counter())
            futures.add(future)
            return True
        return False

    for _ in range(window):
        if not submit_next():
            break
    for future in futures:
        index, submitted = owner.pop(future.key)
        if future.status != "finished":
            try:
                error = future.exception()
            except Exception as lost:  # a cancelled future has no exception of its own
                error = lost
            finish(index, STATUS_FAILED, 0, time.perf_counter() - submitted, failure_message(error))
        else:
            result = future.result()
            status, message = result["status"], result["message"]
            if status == STATUS_CONVERTED:
                try:
                    write_atomically(outputs[index], result["pdf"])
                except OSError as error:
                    status = STATUS_FAILED
                    message = "Cannot save PDF %s: %s" % (outputs[index], error.strerror or error)
            finish(index, status, result["pages"] if status == STATUS_CONVERTED else 0,
                   result["seconds"], message)
        future.release()
        submit_next()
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
    if args.strict:
        options["strict"] = True
    if args.no_headers:
        options["headers"] = False
    if args.pdf_version:
        options["pdf_version"] = args.pdf_version
    if args.pdfa:
        options["pdfa"] = True
    if args.no_outline:
        options["outline"] = False
    if args.embed_fonts:
        options["embed_fonts"] = args.embed_fonts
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
