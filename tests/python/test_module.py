"""The Python module qkpdf: bytes and files, options, errors, warnings and threads."""

import concurrent.futures
import os
import pathlib
import subprocess
import threading

import pytest

import qkpdf

HELLO = b"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello from Python.\\par}"
CORPUS = pathlib.Path(os.environ.get("QK_CORPUS_DIR", "tests/corpus"))


@pytest.fixture(autouse=True)
def fixed_dates(monkeypatch):
    # The same document gives the same bytes.
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "1700000000")


def pdfinfo(tmp_path, pdf):
    path = tmp_path / "info.pdf"
    path.write_bytes(pdf)
    info = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True, check=True).stdout
    return " ".join(info.split())  # one blank between words, however pdfinfo aligns them


def test_bytes_in_bytes_out(tmp_path):
    pdf = qkpdf.convert(HELLO)
    assert isinstance(pdf, bytes) and pdf.startswith(b"%PDF-1.3")
    path = tmp_path / "hello.pdf"
    path.write_bytes(pdf)
    subprocess.run(["qpdf", "--check", str(path)], check=True, capture_output=True)
    text = subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True, check=True).stdout
    assert "Hello from Python." in text
    assert qkpdf.__version__.count(".") == 2


@pytest.mark.parametrize("options, expected", [
    ({"paper": "Letter"}, "612 x 792 pts"),
    ({"paper": "A4", "orientation": "landscape"}, "842 x 595 pts"),
    ({"size": (100, 150)}, "284 x 425 pts"),
    ({"pdf_version": "1.6"}, "PDF version: 1.6"),
    ({"encrypt": "rc4-128", "owner_password": "owner", "permissions": "print"},
     "Encrypted: yes (print:yes copy:no"),
    ({"pdfa": True}, "PDF version: 1.4"),
])
def test_options(tmp_path, options, expected):
    assert expected in pdfinfo(tmp_path, qkpdf.convert(HELLO, **options))


def test_margins_and_report():
    lines = b"{\\rtf1\\ansi " + b"A line of text.\\par " * 30 + b"}"
    plain = qkpdf.convert_report(lines, paper="A5")
    short = qkpdf.convert_report(lines, paper="A5", margins=(20, 20, 20, 150))
    assert plain["pages"] == 1 and short["pages"] > 2
    assert short["pdf"].startswith(b"%PDF") and short["warnings"] == []
    assert qkpdf.convert(HELLO, headers=False, outline=False, strict=True, embed_fonts="whole").startswith(b"%PDF")


@pytest.mark.parametrize("data, options, message", [
    (b"plain text, not RTF", {}, "document: not an RTF document"),
    (b"plain text", {"name": "letter.txt"}, "letter.txt: not an RTF document"),
    (b"{\\rtf1\\ansi {\\b bold}", {"strict": True}, "unbalanced braces"),
    (HELLO, {"paper": "B5"}, 'unknown paper "B5"'),
    (HELLO, {"size": (6000, 100)}, "--size"),
    (HELLO, {"margins": (2**40, 0, 0, 0)}, "--margins"),
    (HELLO, {"margins": (150, 0, 150, 0)}, "The margins leave no room for text"),
    (HELLO, {"encrypt": "rc4-40"}, "encryption needs an owner password"),
    (HELLO, {"pdf_version": "2.0"}, "--pdf-version"),
])
def test_errors(data, options, message):
    with pytest.raises(qkpdf.Error) as caught:
        qkpdf.convert(data, **options)
    assert message in str(caught.value)
    assert issubclass(qkpdf.Error, Exception)


@pytest.mark.parametrize("options, exception", [
    ({"colour": True}, TypeError),
    ({"paper": 4}, TypeError),
    ({"strict": 1}, TypeError),
    ({"size": (100,)}, ValueError),
    ({"size": "100x150"}, TypeError),
    ({"margins": (1, 2, 3, 4.5)}, TypeError),
])
def test_misuse(options, exception):
    with pytest.raises(exception):
        qkpdf.convert(HELLO, **options)
    with pytest.raises(TypeError):
        qkpdf.convert("text, not bytes")


def test_warnings():
    with pytest.warns(qkpdf.ConversionWarning, match="missing closing brace"):
        assert qkpdf.convert(b"{\\rtf1\\ansi {\\b bold}").startswith(b"%PDF")
    report = qkpdf.convert_report(b"{\\rtf1\\ansi {\\b bold}")
    assert any("missing closing brace" in w for w in report["warnings"])


def test_files(tmp_path):
    src = tmp_path / "in.rtf"
    src.write_bytes(HELLO)
    dst = tmp_path / "out.pdf"
    assert qkpdf.convert_file(src, dst, paper="A5") == 1
    assert dst.read_bytes() == qkpdf.convert(HELLO, paper="A5")
    assert qkpdf.convert_file(str(src), os.fsencode(tmp_path / "b.pdf")) == 1

    # A failure names the file and leaves an earlier PDF alone.
    bad = tmp_path / "bad.rtf"
    bad.write_bytes(b"{\\rtf1\\ansi {\\b unclosed")
    with pytest.raises(qkpdf.Error, match=str(bad)):
        qkpdf.convert_file(bad, dst, strict=True)
    assert dst.read_bytes().startswith(b"%PDF")
    with pytest.raises(qkpdf.Error, match="cannot open the file"):
        qkpdf.convert_file(tmp_path / "absent.rtf", tmp_path / "absent.pdf")
    assert not (tmp_path / "absent.pdf").exists()
    with pytest.raises(qkpdf.Error, match="would overwrite the input"):
        qkpdf.convert_file(src, src)
    assert src.read_bytes() == HELLO


def test_qkf_documents(tmp_path):
    # A QKF copy of an RTF document, written by the command line.
    rtf = tmp_path / "hello.rtf"
    rtf.write_bytes(HELLO)
    qkf = tmp_path / "hello.qkf"
    subprocess.run([os.environ["QKPDF_EXE"], "--to", "qkf", "-o", str(qkf), str(rtf)], check=True)
    data = qkf.read_bytes()
    assert not data.startswith(b"{\\rtf")

    # Bytes are known by their content, a file by its name, as the command line knows it.
    pdf = qkpdf.convert(data)
    assert qkpdf.convert_file(qkf, tmp_path / "hello.pdf") == 1
    assert (tmp_path / "hello.pdf").read_bytes() == pdf
    text = subprocess.run(["pdftotext", str(tmp_path / "hello.pdf"), "-"], capture_output=True, text=True,
                          check=True).stdout
    assert "Hello from Python." in text
    assert qkpdf.convert_report(data, name="hello.rtf")["pages"] == 1
    misnamed = tmp_path / "qkf-inside.rtf"
    misnamed.write_bytes(data)
    with pytest.raises(qkpdf.Error, match="not an RTF document"):
        qkpdf.convert_file(misnamed, tmp_path / "misnamed.pdf")
    with pytest.raises(qkpdf.Error, match="line 4: the data ends inside"):
        qkpdf.convert(b"-8 1 3 1\r\n0 3 0 0 0 0\r\nx\r\n", name="damaged.qkf")


def corpus_documents(limit=16):
    return [p.read_bytes() for p in sorted(CORPUS.glob("rtf/**/*.rtf"))[:limit]]


def outcome(data):
    try:
        return qkpdf.convert_report(data)
    except qkpdf.Error as error:
        return str(error)


def test_threads_agree_with_serial():
    documents = corpus_documents() + [HELLO, b"not RTF"]
    serial = [outcome(d) for d in documents]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        parallel = list(pool.map(outcome, documents * 3))
    assert parallel == serial * 3


def test_gil_is_released_while_converting():
    big = (CORPUS / "bench").glob("*.rtf")
    data = max(big, key=lambda p: p.stat().st_size).read_bytes()
    done = threading.Event()
    worker = threading.Thread(target=lambda: (qkpdf.convert(data), done.set()))
    ticks = 0
    worker.start()
    while not done.is_set():
        ticks += 1
        done.wait(0.001)
    worker.join()
    # Holding the GIL, the conversion would leave this thread no turn until it ended.
    assert ticks > 20
