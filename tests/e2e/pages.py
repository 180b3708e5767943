#!/usr/bin/python3
"""Scenario: on every settings page, one setting of each kind of control the page has, changed as a
person would (tick, pick a radio button, choose from a list, type a number and leave it with Tab, type
a text, move a slider with the keys, Apply a row). What the console must receive is not written down
here but asked of a twin: a second simulated console, equal to the first, gets the same change from
the installed zep-cli (`zep-cli set NAME VALUE`, which writes what the page writes), and after each
step exactly the bytes that changed on the twin must have changed on the console the window works."""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

# (tab, what a person does, the control's role, its name (a list: the label it is labelled by; with
# an index when the page has several of that name), the input, the setting, its value for zep-cli[,
# which of the page's Apply buttons sends it where a page writes on Apply])
STEPS = [
    ("Start-up", "tick", "check box", "Capacitive pad: one AUX button toggles HDMI#3/HDMI#4", None,
     "startup.aux_hdmi_toggle", "1"),
    ("Start-up", "pick", "radio button", "Start mode #1", None, "startup.power_on_state", "Start mode #1"),
    ("Start-up", "number", "spin button", "Amplifier delay after SYSTEM ON", "5", "startup.amp_delay", "5"),
    ("HDMI", "pick", "radio button", "Off one minute after system off", None, "hdmi.front_lamp", "1"),
    ("Power", "pick", "radio button", "PC", None, "power.start1.source", "PC"),
    ("Power", "tick", "check box", "Projector", None, "power.start1.projector", "1"),
    ("Power", "choose", "combo box", "System shutdown", "DC OUT with system power, delayed", "power.dc.mode",
     "DC OUT with system power, delayed"),
    ("Power", "number", "spin button", "DC OUT on delay", "12", "power.dc.on_delay", "12"),
    ("Touch LCD", "number", "spin button", "Hold the dark screen for", "3", "touchlcd.pad.hold_seconds", "3"),
    ("Touch LCD", "pick", "radio button", "Show the mode selection screen first", None, "touchlcd.pad.start_mode",
     "Show the mode selection screen first"),
    ("Touch LCD", "tick", "check box", "Show a clock in the logo area", None, "touchlcd.clock.logo", "1"),
    ("Network", "number", "spin button", "Management port", "5000", "network.management_port", "5000", 0),
    ("Network", "tick", "check box", "Use the web monitoring client", None, "network.web.enabled", "1", 1),
    ("Network", "text", "text", "MAC address, byte 6", "2A", "network.mac", "00:1E:5A:00:00:2A", 0),
    ("Motor", "number", "spin button", "Screen down, Lowering time (sec)", "20", "motor.screen_down.time", "20"),
    ("Projector 1", "number", "spin button", "IR offset", "4", "projector1.ir.offset", "4"),
    ("Projector 1", "text", "text", "Projector name", "E2E BEAMER", "projector1.name", "E2E BEAMER"),
    ("Projector 1", "choose", "combo box", "Control method", "RS-232", "projector1.method", "RS-232"),
    ("Projector 2", "choose", "combo box", "Control port", "RS-485", "projector2.port", "RS-485"),
    ("Sound", "slide", "slider", "Volume", 3, "sound.pc.volume", "3"),
    ("Sound", "number", "spin button", "Gain", "6", "sound.pc.gain", "6"),
    ("Sound", "tick", "check box", "Mute", None, "sound.pc.mute", "1"),
    ("Sound", "pick", "radio button", "Start-up volume", None, "sound.pc.startup_volume_mode", "Start-up volume"),
    ("Ext. Protocol 1", "choose", "combo box", "No. 1, Trigger", "MODE 2", "protocol.entry1.trigger", "MODE 2"),
    ("Ext. Protocol 2", "choose", "combo box", "No. 17, Trigger", "PC ON", "protocol.entry17.trigger", "PC ON"),
    ("Ext. Module", "tick", "check box", "Use the extension module", None, "ext.module.used", "1"),
    ("Ext. Module", "choose", "combo box", "Module type", "RQ-WLM", "ext.module.type", "RQ-WLM"),
    ("Update", "choose", "combo box", "485, Baud rate", "9600", "serial.port1.baud", "9600", 0),
]


def control(app, role, name):
    name, index = name if isinstance(name, tuple) else (name, 0)
    if role == "combo box":
        return e2e.wait_until(lambda: (e2e.find_all(app, role, None, where=lambda o: name in e2e.labels_of(o))
                                       + [None] * (index + 1))[index], 5, f"the list labelled {name!r}")
    return e2e.find(app, role, name, index=index, timeout=5)


def operate(s, app, how, role, name, given):
    """Does to the control what a person does, and waits until it shows the result."""
    target = control(app, role, name)
    e2e.wait_until(lambda: e2e.enabled(target), 5, f"{name} enabled")
    if how in ("tick", "pick"):
        was = e2e.checked(target)
        s.click(target)
        e2e.wait_until(lambda: e2e.checked(target) != was if how == "tick" else e2e.checked(target), 3, "the click")
    elif how in ("number", "text"):
        s.click(target, 0.3)
        s.key("ctrl+a")
        s.type(given)
        s.key("Tab")  # written when the field is left
        e2e.wait_until(lambda: not e2e.focused(target), 3, "the focus to leave the field")
    elif how == "slide":
        start = int(e2e.value(target))
        e2e.grab_focus(target)
        e2e.wait_until(lambda: e2e.focused(target), 3, "the focus on the slider")
        s.key(*["Up"] * given)
        e2e.wait_until(lambda: int(e2e.value(target)) == start + given, 3, "the slider moved")
    elif how == "choose":
        s.click(target)
        s.click(e2e.find(target, "list item", given, timeout=3))
        e2e.wait_until(lambda: e2e.text(target) == given, 3, f"the list to show {given!r}")


with e2e.Session("pages") as s:
    sim = s.simulator(["--name", "E2E-ROOM-105"])
    twin = s.simulator(["--name", "E2E-ROOM-105"])
    memory = sim.memory()
    if memory.diff(twin.memory()):
        raise e2e.Failure(f"the twin differs from the console: {e2e.describe_diff(memory.diff(twin.memory()))}")
    app = s.start_zep(f"/ip={sim.address}")
    export = e2e.find(app, "push button", "Export All Settings")
    e2e.wait_until(lambda: e2e.enabled(export), 15, "the read-all")
    shown = None

    for tab, how, role, name, given, setting, value, *apply in STEPS:
        label = name[0] if isinstance(name, tuple) else name
        with s.step(f"{tab}: {how} {label!r}" + (f" {given!r}" if given is not None else "")
                    + f" = zep-cli set {setting} {value!r} on the twin"):
            before = twin.memory()
            cli = subprocess.run([s.program("zep-cli"), "--ip", twin.address, "set", setting, value],
                                 env=s.env, capture_output=True, text=True, timeout=30)
            if cli.returncode != 0:
                raise e2e.Failure(f"zep-cli set {setting} {value!r} on the twin: {cli.stderr.strip()}")
            expected = {a: new for a, (_, new) in before.diff(twin.memory()).items()}
            if not expected:
                raise e2e.Failure(f"zep-cli set {setting} {value!r} changed nothing on the twin")
            if tab != shown:
                s.click(e2e.find(app, "page tab", tab))
                shown = tab
            operate(s, app, how, role, name, given)
            if apply:
                s.click(e2e.find(app, "push button", "Apply", index=apply[0]))
            memory = sim.wait_memory(memory, expected, what=f"{setting} = {value}")
