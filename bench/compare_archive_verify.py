#!/usr/bin/python3
"""The archive verifier on a local Dask cluster of two workers against `verify --jobs 2` over the
same files: the corpus's .ofd files repeated to COUNT files (links in a temporary folder).
Prints wall and CPU time, files per second, the engine's overhead and the peak memory of the
coordinating process (the archive verifier itself, not its workers).

Usage: bench/compare_archive_verify.py [path/to/bin] [corpus/ofd] [COUNT...]
(default: build/release/bin ../shared/corpus/ofd 1000 10000)"""

import os
import resource
import subprocess
import sys
import tempfile
import time


def make_links(corpus, folder, count):
    files = sorted(os.path.join(corpus, name) for name in os.listdir(corpus) if name.lower().endswith(".ofd"))
    if not files:
        sys.exit("no .ofd files in " + corpus)
    os.makedirs(folder)
    for i in range(count):
        os.symlink(os.path.realpath(files[i % len(files)]), os.path.join(folder, "%05d.ofd" % i))


def peak_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
    except (OSError, StopIteration):
        return 0


def measure(command, stdout):
    """Wall seconds, CPU seconds of the command and all it started, and its own peak RSS in MB."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=stdout, stderr=subprocess.DEVNULL)
    peak = 0
    while process.poll() is None:
        peak = max(peak, peak_kb(process.pid))
        time.sleep(0.2)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, peak / 1024


def sorted_lines(path):
    with open(path, encoding="utf-8", errors="replace") as stream:
        return sorted(stream)


def compare(bin_folder, corpus, count, work):
    batch, trust = os.path.join(work, "batch-%d" % count), os.path.join(work, "trust")
    make_links(corpus, batch, count)
    os.makedirs(trust, exist_ok=True)
    single_out, archive_out = os.path.join(work, "verify-%d.jsonl" % count), os.path.join(work, "archive-%d.jsonl" % count)
    with open(single_out, "w") as out:
        single = measure([os.path.join(bin_folder, "solvane-ofd"), "verify", batch, "--json", "--jobs", "2",
                          "--trust", trust], out)
    archive = measure([os.path.join(bin_folder, "solvane-ofd-archive"), batch, "--local", "2", "--trust", trust,
                       "-o", archive_out], subprocess.DEVNULL)
    if sorted_lines(single_out) != sorted_lines(archive_out):
        sys.exit("the archive verifier and verify disagree at %d files" % count)
    print("%6d files  verify --jobs 2  %7.1f s wall %7.1f s CPU %7.1f files/s" % (count, single[0], single[1],
                                                                                    count / single[0]))
    print("%6d files  archive --local 2 %6.1f s wall %7.1f s CPU %7.1f files/s  overhead %+.1f %%  "
          "coordinator peak %.0f MB" % (count, archive[0], archive[1], count / archive[0],
                                        100 * (archive[0] / single[0] - 1), archive[2]))


def main(args):
    bin_folder = args[0] if args else "build/release/bin"
    corpus = args[1] if len(args) > 1 else "../shared/corpus/ofd"
    counts = [int(n) for n in args[2:]] or [1000, 10000]
    with tempfile.TemporaryDirectory() as work:
        for count in counts:
            compare(bin_folder, corpus, count, work)


if __name__ == "__main__":
    main(sys.argv[1:])
