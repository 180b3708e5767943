#!/usr/bin/python3
"""Scenario: the installed kavro-wol on the classroom PC. The simulated console asks it to shut the
PC down; a real pointer click (xdotool) on the countdown popup cancels, 20 times over, and nothing is
switched off. The console withdraws a request while the popup shows: the popup closes by itself.
Then a countdown that runs out asks for the power-off exactly once.

The power-off is the agent's replaceable one (ZEP_AGENT_POWER_OFF=log prints "KAVRO-WOL: power-off
requested"); the session also points the system bus at nothing, so even a real request would go
nowhere. The console side is checked through the simulator's 'agent status' (polls, countdown
frames and the seconds they carried)."""

import glob
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

CLICKS = int(os.environ.get("ZEP_E2E_AGENT_CLICKS", "20"))
CONSOLE = "00:1E:5A:00:00:01"  # the simulator's --agent-console default
POWER_OFF = "KAVRO-WOL: power-off requested"


def this_pc_adapter():
    """A hardware address of this machine's adapters: the agent works only for its own PC."""
    for path in sorted(glob.glob("/sys/class/net/*/address")):
        address = open(path).read().strip().upper()
        if os.path.basename(os.path.dirname(path)) != "lo" and address and address != "00:00:00:00:00:00":
            return address
    e2e.skip("this machine has no network adapter with a hardware address")


def write_settings(session, simulator, pc, off_time):
    folder = os.path.join(session.env["ZEP_DATA_ROOT"], "VELMOR")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "KAVRO-WOL.ini"), "w") as file:
        file.write(f"[DEFAULT]\nSYS_HAID={CONSOLE}\nWOL_HAID={pc}\nWOL_PORT=9\nOFF_TIME={off_time}\n"
                   f"RUN_PROG=\nRUN_HWND=\nTARGET_ADDR=127.0.0.1\nTARGET_PORT={simulator.agent_port}\n")


class Agent:
    def __init__(self, session, name):
        self.session = session
        self.log = os.path.join(session.out, f"{name}.log")
        self.process = session.spawn(name, [session.program("kavro-wol"), "--debug"],
                                     env_extra=session.qt_environment())
        self.app = session.application("kavro-wol", self.process, window=False)  # a tray program

    def power_offs(self):
        with open(self.log) as file:
            return file.read().count(POWER_OFF)

    def popup(self):
        """The countdown popup (a top-level widget titled KAVRO-WOL) while it shows, else None."""
        for i in range(self.app.childCount):
            window = self.app.getChildAtIndex(i)
            if window is not None and window.name == "KAVRO-WOL" and e2e.showing(window):
                return window
        return None

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def polls(simulator):
    return simulator.agent_status()[1]


def wait_polls(simulator, count, what):
    """Until the agent has asked the console `count` more times (one every 2 s)."""
    start = polls(simulator)
    e2e.wait_until(lambda: polls(simulator) >= start + count, 3.0 * count + 2, what, every=0.1)


with e2e.Session("agent") as s:
    pc = this_pc_adapter()
    sim = s.simulator(["--agent-pc", pc], agent=True)
    write_settings(s, sim, pc, off_time=30)

    with s.step("start the installed kavro-wol: it finds the console and polls it"):
        agent = Agent(s, "kavro-wol")
        wait_polls(sim, 1, "the agent's first poll")

    for round in range(1, CLICKS + 1):
        with s.step(f"round {round}: the console asks for the shut-down, a click on the popup cancels"):
            frames_before = sim.agent_status()[2]
            sim.command("agent shutdown")
            popup = e2e.wait_until(agent.popup, 5, "the countdown popup")
            status = e2e.wait_until(lambda: (lambda st: st if st[2] == frames_before + 1 else None)(
                sim.agent_status()), 5, "the countdown frame to the console")
            if status[3] != 30:
                raise e2e.Failure(f"the agent told the console a countdown of {status[3]} s, not 30")
            s.click(popup)
            e2e.wait_until(lambda: agent.popup() is None, 5, "the popup to close after the click")
            # The console withdraws its request; the agent must see that before it can be asked again.
            sim.command("agent cancel")
            wait_polls(sim, 1, "the agent's poll that sees the request withdrawn")
            if agent.power_offs() != 0:
                raise e2e.Failure("the agent asked for the power-off although its popup was clicked")

    with s.step("the console withdraws its request while the popup shows: the popup closes by itself"):
        sim.command("agent shutdown")
        e2e.wait_until(agent.popup, 5, "the countdown popup")
        sim.command("agent cancel")
        e2e.wait_until(lambda: agent.popup() is None, 6, "the popup to close once a poll sees the request withdrawn")
        if agent.power_offs() != 0:
            raise e2e.Failure("the agent asked for the power-off although the console withdrew its request")

    with s.step("no power-off after the clicks, even once the 30 s countdown would have ended"):
        # Each round's countdown was stopped by its click; the first one started more than 30 s ago
        # when CLICKS is 20, so a countdown still running would have asked by now.
        e2e.settle(0.5)
        if agent.power_offs() != 0:
            raise e2e.Failure("the agent asked for the power-off")
        agent.stop()

    write_settings(s, sim, pc, off_time=1)
    with s.step("a countdown that runs out asks for the power-off once"):
        agent = Agent(s, "kavro-wol-runout")
        wait_polls(sim, 1, "the restarted agent's first poll")
        sim.command("agent shutdown")
        e2e.wait_until(agent.popup, 5, "the countdown popup")
        e2e.wait_until(lambda: agent.power_offs() >= 1, 5, "the power-off request")
        # It asks once and never again, though the console keeps asking.
        wait_polls(sim, 1, "another poll with the request standing")
        if agent.power_offs() != 1:
            raise e2e.Failure(f"the agent asked for the power-off {agent.power_offs()} times, not once")
        if sim.agent_status()[3] != 1:
            raise e2e.Failure(f"the agent told the console a countdown of {sim.agent_status()[3]} s, not 1")
