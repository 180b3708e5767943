#!/usr/bin/python3
"""Scenario: the file buttons and the rest of a session, connected to the simulated console:
Export All Settings (the file and a picture of every page beside it), a change, Compare with File
(one difference, nothing written), Import All Settings (the console and the pages back at the file's
values), a language switch while connected, Disconnect, and closing the window."""

import glob
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

UNIT = "E2E-ROOM-102"
BEEP = "Beep when a pad button is pressed"
DELAY = "Amplifier delay after SYSTEM ON"


with e2e.Session("files") as s:
    sim = s.simulator(["--name", UNIT])
    app = s.start_zep(f"/ip={sim.address}")
    export = e2e.find(app, "push button", "Export All Settings")
    e2e.wait_until(lambda: e2e.enabled(export), 15, "the read-all")
    memory = sim.memory()
    saved = os.path.join(s.tmp, "room 102.cfg")

    with s.step("Export All Settings into a file: the file, and a picture of every page beside it"):
        s.click(export)
        s.choose_file(app, saved)
        pictures = lambda: sorted(glob.glob(os.path.join(s.tmp, "room 102 (*).png")))  # noqa: E731
        e2e.wait_until(lambda: os.path.exists(saved) and len(pictures()) == 18, 20,
                       "the file and 18 page pictures beside it")
        with open(saved, "rb") as file:
            first = file.readline()
        if UNIT.encode() not in first:
            raise e2e.Failure(f"the file's header does not name the unit: {first!r}")
        e2e.settle(0.3)
        if memory.diff(sim.memory()):
            raise e2e.Failure(f"the export wrote to the console: {e2e.describe_diff(memory.diff(sim.memory()))}")

    with s.step("change two settings: tick the pad beep, type 5 into the amplifier delay"):
        s.click(e2e.find(app, "page tab", "Start-up"))
        beep = e2e.find(app, "check box", BEEP)
        s.click(beep)
        changed = sim.wait_memory(memory, {0x001: memory[0x001] ^ 0x01}, what="pad beep toggled")
        delay = e2e.find(app, "spin button", DELAY)
        s.click(delay, 0.3)
        s.key("ctrl+a")
        s.type("5")
        s.key("Tab")
        changed = sim.wait_memory(changed, {0x00E: (memory[0x00E] & 0xE0) | 5}, what="amplifier delay 5 s")

    with s.step("Compare with File: the two settings that differ, nothing written"):
        s.click(e2e.find(app, "push button", "Compare with File..."))
        s.choose_file(app, saved)
        dialog = e2e.find(app, "dialog", "Compare with File", timeout=5)
        table = e2e.find(dialog, "table", None, timeout=3).queryTable()
        rows = [[e2e.text(table.getAccessibleAt(r, c)) for c in range(table.nColumns)] for r in range(table.nRows)]
        settings = sorted(row[1] for row in rows)
        if settings != sorted([BEEP, DELAY]) or any(row[0] != "Start-up" for row in rows):
            raise e2e.Failure(f"the comparison lists {rows}, not the pad beep and the amplifier delay of the "
                              "start-up page")
        s.click(e2e.find(dialog, "push button", "Close"))
        e2e.wait_until(lambda: e2e.gone(dialog), 5, "the comparison to close")
        if changed.diff(sim.memory()):
            raise e2e.Failure(f"comparing wrote to the console: {e2e.describe_diff(changed.diff(sim.memory()))}")

    with s.step("Import All Settings from the file: asked first, then the console holds the file's values"):
        s.click(e2e.find(app, "push button", "Import All Settings"))
        s.choose_file(app, saved)
        question = e2e.find(app, "dialog", "Import Settings", timeout=5)
        table = e2e.find(question, "table", None, timeout=3)
        if table.queryTable().nRows != 2:
            raise e2e.Failure(f"the import lists {table.queryTable().nRows} settings to change, not 2")
        s.click(e2e.find(question, "push button", "Import"))
        # The file holds network settings too: keep the console's own address.
        network = e2e.wait_until(lambda: next(iter(e2e.find_all(
            app, "push button", "No", where=lambda b: e2e.showing(b))), None), 5, "the network question")
        s.click(network)
        sim.wait_memory(changed, {0x001: memory[0x001], 0x00E: memory[0x00E]}, timeout=15,
                        what="the file's pad beep and amplifier delay written back")

    with s.step("after the import the page shows the file's values"):
        e2e.wait_until(lambda: not e2e.checked(beep), 5, "the pad beep box unticked as in the file")
        e2e.wait_until(lambda: e2e.value(delay) == memory[0x00E] & 0x1F, 5, "the amplifier delay as in the file")

    with s.step("switch the language to Korean while connected: names follow, nothing is written"):
        before = sim.memory()
        languages = e2e.find_combo(app, "English")
        s.click(languages)
        s.click(e2e.find(languages, "list item", "Korean", timeout=3))
        e2e.find(app, "push button", "연결/해제", timeout=5)
        e2e.find(app, "push button", "전체 설정값 내보내기", timeout=3)
        if not e2e.enabled(e2e.find(app, "push button", "전체 설정값 내보내기")):
            raise e2e.Failure("the language switch ended the connection")
        e2e.settle(0.3)
        if before.diff(sim.memory()):
            raise e2e.Failure(f"the language switch wrote to the console: {e2e.describe_diff(before.diff(sim.memory()))}")
        s.click(languages)
        s.click(e2e.find(languages, "list item", "English", timeout=3))
        e2e.find(app, "push button", "Connect/Disconnect", timeout=5)

    with s.step("Disconnect: the pages stay, greyed out, and the console hears no more"):
        field = e2e.find_connection_field(app)
        if e2e.enabled(field):
            raise e2e.Failure("the connection field can be edited while connected")
        s.click(e2e.find(app, "push button", "Connect/Disconnect"))
        # The status line says so for two seconds only: the field that opens again is the lasting sign.
        e2e.wait_until(lambda: e2e.enabled(field), 5, "the connection field to open again")
        e2e.wait_until(lambda: not e2e.enabled(beep), 3, "the pad beep box greyed out")
        if not e2e.showing(beep) or e2e.checked(beep):
            raise e2e.Failure("the start-up page no longer shows what the console held")
        heard = sim.received()
        e2e.settle(1.0)
        if sim.received() != heard:
            raise e2e.Failure(f"the console received {sim.received() - heard} frames after the disconnect")

    with s.step("close the window: the program ends"):
        s.close_window(s.zep_process)
        e2e.wait_until(lambda: s.zep_process.poll() is not None, 10, "zep to end")
        if s.zep_process.returncode != 0:
            raise e2e.Failure(f"zep ended with exit code {s.zep_process.returncode}")
