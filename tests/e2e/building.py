#!/usr/bin/python3
"""Scenario: the Building window of the installed zep over a device list of three simulated consoles
and one address where nothing answers. Refresh All fills every row (nothing written to any
console), the dead address says so, and Back Up Now leaves one exact backup of each console in the
backup folder."""

import glob
import os
import re
import socket
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

NAMES = ["E2E-NORTH-101", "E2E-NORTH-102", "E2E-SOUTH-201"]

with e2e.Session("building") as s:
    consoles = [s.simulator(["--name", name]) for name in NAMES]
    before = [console.memory() for console in consoles]
    # A loopback port held open where nothing answers.
    dead = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    dead.bind(("127.0.0.1", 0))
    data = os.path.join(s.tmp, "data", "VELMOR")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "VELMOR-LIST.csv"), "w") as listing:
        listing.write("site,room,address\r\n")
        for console, name in zip(consoles, NAMES):
            site, room = name.split("-")[1:]
            listing.write(f"{site},{room},{console.address}\r\n")
        listing.write(f"GYM,HALL,127.0.0.1:{dead.getsockname()[1]}\r\n")

    with s.step("start the installed zep and open Building...: the list's four consoles, not asked yet"):
        app = s.start_zep()
        s.click(e2e.find(app, "push button", "Building..."))
        refresh = e2e.find(app, "push button", "Refresh All")
        e2e.find(app, None, "NORTH", timeout=5)
        e2e.wait_until(lambda: len(e2e.find_all(app, None, "not asked yet")) == 4, 5,
                       "four rows not asked yet")

    with s.step("Refresh All: three rows answer with their unit names, the dead one does not answer"):
        s.click(refresh)
        e2e.wait_until(lambda: len(e2e.find_all(app, None, "answers")) == 3, 20, "three rows that answer")
        for name in NAMES:
            e2e.find(app, None, name, timeout=5)
        e2e.wait_until(lambda: e2e.find_all(app, None, "does not answer"), 15, "the dead row")
        for console, memory in zip(consoles, before):
            if console.received() < 10:
                raise e2e.Failure(f"{console.address} received only {console.received()} frames")
            written = memory.diff(console.memory())
            if written:
                raise e2e.Failure(f"a refresh wrote to {console.address}: {e2e.describe_diff(written)}")

    with s.step("Back Up Now: one backup of each console that answers, named after its site and room"):
        s.click(e2e.find(app, "push button", "Back Up Now"))
        folder = os.path.join(data, "backups")

        def backups():
            return sorted(glob.glob(os.path.join(folder, "*.cfg")))

        e2e.wait_until(lambda: len(backups()) == 3 and e2e.find_all(app, None, re.compile(r"^3 of 4 backups")),
                       20, "three backups")
        for path, name in zip(backups(), NAMES):
            site, room = name.split("-")[1:]
            if not re.fullmatch(rf"{site}-{room} \d{{4}}-\d\d-\d\d \d\d-\d\d-\d\d\.cfg", os.path.basename(path)):
                raise e2e.Failure(f"unexpected backup name {os.path.basename(path)}")
            with open(path, encoding="latin-1") as backup:
                header = backup.readline()
            if name not in header:
                raise e2e.Failure(f"{path} is not the backup of {name}: {header.strip()}")
