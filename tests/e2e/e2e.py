"""What the end-to-end scenarios share: a private display (Xvfb, or weston headless for Wayland), a
private D-Bus session with the AT-SPI bus, the installed programs of the unpacked packages, the
simulated console and its settings memory, finding controls by role and accessible name, real key
and pointer events (xdotool), waiting with a deadline, and a screenshot of the screen when a step
fails.

A scenario:

    import e2e
    with e2e.Session("connect") as s:
        sim = s.simulator()
        zep = s.start_zep()
        with s.step("connect"):
            ...

Run by CTest (tests/e2e/CMakeLists.txt) with ZEP_E2E_ROOT (the unpacked packages) and ZEP_E2E_OUTPUT
(this test's folder for screenshots and logs). Exit code 77 (CTest's skip) when the tools are missing.
Runs with the system Python (/usr/bin/python3): pyatspi is a Debian package. To watch one:
ZEP_E2E_DISPLAY=:0 uses that X display instead of Xvfb, ZEP_E2E_PAUSE=1 waits a second after each
step (docs/developing.md, "End-to-end scenarios").

Nothing here may switch this machine off: every program gets ZEP_AGENT_POWER_OFF=log and a system
bus address that leads nowhere.
"""

import contextlib
import ctypes
import importlib.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
AT_SPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
DEFAULT_TIMEOUT = 10.0

pyatspi = None  # imported once the session's buses exist (it connects at import)


def skip(why):
    print(f"SKIP: {why}", flush=True)
    sys.exit(SKIP)


def require(*programs, wayland=False):
    """Ends the scenario with the skip code when a tool it needs is missing."""
    if importlib.util.find_spec("pyatspi") is None:
        skip("python3-pyatspi is not installed (./run setup installs it)")
    needed = ["dbus-daemon", "dbus-send"] + (["weston"] if wayland else ["Xvfb", "xdotool", "import"]) + list(programs)
    for program in needed:
        if shutil.which(program) is None:
            skip(f"{program} is not installed (./run setup installs it)")
    if not os.access(AT_SPI_LAUNCHER, os.X_OK):
        skip(f"{AT_SPI_LAUNCHER} is missing (at-spi2-core; ./run setup installs it)")
    if wayland and not any(os.path.exists(f"{d}/qt6/plugins/platforms/libqwayland-generic.so")
                           for d in ("/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib")):
        skip("Qt's Wayland platform is not installed (qt6-wayland; ./run setup installs it)")


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", flush=True)


class Failure(AssertionError):
    pass


def wait_until(condition, timeout=DEFAULT_TIMEOUT, what="the condition", every=0.05):
    """Polls condition() until it returns something true (which is returned) or the time is up.
    Exceptions from AT-SPI (an object that went away) count as not yet."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # a dialog closing under a call, a bus that is not up yet
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise Failure(f"timed out after {timeout:g} s waiting for {what}{detail}")
        time.sleep(every)


def _read_line(stream, deadline):
    """One line of a pipe, or None when the deadline passes first."""
    line = b""
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        ready, _, _ = select.select([stream], [], [], left)
        if not ready:
            return None
        byte = os.read(stream.fileno(), 1)
        if not byte:
            return line.decode(errors="replace") if line else None
        if byte == b"\n":
            return line.decode(errors="replace")
        line += byte


# ---------------------------------------------------------------------------------------------------
# The simulated console


class Memory:
    """The simulator's settings memory as its state file has it (zep-console-sim --state)."""

    SIZE = 0x5000

    def __init__(self, data):
        self.data = data

    @staticmethod
    def load(path):
        data = bytearray(Memory.SIZE)
        with open(path) as file:
            for line in file:
                if not line.strip() or line.startswith("#"):
                    continue
                address, _, rest = line.partition(":")
                at = int(address, 16)
                for i, byte in enumerate(rest.split()):
                    data[at + i] = int(byte, 16)
        return Memory(bytes(data))

    def __getitem__(self, address):
        return self.data[address]

    def diff(self, other):
        """{address: (mine, other's)} for every byte that differs."""
        return {a: (self.data[a], other.data[a]) for a in range(self.SIZE) if self.data[a] != other.data[a]}


def describe_diff(diff):
    return ", ".join(f"0x{a:04X}: {old:02X}->{new:02X}" for a, (old, new) in sorted(diff.items())) or "nothing"


class Simulator:
    """The installed zep-console-sim on loopback, its state file, log and standard input."""

    def __init__(self, session, arguments=(), agent=False):
        self.session = session
        session.simulators += 1
        stem = "console" if session.simulators == 1 else f"console-{session.simulators}"
        self.state = os.path.join(session.tmp, f"{stem}.state")
        self.log_file = os.path.join(session.out, f"{stem}.log")
        command = [session.program("zep-console-sim"), "--state", self.state, "--log", self.log_file]
        if agent:
            command += ["--agent-port", "0"]
        command += list(arguments)
        self.process = session.spawn("zep-console-sim", command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        first = _read_line(self.process.stdout, deadline) or ""
        match = re.match(r"zep-console-sim listening on (?:udp (127\.0\.0\.1:(\d+))|pty (/\S+))", first)
        if not match:
            raise Failure(f"zep-console-sim did not start: {first!r}")
        # On UDP: the address to connect to. On a pseudo-terminal (--pty): the device path.
        self.address = match.group(1)
        self.port = int(match.group(2)) if match.group(2) else None
        self.pty = match.group(3)
        self.agent_port = None
        if agent:
            second = _read_line(self.process.stdout, deadline) or ""
            match = re.match(r"zep-console-sim agent side on udp 127\.0\.0\.1:(\d+)", second)
            if not match:
                raise Failure(f"zep-console-sim did not open its agent side: {second!r}")
            self.agent_port = int(match.group(1))
        log(f"simulator on {self.address or self.pty}" + (f", agent side on port {self.agent_port}" if agent else ""))

    def command(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def read_line(self, timeout=DEFAULT_TIMEOUT):
        line = _read_line(self.process.stdout, time.monotonic() + timeout)
        if line is None:
            raise Failure("zep-console-sim printed nothing in time")
        return line

    def memory(self):
        # The state file is replaced by a rename, so a reader never sees part of one.
        return Memory.load(self.state)

    def log_lines(self):
        with open(self.log_file) as file:
            return file.read().splitlines()

    def received(self):
        """How many frames the console has received so far."""
        return sum(1 for line in self.log_lines() if line.startswith("rx"))

    def wait_memory(self, before, expected, timeout=DEFAULT_TIMEOUT, what="the change"):
        """Waits until the memory differs from `before` in exactly the bytes of `expected`
        ({address: new value}), then a little longer to see that nothing else follows."""
        want = {a: (before[a], v) for a, v in expected.items()}
        seen = {}

        def matches():
            nonlocal seen
            seen = before.diff(self.memory())
            return seen == want

        try:
            wait_until(matches, timeout, what)
        except Failure:
            raise Failure(f"{what}: the console's memory changed in {describe_diff(seen)}, "
                          f"expected {describe_diff(want)}") from None
        settle(0.3)
        after = self.memory()
        late = before.diff(after)
        if late != want:
            raise Failure(f"{what}: after the change the console's memory changed in {describe_diff(late)}, "
                          f"expected {describe_diff(want)}")
        log(f"console: {what}: {describe_diff(want)}")
        return after

    def agent_status(self):
        """(searches, polls, countdown frames, last countdown seconds) of the agent side."""
        self.command("agent status")
        words = self.read_line().split()
        return tuple(int(words[i]) for i in (2, 4, 6, 8))

    def quit(self):
        if self.process.poll() is None:
            with contextlib.suppress(OSError):
                self.command("quit")
            with contextlib.suppress(subprocess.TimeoutExpired):
                self.process.wait(5)


def settle(seconds):
    """A short pause to see that nothing more happens (never to wait for something: wait_until)."""
    time.sleep(seconds)


# ---------------------------------------------------------------------------------------------------
# The session: display, buses, processes, steps


class Session:
    def __init__(self, name, wayland=False, size=(1280, 1024)):
        require(wayland=wayland)
        self.name = name
        self.wayland = wayland
        self.size = size
        self.root = os.environ.get("ZEP_E2E_ROOT", "")
        if not self.root or not os.path.exists(os.path.join(self.root, "usr/bin/zep")):
            raise SystemExit(f"ZEP_E2E_ROOT={self.root!r} holds no unpacked zep-utility (the fixture "
                             "e2e.UnpackPackages unpacks the packages of package_tests.BuildPackages)")
        self.out = os.environ.get("ZEP_E2E_OUTPUT") or os.path.join(tempfile.gettempdir(), f"zep-e2e-{name}")
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.tmp = tempfile.mkdtemp(prefix=f"zep-e2e-{name}-")
        self.processes = []  # (name, Popen), ended in reverse order
        self.steps = 0
        self.simulators = 0
        self.display = None
        self.env = {}

    # -- start and end

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, kind, error, trace):
        self._stop()
        if error is None:
            log(f"{self.name}: passed")
        return False

    def _base_environment(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DBUS_", "AT_SPI", "WAYLAND", "QT_", "XDG_", "ZEP_")) and k != "DISPLAY"}
        home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "runtime")
        for folder in (home, runtime, os.path.join(self.tmp, "data"), os.path.join(self.tmp, "config")):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        env.update({
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "ZEP_DATA_ROOT": os.path.join(self.tmp, "data"),
            "TMPDIR": self.tmp,
            "LANG": "C.UTF-8",
            "LANGUAGE": "",
            # Nothing started here may ever switch this machine off: the agent prints instead, and
            # the system bus it would ask does not exist for it.
            "ZEP_AGENT_POWER_OFF": "log",
            "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + os.path.join(self.tmp, "no-system-bus"),
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
        })
        env.pop("LC_ALL", None)
        return env

    def _start(self):
        self.env = self._base_environment()
        if self.wayland:
            self._start_weston()
        else:
            self._start_xvfb()
        self._start_buses()
        global pyatspi
        os.environ.update({k: self.env[k] for k in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        if "DISPLAY" in self.env:
            os.environ["DISPLAY"] = self.env["DISPLAY"]
        import pyatspi as module
        pyatspi = module
        log(f"session {self.name}: {self.display_name()}, output in {self.out}")

    def display_name(self):
        return f"weston {self.env['WAYLAND_DISPLAY']}" if self.wayland else f"Xvfb {self.display}"

    def _start_xvfb(self):
        shown = os.environ.get("ZEP_E2E_DISPLAY")
        if shown:  # to watch: an X display of your own instead of Xvfb (the buses stay private)
            self.display = shown
            self.env["DISPLAY"] = shown
            return
        read, write = os.pipe()
        width, height = self.size
        process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=self._log_file("xvfb"),
            env=self.env)
        os.close(write)
        self.processes.append(("Xvfb", process))
        with os.fdopen(read, "rb") as stream:
            number = _read_line(stream, time.monotonic() + DEFAULT_TIMEOUT)
        if not number:
            raise Failure("Xvfb did not say its display number")
        self.display = ":" + number.strip()
        self.env["DISPLAY"] = self.display

    def _start_weston(self):
        socket = f"zep-e2e-{os.getpid()}"
        self.env["WAYLAND_DISPLAY"] = socket
        width, height = self.size
        process = self.spawn("weston", ["weston", "--backend=headless-backend.so", f"--socket={socket}",
                                        f"--width={width}", f"--height={height}", "--idle-time=0",
                                        "--no-config"], env_extra={"DISPLAY": ""})
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], socket)
        wait_until(lambda: os.path.exists(path) or process.poll() is not None, what="weston's socket")
        if process.poll() is not None:
            raise Failure(f"weston ended at once (exit {process.returncode}); see {self.out}/weston.log")

    def _start_buses(self):
        process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1", "--nosyslog"],
            stdout=subprocess.PIPE, stderr=self._log_file("dbus"), env=self.env)
        self.processes.append(("dbus-daemon", process))
        address = _read_line(process.stdout, time.monotonic() + DEFAULT_TIMEOUT)
        if not address:
            raise Failure("dbus-daemon did not say its address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address.strip()
        self.spawn("at-spi-bus-launcher", [AT_SPI_LAUNCHER, "--launch-immediately"])

        def bus_owned():
            answer = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                env=self.env, capture_output=True, text=True)
            return "boolean true" in answer.stdout

        wait_until(bus_owned, what="the AT-SPI bus (org.a11y.Bus)")

    def _log_file(self, name):
        return open(os.path.join(self.out, f"{name}.log"), "ab")

    def _stop(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                with contextlib.suppress(ProcessLookupError):
                    process.send_signal(signal.SIGTERM)
                try:
                    process.wait(3)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes.clear()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # -- processes

    def program(self, name):
        return os.path.join(self.root, "usr/bin", name)

    def texts(self, language):
        """The installed utility's texts in that language, {key: text}: what a person reads, so a
        scenario finds a control in any language by its key. A message box's title is its text's
        last line (title_of)."""
        path = os.path.join(self.root, "usr/share/zep/language/utility", f"{language}.ini")
        found = {}
        with open(path, encoding="utf-8-sig") as file:
            for line in file:
                key, equals, value = line.rstrip("\r\n").partition("=")
                if equals and not key.startswith((";", "[")):
                    found[key.strip()] = value.replace("\\n", "\n")
        return found

    def spawn(self, name, command, env_extra=None, **popen):
        env = dict(self.env)
        env.update(env_extra or {})
        popen.setdefault("stdout", self._log_file(name))
        popen.setdefault("stderr", self._log_file(name))
        process = subprocess.Popen(command, env=env, **popen)
        self.processes.append((name, process))
        return process

    def simulator(self, arguments=(), agent=False):
        simulator = Simulator(self, arguments, agent)
        # Ended through 'quit' before the signals of _stop reach it, so it saves its state.
        self.processes.append(("zep-console-sim (quit)", _Quitter(simulator)))
        return simulator

    def qt_environment(self):
        if self.wayland:
            return {"QT_QPA_PLATFORM": "wayland", "DISPLAY": "", "QT_IM_MODULE": "none"}
        return {"QT_QPA_PLATFORM": "xcb"}

    def start_zep(self, *arguments, env_extra=None):
        """The installed utility; returns its AT-SPI application once its window shows."""
        env = self.qt_environment()
        env.update(env_extra or {})
        process = self.spawn("zep", [self.program("zep"), *arguments], env_extra=env)
        self.zep_process = process
        return self.application("zep", process)

    def application(self, name, process, timeout=20, window=True):
        """The program's AT-SPI application, once it is on the bus (with a window, unless told)."""
        def found():
            if process.poll() is not None:
                raise SystemExit(f"{name} ended at once (exit {process.returncode}); see {self.out}/{name}.log")
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == process.pid and (app.childCount > 0 or not window):
                    return app
            return None

        app = wait_until(found, timeout, f"{name} on the accessibility bus")
        log(f"{name} is on the accessibility bus as {app.name!r}")
        return app

    # -- steps

    @contextlib.contextmanager
    def step(self, what):
        """One step of the scenario: when it fails, a screenshot and the visible controls are saved
        into the output folder, and the failure names them."""
        self.steps += 1
        number = self.steps
        log(f"step {number}: {what}")
        started = time.monotonic()
        try:
            yield
        except Exception as error:
            stem = os.path.join(self.out, f"step-{number:02d}-failed")
            picture = self.screenshot(stem + ".png")
            tree = self.save_tree(stem + "-tree.txt")
            raise Failure(f"step {number} ({what}) failed: {error}\n  screenshot: {picture}\n"
                          f"  visible controls: {tree}") from error
        log(f"step {number} done in {time.monotonic() - started:.1f} s")
        pause = float(os.environ.get("ZEP_E2E_PAUSE", "0") or 0)
        if pause > 0:  # to watch the scenario step by step
            time.sleep(pause)

    def screenshot(self, path):
        """The whole X screen as PNG (ImageMagick's import). Returns the path, or why there is none."""
        if self.wayland:
            # weston-screenshooter does not finish against the headless backend: the tree must do.
            return "none on Wayland (the headless compositor takes none)"
        result = subprocess.run(["import", "-display", self.display, "-window", "root", path],
                                env=self.env, capture_output=True, text=True, timeout=20)
        if result.returncode != 0:
            return f"none ({result.stderr.strip()})"
        return path

    def save_tree(self, path):
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            with open(path, "w") as file:
                for i in range(desktop.childCount):
                    dump(desktop.getChildAtIndex(i), file)
            return path
        except Exception as error:
            return f"none ({error!r})"

    # -- real input (X only)

    def xdotool(self, *arguments):
        result = subprocess.run(["xdotool", *map(str, arguments)], env=self.env, capture_output=True, text=True,
                                timeout=20)
        if result.returncode != 0:
            raise Failure(f"xdotool {' '.join(map(str, arguments))}: {result.stderr.strip()}")
        return result.stdout

    def click(self, obj, x_fraction=0.5, y_fraction=0.5, button=1):
        """A real pointer click inside the control (its centre unless told)."""
        x, y, width, height = extents(obj)
        if width <= 0 or height <= 0:
            raise Failure(f"{describe(obj)} has no area on the screen")
        px, py = int(x + width * x_fraction), int(y + height * y_fraction)
        # One command: the X server takes the move before the click. (No --sync: it waits for ever
        # when the pointer is already there.)
        self.xdotool("mousemove", px, py, "click", button)

    def key(self, *keys):
        self.xdotool("key", "--delay", 20, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 10, text)

    def choose_file(self, app, path):
        """Qt's own file dialog (no desktop theme here): the focus is in its file-name field; a person
        types the path and presses Return."""
        dialog = find(app, "dialog", None, timeout=5)
        field = find(dialog, "text", None, where=focused, timeout=3)
        self.key("ctrl+a")
        self.type(path)
        wait_until(lambda: text(field) == path, 3, "the typed path in the file-name field")
        self.key("Return")
        wait_until(lambda: gone(dialog), 5, "the file dialog to close")

    def type_address_and_connect(self, app, address):
        """Into the connection field as a person does (select what is there, type over it), then
        Connect/Disconnect."""
        field = find_connection_field(app)
        self.click(field, 0.3)
        self.key("ctrl+a")
        self.type(address)
        wait_until(lambda: address in text(field) or address in field.name, 3, f"{address} in the connection field")
        self.click(find(app, "push button", "Connect/Disconnect"))

    def answer(self, app, title, button, timeout=5):
        """A message box (an 'alert' on the accessibility bus) titled so: press one of its buttons."""
        box = find(app, "alert", title, timeout=timeout)
        self.click(find(box, "push button", button, timeout=3))
        wait_until(lambda: gone(box), 5, f"the message box {title!r} to close")

    def close_window(self, process):
        """What the window manager does for the close button: WM_DELETE_WINDOW to the program's
        top-level window (no window manager runs here)."""
        windows = self.xdotool("search", "--onlyvisible", "--pid", process.pid, "").split()
        if not windows:
            raise Failure("the program has no visible window")
        for window in windows:
            send_delete_window(self.display, int(window))


class _Quitter:
    """Ends a simulator with 'quit' when the session stops (as a process entry)."""

    def __init__(self, simulator):
        self.simulator = simulator

    def poll(self):
        return self.simulator.process.poll()

    def send_signal(self, _):
        self.simulator.quit()

    def wait(self, timeout):
        return self.simulator.process.wait(timeout)

    def kill(self):
        self.simulator.process.kill()


def send_delete_window(display_name, window):
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise Failure(f"cannot open the X display {display_name}")
    try:
        event = Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


# ---------------------------------------------------------------------------------------------------
# The accessibility tree


def describe(obj):
    try:
        return f"{obj.getRoleName()} {obj.name!r}"
    except Exception:
        return "an object that went away"


def showing(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def gone(obj):
    """Whether a window or dialog has closed (hidden, or no longer on the bus)."""
    try:
        return not showing(obj)
    except Exception:
        return True


def checked(obj):
    return obj.getState().contains(pyatspi.STATE_CHECKED)


def enabled(obj):
    return obj.getState().contains(pyatspi.STATE_ENABLED)


def focused(obj):
    return obj.getState().contains(pyatspi.STATE_FOCUSED)


def extents(obj):
    box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def text(obj):
    """What a text control holds, or else its name."""
    try:
        interface = obj.queryText()
        return interface.getText(0, -1)
    except NotImplementedError:
        return obj.name


def value(obj):
    return obj.queryValue().currentValue


def _matches(wanted, actual):
    if wanted is None:
        return True
    if isinstance(wanted, re.Pattern):
        return bool(wanted.search(actual or ""))
    return (actual or "") == wanted


def walk(root, only_showing=True):
    """Every object under root, breadth first; hidden branches are left out unless asked."""
    queue = [root]
    while queue:
        obj = queue.pop(0)
        yield obj
        try:
            count = obj.childCount
        except Exception:
            continue
        for i in range(count):
            try:
                child = obj.getChildAtIndex(i)
                if child is None or (only_showing and not showing(child)):
                    continue
            except Exception:
                continue
            queue.append(child)


def find_all(root, role=None, name=None, only_showing=True, where=None):
    found = []
    for obj in walk(root, only_showing):
        try:
            if (role is None or obj.getRoleName() == role) and _matches(name, obj.name) and (
                    where is None or where(obj)):
                found.append(obj)
        except Exception:
            continue
    return found


def find(root, role=None, name=None, timeout=DEFAULT_TIMEOUT, only_showing=True, index=0, where=None):
    """The control of that role and accessible name (a string, or a compiled pattern searched in
    the name), waiting for it to show. `where` narrows the choice further (a test of the object)."""
    what = f"a {role or 'control'} named {name.pattern if isinstance(name, re.Pattern) else name!r}"

    def look():
        matches = find_all(root, role, name, only_showing, where)
        return matches[index] if len(matches) > index else None

    return wait_until(look, timeout, what, every=0.1)


def title_of(message):
    """A message text's title: its last line."""
    return message.rsplit("\n", 1)[-1]


def labels_of(obj):
    """The names of the labels the object is "labelled by": how a screen reader names a drop-down list
    on Linux, where Qt gives AT-SPI its shown item as its name (QAccessibleComboBox: "on Linux we use
    relations for this, name is text")."""
    names = []
    for relation in obj.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def find_list(root, label, timeout=DEFAULT_TIMEOUT):
    """A drop-down list by the label that names it (labels_of), as a screen reader user knows it."""
    return find(root, "combo box", None, timeout, where=lambda obj: any(_matches(label, n) for n in labels_of(obj)))


def find_combo(root, shown, timeout=DEFAULT_TIMEOUT):
    """A drop-down list by the item it shows (its name on AT-SPI, see labels_of): what a person
    reading the screen sees."""
    return find(root, "combo box", shown, timeout)


def find_connection_field(root, timeout=DEFAULT_TIMEOUT):
    """The connection list at the top: the one editable combo box (its line edit is a text child),
    "labelled by" its name ("Controller: serial port, SERIAL or network address")."""
    def editable(obj):
        return any(obj.getChildAtIndex(i).getRoleName() == "text" for i in range(obj.childCount))

    return find(root, "combo box", None, timeout, where=editable)


def grab_focus(obj):
    """Moves the keyboard focus to the control, as a screen reader user does."""
    obj.queryComponent().grabFocus()


def dump(root, file=sys.stdout, only_showing=True):
    """The visible tree as indented lines: role, name, states, text or value."""
    def line(obj, depth):
        try:
            role, name = obj.getRoleName(), obj.name
            states = obj.getState()
            marks = [n for n, s in (("checked", pyatspi.STATE_CHECKED), ("focused", pyatspi.STATE_FOCUSED),
                                    ("disabled", None)) if s is not None and states.contains(s)]
            if not states.contains(pyatspi.STATE_ENABLED):
                marks.append("disabled")
            extra = ""
            with contextlib.suppress(Exception):
                extra = f" value={obj.queryValue().currentValue:g}"
            if role in ("text", "spin box", "combo box", "label"):
                with contextlib.suppress(Exception):
                    extra += f" text={obj.queryText().getText(0, -1)!r}"
            if role == "combo box":
                extra += f" labelled by {labels_of(obj)!r}"
            file.write(f"{'  ' * depth}{role} {name!r} {' '.join(marks)}{extra}\n")
            for i in range(obj.childCount):
                child = obj.getChildAtIndex(i)
                if child is not None and (not only_showing or showing(child)):
                    line(child, depth + 1)
        except Exception as error:
            file.write(f"{'  ' * depth}(gone: {error!r})\n")

    line(root, 0)


def do_action(obj, name=None):
    """Through the accessibility interface (where no real input is possible: Wayland)."""
    action = obj.queryAction()
    index = 0
    if name is not None:
        names = [action.getName(i) for i in range(action.nActions)]
        if name not in names:
            raise Failure(f"{describe(obj)} has no action {name!r} (it has {names})")
        index = names.index(name)
    with contextlib.suppress(Exception):  # a dialog that opens or closes under the call
        action.doAction(index)


def main():
    """python3 tests/e2e/e2e.py [TAB...]: the installed zep connected to a simulated console, and
    the visible controls of each named tab printed (role, accessible name, state, text or value):
    what a scenario can find. Needs ZEP_E2E_ROOT like the scenarios."""
    with Session("tree") as session:
        simulator = session.simulator()
        app = session.start_zep(f"/ip={simulator.address}")
        export = find(app, "push button", "Export All Settings")
        wait_until(lambda: enabled(export), 15, "the read-all")
        for tab in sys.argv[1:] or [None]:
            if tab:
                session.click(find(app, "page tab", tab))
                settle(0.3)
            print(f"=== {tab or 'the window'}")
            dump(app)


if __name__ == "__main__":
    main()
