#!/usr/bin/python3
"""Scenario: start the installed zep, type the simulated console's address into the connection
field, press Connect/Disconnect, and wait for the read-all: the pages fill with what the console
holds, and the console has been read without a byte of it written."""

import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

UNIT = "E2E-ROOM-101"

with e2e.Session("connect") as s:
    sim = s.simulator(["--name", UNIT])
    before = sim.memory()

    with s.step("start the installed zep: its window shows, not connected"):
        app = s.start_zep()
        field = e2e.find_connection_field(app)
        # What a screen reader says for it (the list shows the port or address chosen, not a name).
        if e2e.labels_of(field) != ["Controller: serial port, SERIAL or network address"]:
            raise e2e.Failure(f"the connection list is labelled by {e2e.labels_of(field)}")
        export = e2e.find(app, "push button", "Export All Settings")
        if e2e.enabled(export):
            raise e2e.Failure("Export All Settings is enabled before any console was read")

    with s.step(f"type {sim.address} into the connection field and press Connect/Disconnect"):
        s.type_address_and_connect(app, sim.address)

    with s.step("the read-all ends: every page holds the console's settings"):
        e2e.wait_until(lambda: e2e.enabled(export), 15, "Export All Settings to be enabled after the read-all")
        update = e2e.find(app, "page tab", "Update")
        s.click(update)
        e2e.find(app, None, re.compile(re.escape(UNIT)), timeout=5)
        if sim.received() < 10:
            raise e2e.Failure(f"the console received only {sim.received()} frames for a read-all")
        e2e.settle(0.3)
        written = before.diff(sim.memory())
        if written:
            raise e2e.Failure(f"connecting wrote to the console: {e2e.describe_diff(written)}")
