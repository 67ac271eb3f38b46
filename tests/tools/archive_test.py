#!/usr/bin/python3
"""The archive verifier on a local Dask cluster of two workers, over signed, tampered, unsigned
and damaged files that the tool itself makes: it must give the verdicts `verify` gives one
file at a time, survive dying workers and a stopped run, and write a report that lists the
invalid files."""

import html.parser
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import zipfile

TOOL = os.environ["SOLVANE_OFD_TOOL"]
ARCHIVE = os.environ["SOLVANE_OFD_ARCHIVE"]
SAMPLE = os.environ["SOLVANE_SAMPLE"]
FAULTY_TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "faulty_tool.py")
ENVIRONMENT = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1",
                   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")


def tool(*args, **extra):
    return subprocess.run([TOOL, *args], env=dict(ENVIRONMENT, **extra), capture_output=True, text=True, check=False)


def make_signed(folder):
    token = os.path.join(folder, "token")
    assert tool("softkey", "demo", token, "--pin", "2468").returncode == 0
    signed = os.path.join(folder, "signed.ofd")
    stamp = tool("stamp", SAMPLE, "-o", signed, "--page", "1", "--x", "20", "--y", "20", "--pin", "2468",
                 SOLVANE_SOFTKEY=token)
    assert stamp.returncode == 0, stamp.stderr
    return signed


def write_tampered(signed, path):
    """The signed document with one page changed after signing."""
    with zipfile.ZipFile(signed) as source, zipfile.ZipFile(path, "w") as target:
        for item in source.infolist():
            data = source.read(item)
            if item.filename.endswith("Content.xml") and "/Pages/" in item.filename:
                data += b" "
            target.writestr(item, data)


def write_truncated(signed, path):
    with open(signed, "rb") as source:
        data = source.read()
    with open(path, "wb") as target:
        target.write(data[: len(data) * 2 // 3])


def make_archive(folder, copies):
    """`copies` files of each kind, spread over two subfolders."""
    signed = make_signed(folder)
    tampered = os.path.join(folder, "tampered.ofd")
    write_tampered(signed, tampered)
    archive = os.path.join(folder, "archive")
    for i in range(copies):
        part = os.path.join(archive, "part-%d" % (i % 2))
        os.makedirs(part, exist_ok=True)
        shutil.copy(signed, os.path.join(part, "signed-%02d.ofd" % i))
        shutil.copy(tampered, os.path.join(part, "tampered-%02d.ofd" % i))
        shutil.copy(SAMPLE, os.path.join(part, "unsigned-%02d.OFD" % i))
        write_truncated(signed, os.path.join(part, "damaged-%02d.ofd" % i))
    return archive


def archive_files(archive):
    return sorted(os.path.join(root, name) for root, _, names in os.walk(archive) for name in names)


def run_archive(*args, **extra):
    return subprocess.run([ARCHIVE, *args], env=dict(ENVIRONMENT, **extra), capture_output=True, text=True,
                          check=False, timeout=600)


def start_archive(*args, **extra):
    return subprocess.Popen([ARCHIVE, *args], env=dict(ENVIRONMENT, **extra), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


def result_lines(path):
    with open(path, encoding="utf-8") as stream:
        return [line for line in stream.read().split("\n") if line]


def status_of(record):
    if "error" in record:
        return "unreadable"
    verdicts = {signature["status"] for signature in record["signatures"]}
    if not verdicts:
        return "unsigned"
    return "invalid" if "invalid" in verdicts else "valid" if verdicts == {"valid"} else "unknown"


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as stream:
                fields = stream.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if entry.isdigit() and int(fields[1]) == pid:
            found.append(int(entry))
    return found


def busy_worker(coordinator):
    """A worker process of the coordinator's local cluster that is running a verification."""
    for worker in children(coordinator):
        if children(worker):
            return worker
    return None


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return None


class ReportRows(html.parser.HTMLParser):
    """(class of the row, text of its cells) for each row of the report's table body."""

    def __init__(self):
        super().__init__()
        self.rows, self.in_body, self.cell = [], False, None

    def handle_starttag(self, tag, attrs):
        if tag == "tbody":
            self.in_body = True
        elif tag == "tr" and self.in_body:
            self.rows.append((dict(attrs).get("class"), []))
        elif tag == "td" and self.in_body:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1][1].append(self.cell)
            self.cell = None
        elif tag == "tbody":
            self.in_body = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


class ArchiveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="archive-test-")
        cls.trust = os.path.join(cls.scratch, "trust")
        os.makedirs(cls.trust)
        cls.archive = make_archive(cls.scratch, copies=3)
        cls.expected = {file: cls.verify_alone(file) for file in archive_files(cls.archive)}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    @classmethod
    def verify_alone(cls, file):
        """The line `verify` prints for the file alone; for a file it cannot open, its status."""
        run = tool("verify", "--json", "--trust", cls.trust, file)
        if run.returncode == 2 and not run.stdout:
            return "unreadable"
        return run.stdout.rstrip("\n")

    def output(self, name):
        return os.path.join(self.scratch, name)

    def check_results(self, results, expected):
        """Each file once, with the line verify gives for it alone."""
        lines = result_lines(results)
        records = {json.loads(line)["file"]: (line, json.loads(line)) for line in lines}
        self.assertEqual(len(lines), len(records), "no file is reported twice")
        self.assertEqual(sorted(expected), sorted(records), "no file is lost")
        for file, alone in expected.items():
            line, record = records[file]
            if alone == "unreadable":
                self.assertEqual("unreadable", status_of(record), line)
            else:
                self.assertEqual(alone, line)
        return {file: status_of(record) for file, (_, record) in records.items()}

    def test_verdicts_summary_and_report_agree_with_verify(self):
        results, report, summary = self.output("all.jsonl"), self.output("all.html"), self.output("all.json")
        run = run_archive(self.archive, "--local", "2", "--shard-size", "3", "--trust", self.trust,
                          "-o", results, "--report", report, "--summary", summary)
        self.assertEqual(0, run.returncode, run.stderr)
        statuses = self.check_results(results, self.expected)
        kinds = {"signed": {"valid", "unknown"}, "tampered": {"invalid"}, "unsigned": {"unsigned"},
                 "damaged": {"unreadable"}}
        for file, status in statuses.items():
            self.assertIn(status, kinds[os.path.basename(file).split("-")[0]], file)

        with open(summary, encoding="utf-8") as stream:
            counts = json.load(stream)["counts"]
        for status in ("valid", "unknown", "invalid", "unreadable", "unsigned"):
            self.assertEqual(sum(1 for s in statuses.values() if s == status), counts[status], status)

        parser = ReportRows()
        with open(report, encoding="utf-8") as stream:
            parser.feed(stream.read())
        invalid = {cells[0] for kind, cells in parser.rows if kind == "invalid"}
        self.assertEqual({f for f, s in statuses.items() if s == "invalid"}, invalid)
        self.assertEqual(len(statuses), len(parser.rows))
        self.assertTrue(all("integrity" in cells[3] for kind, cells in parser.rows if kind == "invalid"),
                        "an invalid file's first failing check is named")
        self.assertEqual(sorted(["all.jsonl", "all.html", "all.json", "archive", "signed.ofd", "tampered.ofd",
                                 "token", "trust"]), sorted(os.listdir(self.scratch)),
                         "nothing is written beside the outputs named")
        for name in ("all.jsonl", "all.html", "all.json"):
            os.unlink(self.output(name))

    def test_files_that_crash_or_hang_the_verifier_are_unreadable(self):
        faulty = os.path.join(self.scratch, "faulty")
        os.makedirs(faulty)
        part = os.path.join(self.archive, "part-0")
        sources = {"a-signed.ofd": os.path.join(part, "signed-00.ofd"), "b-hang.ofd": SAMPLE,
                   "c-tampered.ofd": os.path.join(part, "tampered-00.ofd"), "d-crash.ofd": SAMPLE,
                   "e-unsigned.ofd": SAMPLE}
        for name, source in sources.items():
            shutil.copy(source, os.path.join(faulty, name))
        results = self.output("faulty.jsonl")
        run = run_archive(faulty, "--local", "2", "--shard-size", "5", "--timeout", "5", "--trust", self.trust,
                          "--program", FAULTY_TOOL, "-o", results, SOLVANE_OFD_TOOL=TOOL)
        self.assertEqual(0, run.returncode, run.stderr)
        records = {os.path.basename(json.loads(line)["file"]): json.loads(line) for line in result_lines(results)}
        self.assertEqual(sorted(sources), sorted(records))
        self.assertIn("超时", records["b-hang.ofd"]["error"])
        self.assertIn("SIGSEGV", records["d-crash.ofd"]["error"])
        for name in ("a-signed.ofd", "c-tampered.ofd", "e-unsigned.ofd"):
            alone = self.expected[sources[name]] if sources[name] in self.expected else self.verify_alone(SAMPLE)
            self.assertEqual(status_of(json.loads(alone)), status_of(records[name]), name)
        shutil.rmtree(faulty)
        os.unlink(results)

    def test_a_killed_worker_and_a_stopped_run_lose_nothing_and_count_nothing_twice(self):
        results = self.output("resumed.jsonl")
        arguments = [self.archive, "--local", "2", "--shard-size", "2", "--trust", self.trust, "--program",
                     FAULTY_TOOL, "-o", results]
        run = start_archive(*arguments, SOLVANE_OFD_TOOL=TOOL, ARCHIVE_TEST_DELAY="1")
        try:
            worker = wait_for(lambda: busy_worker(run.pid), 120)
            self.assertIsNotNone(worker, "a worker starts verifying")
            os.kill(worker, signal.SIGKILL)
            self.assertTrue(wait_for(lambda: os.path.exists(results) and len(result_lines(results)) >= 4, 120))
        finally:
            os.killpg(run.pid, signal.SIGKILL)
            run.wait()
        done = len(result_lines(results))
        self.assertLess(done, len(self.expected), "the run was stopped before the end")
        with open(results, "a", encoding="utf-8") as stream:
            stream.write('{"file":"' + self.archive)  # a line cut short by the stop

        resumed = run_archive(*arguments, "--resume", SOLVANE_OFD_TOOL=TOOL)
        self.assertEqual(0, resumed.returncode, resumed.stderr)
        self.check_results(results, self.expected)
        self.assertIn("文件 %d：" % len(self.expected), resumed.stdout)
        os.unlink(results)


if __name__ == "__main__":
    unittest.main(verbosity=2)
