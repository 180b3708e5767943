#!/usr/bin/python3
"""Smoke scenario on Wayland (weston headless, Qt's wayland platform): start the installed zep,
connect, change a setting on one page, export, close.

Wayland gives a test no way to send real keys or pointer events to another program (xdotool is for
X), so everything goes through the accessibility interfaces, as a screen reader would: the text of
the connection field and of the file dialog's name field, the buttons' Press action, the slider's
value. The headless compositor has no seat, so nothing holds the keyboard focus."""

import glob
import os
import signal
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

with e2e.Session("wayland", wayland=True) as s:
    sim = s.simulator()
    memory = sim.memory()

    with s.step("start the installed zep on Wayland"):
        app = s.start_zep()
        field = e2e.find_connection_field(app)
        export = e2e.find(app, "push button", "Export All Settings")

    with s.step(f"put {sim.address} into the connection field and press Connect/Disconnect"):
        line = e2e.find(field, "text", None, timeout=3)
        line.queryEditableText().setTextContents(sim.address)
        e2e.wait_until(lambda: e2e.text(line) == sim.address, 3, "the address in the field")
        e2e.do_action(e2e.find(app, "push button", "Connect/Disconnect"), "Press")
        e2e.wait_until(lambda: e2e.enabled(export), 15, "the read-all")

    with s.step("Sound: set the PC channel's volume slider to 42"):
        e2e.do_action(e2e.find(app, "page tab", "Sound"), "Press")
        slider = e2e.find(app, "slider", "Volume")
        slider.queryValue().currentValue = 42
        e2e.wait_until(lambda: int(e2e.value(e2e.find(app, "spin button", "Volume"))) == 42, 3,
                       "the number beside the slider to follow")
        memory = sim.wait_memory(memory, {0x401: 42}, what="PC volume 42")

    with s.step("Export All Settings: the file and the pictures of the pages"):
        saved = os.path.join(s.tmp, "wayland.cfg")
        e2e.do_action(export, "Press")
        dialog = e2e.find(app, "dialog", "Save As", timeout=5)
        name = e2e.find(dialog, "text", "File name:", timeout=3)
        name.queryEditableText().setTextContents(saved)
        save = e2e.find(dialog, "push button", "Save", timeout=3)
        e2e.wait_until(lambda: e2e.enabled(save), 3, "Save to be enabled")
        e2e.do_action(save, "Press")
        e2e.wait_until(lambda: os.path.exists(saved) and len(glob.glob(os.path.join(s.tmp, "wayland (*).png"))) == 18,
                       20, "the file and 18 page pictures beside it")
        if memory.diff(sim.memory()):
            raise e2e.Failure(f"the export wrote to the console: {e2e.describe_diff(memory.diff(sim.memory()))}")

    with s.step("close: zep ends on SIGTERM (no window manager to ask the window to close)"):
        s.zep_process.send_signal(signal.SIGTERM)
        e2e.wait_until(lambda: s.zep_process.poll() is not None, 10, "zep to end")
        if s.zep_process.returncode != 0:
            raise e2e.Failure(f"zep ended with exit code {s.zep_process.returncode}")
