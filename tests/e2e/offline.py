#!/usr/bin/python3
"""Scenario: a configuration file edited offline and then written to the console. The file is
exported with the installed zep-cli; zep opens it without a console (asked for the model), a setting
is changed and saved into the file, nothing reaching the console. Then Connect: the utility offers
to write the offline settings, shows the one setting that would change, and Import writes it."""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

BEEP = "Beep when a pad button is pressed"

with e2e.Session("offline") as s:
    sim = s.simulator(["--name", "E2E-ROOM-104"])
    memory = sim.memory()
    path = os.path.join(s.tmp, "room 104 offline.cfg")
    subprocess.run([s.program("zep-cli"), "--ip", sim.address, "export", path], env=s.env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    with open(path, "rb") as file:
        exported = file.read()

    with s.step("start zep without a console and Open File...: asked for the model, the file's values shown"):
        app = s.start_zep()
        s.click(e2e.find(app, "push button", "Open File..."))
        s.choose_file(app, path)
        model = e2e.find(app, "dialog", "Open File Offline", timeout=5)
        s.key("Return")  # the model the file suggests
        e2e.wait_until(lambda: e2e.gone(model), 5, "the model question to close")
        s.click(e2e.find(app, "page tab", "Start-up"))
        beep = e2e.find(app, "check box", BEEP)
        e2e.wait_until(lambda: e2e.checked(beep) == bool(memory[0x001] & 0x01), 5, "the file's pad beep")

    with s.step("tick the pad beep offline and Save: the file changes, the console does not"):
        s.click(beep)
        s.click(e2e.find(app, "push button", "Save"))

        def saved():
            with open(path, "rb") as file:
                return file.read() != exported

        e2e.wait_until(saved, 5, "the file to be saved with the change")
        e2e.settle(0.3)
        if memory.diff(sim.memory()):
            raise e2e.Failure(f"offline editing wrote to the console: {e2e.describe_diff(memory.diff(sim.memory()))}")

    with s.step("connect: asked to write the offline settings, shown the one change, Import writes it"):
        s.type_address_and_connect(app, sim.address)
        s.answer(app, "Write Offline Settings", "Yes", timeout=20)
        question = e2e.find(app, "dialog", "Import Settings", timeout=5)
        rows = e2e.find(question, "table", None, timeout=3).queryTable().nRows
        if rows != 1:
            raise e2e.Failure(f"the import lists {rows} settings to change, not the pad beep alone")
        s.click(e2e.find(question, "push button", "Import"))

        def written():
            # The file holds network settings too: keep the console's own address if asked.
            for button in e2e.find_all(app, "push button", "No", where=e2e.showing):
                s.click(button)
            return memory.diff(sim.memory()) == {0x001: (memory[0x001], memory[0x001] ^ 0x01)}

        e2e.wait_until(written, 15, "the pad beep written to the console")
        e2e.settle(0.3)
        if memory.diff(sim.memory()) != {0x001: (memory[0x001], memory[0x001] ^ 0x01)}:
            raise e2e.Failure(f"the import changed {e2e.describe_diff(memory.diff(sim.memory()))}, "
                              "not the pad beep alone")
