#!/usr/bin/python3
"""Scenario: the console on a serial line (the simulator on a pseudo-terminal mapped to COM7, heard
only at 38400 baud). Type COM7 into the connection field and press Connect/Disconnect: the utility
finds the line's rate, reads every setting without writing one, and says goodbye on Disconnect."""

import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

UNIT = "E2E-SERIAL-7"

with e2e.Session("serial") as s:
    sim = s.simulator(["--pty", "--baud", "38400", "--name", UNIT])
    before = sim.memory()
    # The machine's own serial ports stay out of the list and out of the search.
    ports = {"ZEP_SERIAL_PORT_MAP": f"COM7={sim.pty}", "ZEP_SERIAL_PORTS_MAPPED_ONLY": "1"}

    with s.step("start the installed zep with the console's line as COM7"):
        app = s.start_zep(env_extra=ports)
        connect = e2e.find(app, "push button", "Connect/Disconnect")
        export = e2e.find(app, "push button", "Export All Settings")

    with s.step("type COM7 and press Connect/Disconnect: the rate is found and every setting read"):
        s.type_address_and_connect(app, "COM7")
        e2e.wait_until(lambda: e2e.enabled(export), 30, "Export All Settings to be enabled after the read-all")
        s.click(e2e.find(app, "page tab", "Update"))
        e2e.find(app, None, re.compile(re.escape(UNIT)), timeout=5)
        hellos = [line for line in sim.log_lines() if line.startswith("rx   FA 11 50 01")]
        if len(hellos) != 1:
            raise e2e.Failure(f"the console heard {len(hellos)} hellos; only the one at 38400 baud reaches it")
        e2e.settle(0.3)
        written = before.diff(sim.memory())
        if written:
            raise e2e.Failure(f"connecting wrote to the console: {e2e.describe_diff(written)}")

    with s.step("press Connect/Disconnect again: the console hears the goodbye"):
        s.click(connect)
        e2e.wait_until(lambda: any(line.startswith("rx   FA 11 50 00") for line in sim.log_lines()), 5,
                       "the goodbye on the line")
        e2e.wait_until(lambda: not e2e.enabled(export), 5, "Export All Settings to be disabled")
        written = before.diff(sim.memory())
        if written:
            raise e2e.Failure(f"the session wrote to the console: {e2e.describe_diff(written)}")
