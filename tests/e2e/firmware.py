#!/usr/bin/python3
"""Scenario: a firmware update from the Update tab of the installed zep. The settings are saved
before the first block goes out; the console takes every block and then refuses the image, losing
its settings as a unit does whose install failed halfway; the utility says so and offers the saved
settings back, and Yes puts them on the console again."""

import glob
import os
import sys
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

BEEP = "Beep when a pad button is pressed"
BLOCKS = 32  # of 256 bytes: the console asks for each in turn


def write_package(path):
    """A firmware package as a supplier ships it: a ZIP holding the image of the main unit."""
    image = bytes(((i * 7) ^ (i >> 8)) & 0xFF for i in range(BLOCKS * 256))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        package.writestr("VELMOR.ZEP_v2.3.9.4.bin", image)


def frames(sim, code):
    """How many requests with this code the console received."""
    return sum(1 for line in sim.log_lines() if line.startswith(f"rx   FA 11 {code:02X}"))


with e2e.Session("firmware") as s:
    sim = s.simulator(["--name", "E2E-ROOM-104", "--reject-firmware", "--reject-erases"])
    factory = sim.memory()
    package = os.path.join(s.tmp, "VELMOR.ZEP_v2.3.9.4.zip")
    write_package(package)
    backups = os.path.join(s.tmp, "data", "VELMOR", "backups")
    app = s.start_zep(f"/ip={sim.address}")
    export = e2e.find(app, "push button", "Export All Settings")
    e2e.wait_until(lambda: e2e.enabled(export), 15, "the read-all")

    with s.step("Start-up: tick the pad beep, so the console holds more than its factory values"):
        s.click(e2e.find(app, "page tab", "Start-up"))
        s.click(e2e.find(app, "check box", BEEP))
        before = sim.wait_memory(factory, {0x001: factory[0x001] ^ 0x01}, what="pad beep toggled")

    with s.step("Update: Browse... picks the package, Upgrade is offered, nothing is sent yet"):
        s.click(e2e.find(app, "page tab", "Update"))
        s.click(e2e.find(app, "push button", "Browse..."))
        s.choose_file(app, package)
        path = e2e.find(app, "text", "Firmware package", timeout=3)
        e2e.wait_until(lambda: e2e.text(path) == package, 3, "the package's path on the page")
        upgrade = e2e.find(app, "push button", "Upgrade")
        e2e.wait_until(lambda: e2e.enabled(upgrade), 5, "Upgrade enabled by the package")
        if frames(sim, 0x0E) or glob.glob(os.path.join(backups, "*.cfg")):
            raise e2e.Failure("choosing a package sent a block or made a backup")

    with s.step("Upgrade: a backup first, every block, the console refuses the image and says so"):
        s.click(upgrade)
        s.answer(app, "Firmware Update", "OK", timeout=30)
        saved = glob.glob(os.path.join(backups, "E2E-ROOM-104 *.cfg"))
        if len(saved) != 1:
            raise e2e.Failure(f"expected one backup named after the unit in {backups}, found {saved}")
        e2e.find(app, "label", f"Before the upload the settings were saved to {saved[0]}", timeout=3)
        if frames(sim, 0x0E) < BLOCKS or frames(sim, 0x0F) != 1:
            raise e2e.Failure(f"the console received {frames(sim, 0x0E)} blocks and {frames(sim, 0x0F)} "
                              f"ends, expected {BLOCKS} and one")
        e2e.wait_until(lambda: not factory.diff(sim.memory()), 5, "the console to have lost its settings")

    with s.step("The saved settings are offered back: Yes imports them, the console holds them again"):
        s.answer(app, "Import Settings", "Yes", timeout=10)
        e2e.wait_until(lambda: not before.diff(sim.memory()), 20, "the console's settings from the backup")
        e2e.wait_until(lambda: e2e.enabled(upgrade), 10, "Upgrade offered again")
        if frames(sim, 0x0B) == 0:
            raise e2e.Failure("the settings came back without a write to the console")
