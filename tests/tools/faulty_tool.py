#!/usr/bin/python3
"""Stands in for solvane-ofd in the archive tests. It waits ARCHIVE_TEST_DELAY seconds, then
runs the real program ($SOLVANE_OFD_TOOL) with its arguments up to the first file whose name
holds "hang" or "crash", and then hangs or crashes there, as a hostile file could make it."""

import os
import signal
import subprocess
import sys
import time


def fault_at(args):
    names = [os.path.basename(arg) for arg in args]
    return next((i for i, name in enumerate(names) if "hang" in name or "crash" in name), None)


def main(args):
    time.sleep(float(os.environ.get("ARCHIVE_TEST_DELAY", "0")))
    tool = os.environ["SOLVANE_OFD_TOOL"]
    fault = fault_at(args)
    if fault is None:
        os.execv(tool, [tool] + args)
    if any(arg.endswith(".ofd") for arg in args[:fault]):
        subprocess.run([tool] + args[:fault], check=False)
    sys.stdout.flush()
    if "hang" in os.path.basename(args[fault]):
        time.sleep(3600)
    os.kill(os.getpid(), signal.SIGSEGV)


if __name__ == "__main__":
    main(sys.argv[1:])
