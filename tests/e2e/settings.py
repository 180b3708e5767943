#!/usr/bin/python3
"""Scenario: one setting of each kind of control changed as a person would, with real keys and
pointer: tick a check box, choose from a drop-down list, type into a number box and leave it with
Tab, type a text, move a slider. After each, exactly those bytes of the console's memory changed."""

import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

with e2e.Session("settings") as s:
    sim = s.simulator()
    app = s.start_zep(f"/ip={sim.address}")
    memory = sim.memory()

    with s.step("the read-all ends"):
        export = e2e.find(app, "push button", "Export All Settings")
        e2e.wait_until(lambda: e2e.enabled(export), 15, "the read-all")

    with s.step("Start-up: tick 'Beep when a pad button is pressed' with the pointer"):
        s.click(e2e.find(app, "page tab", "Start-up"))
        beep = e2e.find(app, "check box", "Beep when a pad button is pressed")
        if e2e.checked(beep):
            raise e2e.Failure("the simulated console starts with the pad beep on")
        s.click(beep)
        e2e.wait_until(lambda: e2e.checked(beep), 3, "the box to be ticked")
        # Console address 1, bit 0.
        memory = sim.wait_memory(memory, {0x001: memory[0x001] | 0x01}, what="pad beep on")

    with s.step("Start-up: type 7 into 'Amplifier delay after SYSTEM ON' and leave it with Tab"):
        delay = e2e.find(app, "spin button", "Amplifier delay after SYSTEM ON")
        s.click(delay, 0.3)
        s.key("ctrl+a")
        s.type("7")
        s.key("Tab")
        e2e.wait_until(lambda: not e2e.focused(delay), 3, "the focus to leave the box")
        if e2e.value(delay) != 7:
            raise e2e.Failure(f"the box shows {e2e.value(delay)}, not 7")
        # Console address 14, five bits of seconds; the upper three bits are not the delay's.
        memory = sim.wait_memory(memory, {0x00E: (memory[0x00E] & 0xE0) | 7}, what="amplifier delay 7 s")

    with s.step("Power: choose 'DC OUT with system power' from the DC OUT drop-down list"):
        s.click(e2e.find(app, "page tab", "Power"))
        # Named for a screen reader by its group's caption (on Linux through a "labelled by" label).
        dc = e2e.find_list(app, "System shutdown")
        if e2e.text(dc) != "DC OUT not used":
            raise e2e.Failure(f"the DC OUT list shows {e2e.text(dc)!r}, not what the console holds")
        s.click(dc)
        item = e2e.find(dc, "list item", "DC OUT with system power", timeout=3)
        s.click(item)
        e2e.wait_until(lambda: e2e.text(dc) == "DC OUT with system power", 3, "the list to show the choice")
        # Console address 10, bits 5-6: value 1.
        memory = sim.wait_memory(memory, {0x00A: (memory[0x00A] & ~0x60) | 0x20}, what="DC OUT mode 1")

    with s.step("Projector 1: type a name into 'Projector name' and leave it with Tab"):
        s.click(e2e.find(app, "page tab", "Projector 1"))
        name = e2e.find(app, "text", "Projector name")
        s.click(name)
        s.key("ctrl+a")
        s.type("E2E BEAMER")
        e2e.wait_until(lambda: e2e.text(name) == "E2E BEAMER", 3, "the typed name in the field")
        s.key("Tab")  # the name is written when the field is left
        # Console address 0x100: 20 bytes of text, zero-padded (the field was empty).
        expected = {0x100 + i: byte for i, byte in enumerate(b"E2E BEAMER")}
        memory = sim.wait_memory(memory, expected, what="projector 1 name")

    with s.step("Sound: move the volume slider of the PC channel three steps up with the keyboard"):
        s.click(e2e.find(app, "page tab", "Sound"))
        slider = e2e.find(app, "slider", "Volume")
        number = e2e.find(app, "spin button", "Volume")
        start = int(e2e.value(slider))
        e2e.grab_focus(slider)
        e2e.wait_until(lambda: e2e.focused(slider), 3, "the focus on the slider")
        s.key("Up", "Up", "Up")
        e2e.wait_until(lambda: int(e2e.value(slider)) == start + 3, 3, "the slider three steps up")
        e2e.wait_until(lambda: int(e2e.value(number)) == start + 3, 3, "the number beside it to follow")
        # The PC channel's record at console address 0x400: its volume is the byte at 0x401.
        memory = sim.wait_memory(memory, {0x401: start + 3}, what=f"PC volume {start + 3}")
