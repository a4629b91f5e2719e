"""Runs DOS commands in a headless DOSBox session and reads back what they left.

A session gets a fresh temporary directory mounted as C: and current; the
commands go into RUN.BAT there, called from [autoexec], and DOSBox ends when
it is done (-exit) or when the time limit strikes.  After each command the
exit code is written to RC<n>.TXT through a chain of IF ERRORLEVEL tests,
since the DOS shell has no %ERRORLEVEL%.  The DOSBox log (its own messages)
is kept in Session.log for failure reports.

    with Session() as s:
        s.put("START.TXT", b"...")
        s.put_file("POPHELP.COM", com_path)
        s.run(["POPHELP > OUT.TXT"])
        s.read("OUT.TXT"), s.exit_code(0)
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pace  # noqa: E402

DOS_DIR = os.environ.get("POPHELP_DOS", os.path.join(
    os.environ.get("POPHELP_BUILD", "build"), "dos"))

CONF = """[sdl]
output=surface
fullscreen=false
autolock=false
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cycles=max
[render]
frameskip=0
aspect=false
scaler=none
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[dos]
xms=true
ems=false
umb=false
keyboardlayout=auto
[autoexec]
"""


def dos_program(name):
    """Path of one of our built DOS programs (POPHELP.COM, HELLO.COM...)."""
    return os.path.join(DOS_DIR, name)


def conf_text(root, batch="RUN.BAT", exit_after=True, extra="", machine="svga_s3", umb=False):
    """The configuration; machine is DOSBox's (svga_s3, cga, hercules...);
    umb: upper memory blocks (with XMS, on in any case), so that LH loads
    a program high."""
    lines = ['mount c "%s"' % root, "c:", "call " + batch]
    if exit_after:
        lines.append("exit")
    conf = CONF.replace("machine=svga_s3", "machine=" + machine)
    if umb:
        conf = conf.replace("umb=false", "umb=true")
    return conf + extra + "\n".join(lines) + "\n"


def errorlevel_chain(index):
    """Batch lines that leave the exit code of the previous command in RC<index>.TXT.

    The shell opens a redirection before it tests the condition, so each test
    appends: the file ends up listing 0 up to the exit code, one a line."""
    return ["IF ERRORLEVEL %d ECHO %d>>RC%d.TXT" % (n, n, index) for n in range(256)]


class Session:
    """One DOSBox session on a fresh C: drive; use as a context manager."""

    def __init__(self, keep=False, umb=False):
        self.root = tempfile.mkdtemp(prefix="pophelp-dosbox-")
        self.keep = keep or bool(os.environ.get("POPHELP_KEEP"))
        self.umb = umb                  # upper memory blocks, for LH
        self.log = ""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    # ------------------------------------------------------------ the drive
    def path(self, name):
        return os.path.join(self.root, *name.replace("\\", "/").split("/"))

    def put(self, name, data):
        """Writes bytes (or text, as Latin-1) to C:\\name; directories as needed."""
        p = self.path(name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data.encode("latin-1") if isinstance(data, str) else data)

    def put_file(self, name, host_path):
        p = self.path(name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        shutil.copyfile(host_path, p)

    def find(self, name):
        """Host path of C:\\name, whatever case DOSBox gave the file; None if absent."""
        d = self.root
        for part in name.replace("\\", "/").split("/"):
            try:
                match = [e for e in os.listdir(d) if e.upper() == part.upper()]
            except OSError:
                return None
            if not match:
                return None
            d = os.path.join(d, match[0])
        return d

    def read(self, name):
        """Bytes of C:\\name, or None when the file does not exist."""
        p = self.find(name)
        if p is None or not os.path.isfile(p):
            return None
        with open(p, "rb") as f:
            return f.read()

    def exit_code(self, index):
        """Exit code of the index-th command of the last run(), None if it never ended."""
        data = self.read("RC%d.TXT" % index)
        lines = data.split() if data else []
        return int(lines[-1]) if lines and lines[-1].isdigit() else None

    # ------------------------------------------------------------ running
    def batch(self, commands):
        lines = ["@ECHO OFF"]
        for i, c in enumerate(commands):
            lines.append(c)
            lines += errorlevel_chain(i)
        return "\r\n".join(lines) + "\r\n"

    def run(self, commands, timeout=60):
        """Runs the commands in one DOSBox session; returns False when it hit
        the time limit (Session.log then says so)."""
        for i in range(len(commands)):
            p = self.find("RC%d.TXT" % i)
            if p:
                os.remove(p)
        self.put("RUN.BAT", self.batch(commands))
        conf = os.path.join(self.root, "DOSBOX.CNF")
        with open(conf, "w") as f:
            f.write(conf_text(self.root, umb=self.umb))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   HOME=self.root)
        env.pop("DISPLAY", None)
        return run_bounded(["dosbox", "-conf", conf, "-noconsole", "-exit"], env, timeout, self)


BACKSTOP = 20      # wall-clock limit of a run, in times its limit (as screen.py's)


def run_bounded(argv, env, timeout, sink):
    """Runs argv in its own process group, killed whole after timeout seconds
    of the time it had (pace.py: a machine that starves it stretches them,
    up to BACKSTOP times in wall-clock time)."""
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        pace.watch(proc.pid)
        end, wall = pace.Deadline(timeout), time.time() + timeout * BACKSTOP
        try:
            while proc.poll() is None and not end.passed() and time.time() < wall:
                time.sleep(0.05)
            ended = proc.poll() is not None
            if not ended:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        finally:
            pace.unwatch(proc.pid)
        out.seek(0)
        sink.log = out.read().decode("latin-1")
    if not ended:
        sink.log += "\n[DOSBox killed: the session's time limit of %s was hit]" % end.describe()
    return ended
