#!/usr/bin/python3
"""Scenario: Factory Reset from the main window, connected to the simulated console. A setting is
changed first; the reset is asked about, carried out by the console, and every setting is read
again: the console holds its factory values and the page shows them.

factory.py Korean: the same on a Korean desktop (LANG=ko_KR.UTF-8), where the utility starts in
Korean and Qt's own message-box buttons speak Korean too; every control is found by its Korean name."""

import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

LANGUAGE = sys.argv[1] if len(sys.argv) > 1 else "English"
# The desktop's language, and the names of Qt's own message-box buttons in it.
DESKTOP = {"English": "C.UTF-8", "Korean": "ko_KR.UTF-8"}[LANGUAGE]
YES, NO, OK = {"English": ("Yes", "No", "OK"),
               "Korean": (re.compile(r"^예"), re.compile(r"^아니"), re.compile(r"^확인"))}[LANGUAGE]


with e2e.Session("factory" if LANGUAGE == "English" else f"factory-{LANGUAGE.lower()}") as s:
    text = s.texts(LANGUAGE)
    BEEP = text["IDC_CHECK_PAD_BEEP"]
    RESET = text["IDC_BUTTON_FACTORYRESET"]
    sim = s.simulator(["--name", "E2E-ROOM-103"])
    factory = sim.memory()
    app = s.start_zep(f"/ip={sim.address}", env_extra={"LANG": DESKTOP})
    export = e2e.find(app, "push button", text["IDC_BUTTON_SAVE"])
    e2e.wait_until(lambda: e2e.enabled(export), 15, "the read-all")

    with s.step("Start-up: tick the pad beep: the console's byte changes"):
        s.click(e2e.find(app, "page tab", text["IDD_PAGESTARTUP"]))
        beep = e2e.find(app, "check box", BEEP)
        s.click(beep)
        changed = sim.wait_memory(factory, {0x001: factory[0x001] ^ 0x01}, what="pad beep toggled")

    with s.step("Factory Reset, answered No: nothing is sent"):
        s.click(e2e.find(app, "push button", RESET))
        s.answer(app, e2e.title_of(text["IDS_MSG_FACTORYRESET_ASK"]), NO)
        e2e.settle(0.5)
        if any(line.startswith("rx   FA 11 40 02") for line in sim.log_lines()):
            raise e2e.Failure("the factory reset went to the console although the question was answered No")
        if changed.diff(sim.memory()):
            raise e2e.Failure(f"No wrote to the console: {e2e.describe_diff(changed.diff(sim.memory()))}")

    with s.step("Factory Reset, answered Yes: the console resets, every setting is read again"):
        s.click(e2e.find(app, "push button", RESET))
        s.answer(app, e2e.title_of(text["IDS_MSG_FACTORYRESET_ASK"]), YES)
        s.answer(app, e2e.title_of(text["IDS_MSG_FACTORYDATA_SUCCESS"]), OK, timeout=20)
        e2e.wait_until(lambda: not factory.diff(sim.memory()), 10, "the console's factory values")
        e2e.wait_until(lambda: e2e.enabled(export), 15, "the second read-all")
        e2e.wait_until(lambda: e2e.checked(beep) == bool(factory[0x001] & 0x01), 5,
                       "the pad beep box showing the factory value")
        resets = [line for line in sim.log_lines() if line.startswith("rx   FA 11 40 02")]
        if len(resets) != 1:
            raise e2e.Failure(f"the console received {len(resets)} factory resets, not one")
