"""FreeDOS or MS-DOS 4.00 under QEMU: a real DOS kernel and a real PC BIOS, headless.

A `Machine` is one session in a temporary directory of its own: a copy of the
DOS's boot floppy with our AUTOEXEC.BAT and files (mtools), optionally a
hard disk C:, an empty drive B: and LPT1 captured to a file.  QEMU runs under
TCG with no display; keys go in and the screen comes out through QMP (video
memory at B800:0000 and the BIOS data area, read while the guest is stopped
for a moment, so one read is one instant of the guest).  After quit() the
files the guest left are read back with mtools.  The QEMU process has a hard
time limit and is always ended; the directory is removed (POPHELP_KEEP=1
keeps it).

    with Machine(drive_b=True) as m:
        m.put_file("POPHELP.COM", dos_program("POPHELP.COM"))
        m.put("START.TXT", "Start page\\r\\n")
        m.start(["POPHELP > OUT.TXT", "ECHO --ready--"])
        m.wait_line("--ready--")
        m.keys("ctrl+BackSpace")
        m.wait_text("F1=HELP")
        m.quit()
        m.read("OUT.TXT")

$POPHELP_DOS_KIND picks the DOS: freedos (the default) or msdos.  Everything
in which the two differ, as far as the tests meet it, is in their profile
(`DOS`, a `Dos`) below.  The boot floppy comes from $POPHELP_FREEDOS_IMG or
$POPHELP_MSDOS_IMG, or ../shared/freedos/FDBOOT.IMG or ../shared/msdos/
MSDOS4.IMG beside the source tree; without it the tests are skipped (exit
code 77).
"""
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from textscreen import Screen, EXACT  # noqa: E402,F401
from skipped import skip  # noqa: E402

SOURCE = os.environ.get("POPHELP_SOURCE", os.path.join(HERE, "..", ".."))
DOS_DIR = os.environ.get("POPHELP_DOS", os.path.join(
    os.environ.get("POPHELP_BUILD", os.path.join(SOURCE, "build")), "dos"))
SKIP = 77                               # CTest's SKIP_RETURN_CODE for these tests
VIDEO, BDA = 0xB8000, 0x400
HD_SECTORS, HD_HEADS, HD_START = 63, 16, 63


# ---------------------------------------------------------------- the two DOSes
class Dos:
    """What one DOS and its shell do otherwise than the other, where the
    tests meet it.  A scenario asks the profile instead of naming a DOS."""

    def __init__(self, **fields):
        self.__dict__.update(fields)

    def exit_code_line(self, index):
        """A batch line (maybe several, joined by CR LF) that leaves the exit
        code of the command before it, in decimal, in \\RC<index>.TXT of the
        current drive."""
        if self.errorlevel_variable:
            return "ECHO %%ERRORLEVEL%% >\\RC%d.TXT" % index
        # Only IF ERRORLEVEL n (true for codes of n and above; n is taken
        # modulo 256): the digits one after the other, each the highest that
        # holds, no leading zeros, no n above 255; internal commands leave
        # the exit code alone.
        digits, low = "1 2 3 4 5 6 7 8 9", "1 2 3 4 5"
        return "\r\n".join([
            "SET RCH=",
            "FOR %%d IN (1 2) DO IF ERRORLEVEL %%d00 SET RCH=%%d",
            "SET RCT=",
            'IF NOT "%RCH%"=="" SET RCT=%RCH%0',
            "SET RCL=" + digits,
            'IF "%RCH%"=="2" SET RCL=' + low,
            "FOR %%d IN (%RCL%) DO IF ERRORLEVEL %RCH%%%d0 SET RCT=%RCH%%%d",
            "SET RCU=%RCT%0",
            "SET RCL=" + digits,
            'IF "%RCT%"=="25" SET RCL=' + low,
            "FOR %%d IN (%RCL%) DO IF ERRORLEVEL %RCT%%%d SET RCU=%RCT%%%d",
            "ECHO %%RCU%% >\\RC%d.TXT" % index,
            "SET RCH=", "SET RCT=", "SET RCU=", "SET RCL="])


FREEDOS = Dos(
    kind="freedos", name="FreeDOS",
    image_env="POPHELP_FREEDOS_IMG", image=("freedos", "FDBOOT.IMG"),
    image_what="a 1.44 MB FreeDOS boot floppy image (kernel, COMMAND.COM, CONFIG.SYS)",
    # FreeCOM prompts A:\> from the start.
    prelude=[],
    errorlevel_variable=True,
    # DOS's critical-error prompt as written, the cursor after its last
    # character (here a blank).
    crit_prompt="(A)bort, (I)gnore, (R)etry, (F)ail? ",
    # The command line after Ctrl+Backspace (7Fh) typed behind typed:
    # FreeCOM echoes 7Fh as a character.
    after_7f=lambda typed: typed + "\x7f",
    # Esc clears the command line in place.
    esc_clears_line=True,
    # The lines COPY of one file prints while it copies (before it is done)
    # and once it is done: FreeCOM names the files and counts nothing.
    copy_started=lambda src, dst: ["%s => %s" % (src, dst)],
    copy_done=[],
    # The PLATCHK lines (tests/dosbox/test_platform.py) that read otherwise
    # than in DOSBox because of the DOS: FreeDOS keeps the blank of chdir
    # "SUB " in its current directory.
    platform_lines={"cwd-blank": "[SUB ]"},
    # The interrupt flag a program that calls INT 13h with interrupts
    # enabled gets back from this DOS and BIOS: the kernel leaves INT 13h to
    # the BIOS, whose IRET gives back the caller's flags.
    disk_if=1,
    # TYPE to the screen leaves DOS (InDOS 0) between its writes often
    # enough that a hot key waiting for that is served within its time.
    type_leaves_dos_free=True,
    # DOS's file table without a config setting: the image's CONFIG.SYS
    # has FILES=20.
    files=20,
    # Any OEM name in a FAT16 partition's boot sector will do.
    hard_disk_oem=None,
    # The critical error of a write to LPT1 when INT 17h answers "out of
    # paper, I/O error" (LPTERR.COM): this kernel's printer device reports
    # error 0Ah, a write fault.
    printer_error="write error",
)

MSDOS = Dos(
    kind="msdos", name="MS-DOS 4.00",
    image_env="POPHELP_MSDOS_IMG", image=("msdos", "MSDOS4.IMG"),
    image_what="the 1.44 MB MS-DOS 4.00 boot floppy image (IO.SYS, MSDOS.SYS, COMMAND.COM)",
    # COMMAND.COM prompts A> until PROMPT: both DOSes then show A:\>.
    prelude=["PROMPT $P$G"],
    # No %ERRORLEVEL% in its batch language, only IF ERRORLEVEL n.
    errorlevel_variable=False,
    # ("General failure reading drive B" above it; the cursor right after "?".)
    crit_prompt="Abort, Retry, Fail?",
    # 7Fh is no character for its line editor: it rubs out the character
    # before it as Backspace does, and echoes nothing.
    after_7f=lambda typed: typed[:-1],
    # Esc prints \ and goes on editing in a new row, with no prompt there.
    esc_clears_line=False,
    # COPY names no files; it counts them when done.
    copy_started=lambda src, dst: [],
    copy_done=["        1 File(s) copied"],
    # It drops the blank of "SUB " as DOSBox does.
    platform_lines={},
    # IO.SYS's own INT 13h front end calls the BIOS and ends with a far
    # return of 2, handing back the flags of its own call: interrupts
    # disabled, so that a program that then waits for a tick waits forever,
    # with no resident program involved.
    disk_if=0,
    # COMMAND.COM's TYPE writes the file in large pieces: InDOS was set at
    # all but 1 of 570 instants sampled during one, so a hot key is mostly
    # dropped after its two seconds, served only if a tick hits a gap.
    type_leaves_dos_free=False,
    # The image has no CONFIG.SYS: FILES=8, so five files opened by a
    # program fill DOS's table.
    files=8,
    # The OEM name MS-DOS 4.0's own FORMAT writes into a partition's boot
    # sector: IO.SYS judges the boot sector's fields by it (an mformat name
    # was seen refused; on this 16 MB disk every name tried worked).
    hard_disk_oem=b"MSDOS4.0",
    # IO.SYS's printer device reports "out of paper, I/O error" as error 9
    # (with out of paper alone, no I/O error, it reports nothing at all).
    printer_error="printer out of paper",
)

PROFILES = {d.kind: d for d in (FREEDOS, MSDOS)}
KIND_ENV = "POPHELP_DOS_KIND"
if os.environ.get(KIND_ENV, "freedos") not in PROFILES:
    raise SystemExit("%s=%s: it is one of %s" % (KIND_ENV, os.environ[KIND_ENV],
                                                    ", ".join(PROFILES)))
DOS = PROFILES[os.environ.get(KIND_ENV, "freedos")]
IMAGE_ENV = DOS.image_env


def image_path(dos=None):
    """$POPHELP_FREEDOS_IMG (or $POPHELP_MSDOS_IMG), else ../shared/freedos/
    FDBOOT.IMG (../shared/msdos/MSDOS4.IMG) beside the source tree; for a git
    worktree beside its main repository, and for a clone of a repository on
    this machine beside that repository."""
    dos = dos or DOS
    if os.environ.get(dos.image_env):
        return os.environ[dos.image_env]
    rel = os.path.join("..", "shared", *dos.image)
    first = os.path.normpath(os.path.join(SOURCE, rel))
    if os.path.isfile(first):
        return first
    common = git_output("rev-parse", "--path-format=absolute", "--git-common-dir")
    origin = git_output("remote", "get-url", "origin")
    for repo in (os.path.dirname(common) if common else "", origin):
        if repo and os.path.isdir(repo):
            other = os.path.normpath(os.path.join(repo, rel))
            if os.path.isfile(other):
                return other
    return first


def git_output(*args):
    """What git prints for args in the source tree, or "" when it fails."""
    try:
        done = subprocess.run(["git", "-C", SOURCE] + list(args), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=10)
    except (OSError, subprocess.SubprocessError):
        return ""
    return done.stdout.decode().strip() if done.returncode == 0 else ""


def skip_message():
    return ("%s tests skipped: no %s boot floppy at %s.  Set %s to the path of %s, or put "
            "it at ../shared/%s beside the source tree."
            % (DOS.name, DOS.name, image_path(), DOS.image_env, DOS.image_what, "/".join(DOS.image)))


def main():
    """unittest.main for a real-DOS test, or exit code 77 when there is no image."""
    if not os.path.isfile(image_path()):
        skip(skip_message())
    for tool in ("qemu-system-i386", "mcopy", "mtype"):
        if not shutil.which(tool):
            skip("%s tests skipped: %s is missing (run tools/install-deps.sh)" % (DOS.name, tool))
    unittest.main(argv=sys.argv[:1])


def dos_program(name):
    """Path of one of our built DOS programs (POPHELP.COM, MCBWALK.COM...)."""
    return os.path.join(DOS_DIR, name)


# ---------------------------------------------------------------- keys
# Key names as xdotool has them (so tests shared with DOSBox name keys one
# way), and single characters, turned into QEMU's key codes.
NAMED = {"BackSpace": "backspace", "Escape": "esc", "Return": "ret", "Tab": "tab",
         "space": "spc", "Up": "up", "Down": "down", "Left": "left", "Right": "right",
         "Prior": "pgup", "Page_Up": "pgup", "Next": "pgdn", "Page_Down": "pgdn",
         "Home": "home", "End": "end", "Insert": "insert", "Delete": "delete",
         "KP_Add": "kp_add", "KP_Subtract": "kp_subtract", "Pause": "pause",
         "ctrl": "ctrl", "alt": "alt", "shift": "shift"}
PLAIN = {" ": "spc", "-": "minus", "=": "equal", "[": "bracket_left", "]": "bracket_right",
         ";": "semicolon", "'": "apostrophe", "`": "grave_accent", "\\": "backslash",
         ",": "comma", ".": "dot", "/": "slash", "\t": "tab", "\r": "ret", "\n": "ret"}
SYMBOLS = {"plus": "+", "minus": "-", "period": ".", "comma": ",", "colon": ":",
           "semicolon": ";", "backslash": "\\", "slash": "/", "less": "<", "greater": ">",
           "equal": "=", "asterisk": "*"}
SHIFTED = {"!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8",
           "(": "9", ")": "0", "_": "minus", "+": "equal", "{": "bracket_left",
           "}": "bracket_right", ":": "semicolon", '"': "apostrophe", "~": "grave_accent",
           "|": "backslash", "<": "comma", ">": "dot", "?": "slash"}


def qcodes(name):
    """QEMU key codes of a key name ("ctrl+BackSpace", "F1", "alt+t", "x", "<")."""
    parts = name.split("+") if len(name) > 1 else [name]
    out = []
    for p in parts:
        p = SYMBOLS.get(p, p)
        if p in NAMED:
            out.append(NAMED[p])
        elif len(p) > 1 and p[0] in "Ff" and p[1:].isdigit():
            out.append("f" + p[1:])
        elif len(p) == 1 and (p.isdigit() or "a" <= p <= "z"):
            out.append(p)
        elif len(p) == 1 and "A" <= p <= "Z":
            out += ["shift", p.lower()]
        elif p in PLAIN:
            out.append(PLAIN[p])
        elif p in SHIFTED:
            out += ["shift", SHIFTED[p]]
        else:
            raise ValueError("no key for %r" % p)
    return out


# ---------------------------------------------------------------- QMP
class QMP:
    """QEMU's machine protocol: one JSON command a line, one answer a line."""

    def __init__(self, path, timeout):
        end = time.time() + timeout
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.time() > end:
                    raise RuntimeError("QEMU's QMP socket did not open")
                time.sleep(0.02)
        self.sock.settimeout(30)
        self.file = self.sock.makefile("rwb")
        self.answer()                    # the greeting
        self.command("qmp_capabilities")

    def answer(self):
        while True:
            line = self.file.readline()
            if not line:
                raise RuntimeError("QEMU closed the QMP connection")
            msg = json.loads(line)
            if "event" not in msg:
                return msg

    def command(self, name, **args):
        msg = {"execute": name}
        if args:
            msg["arguments"] = args
        self.file.write(json.dumps(msg).encode() + b"\n")
        self.file.flush()
        reply = self.answer()
        if "error" in reply:
            raise RuntimeError("QMP %s: %s" % (name, reply["error"]))
        return reply.get("return")

    def close(self):
        try:
            self.file.close()
            self.sock.close()
        except OSError:
            pass


# ---------------------------------------------------------------- a disk image
class Disk:
    """A FAT image (the floppy, or C:'s partition at an offset) filled with mtools."""

    def __init__(self, path, offset=0):
        self.path, self.offset, self.dirs = path, offset, set()

    def image_arg(self):
        """The image as mtools names it, with the partition's offset for a hard disk."""
        return self.path + ("@@%d" % self.offset if self.offset else "")

    def mtools(self, *argv, data=None):
        env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC="/dev/null")
        p = subprocess.run(list(argv), input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=env, timeout=30)
        return p

    def mkdirs(self, dos_dir):
        parts = [p for p in dos_dir.split("\\") if p]
        for i in range(1, len(parts) + 1):
            d = "\\".join(parts[:i]).upper()
            if d not in self.dirs:
                self.mtools("mmd", "-i", self.image_arg(), "::" + d.replace("\\", "/"))
                self.dirs.add(d)

    def put(self, name, host_path):
        name = name.replace("/", "\\").upper().lstrip("\\")
        if "\\" in name:
            self.mkdirs(name.rsplit("\\", 1)[0])
        p = self.mtools("mcopy", "-o", "-i", self.image_arg(), host_path, "::" + name.replace("\\", "/"))
        if p.returncode != 0:
            raise RuntimeError("mcopy %s: %s" % (name, p.stderr.decode(errors="replace")))

    def read(self, name):
        name = name.replace("/", "\\").lstrip("\\")
        p = self.mtools("mtype", "-i", self.image_arg(), "::" + name.replace("\\", "/"))
        return p.stdout if p.returncode == 0 else None


def make_hard_disk(path, cylinders=32, oem=None):
    """An empty hard disk: an MBR with one FAT16 partition (16 heads, 63
    sectors), its boot sector with the OEM name oem when given."""
    total = cylinders * HD_HEADS * HD_SECTORS
    count = total - HD_START

    def chs(lba):
        c, rest = divmod(lba, HD_HEADS * HD_SECTORS)
        h, s = divmod(rest, HD_SECTORS)
        return bytes([h, (s + 1) | (c >> 2 & 0xC0), c & 0xFF])
    entry = bytes([0x80]) + chs(HD_START) + bytes([0x06]) + chs(total - 1) + struct.pack(
        "<II", HD_START, count)
    mbr = bytearray(512)
    mbr[446:462] = entry
    mbr[510:512] = b"\x55\xaa"
    with open(path, "wb") as f:
        f.write(mbr)
        f.truncate(total * 512)
    d = Disk(path, HD_START * 512)
    p = d.mtools("mformat", "-i", d.image_arg(), "-T", str(count), "-h", str(HD_HEADS),
                 "-s", str(HD_SECTORS), "-H", str(HD_START), "::")
    if p.returncode != 0:
        raise RuntimeError("mformat: " + p.stderr.decode(errors="replace"))
    if oem:
        with open(path, "r+b") as f:
            f.seek(HD_START * 512 + 3)
            f.write(oem.ljust(8)[:8])
    return d


def with_settings(config_sys, settings):
    """A CONFIG.SYS (bytes) with the settings ({"FILES": "8"}) in place of
    its own lines of those names, or added at its end."""
    lines, done = [], set()
    for line in config_sys.decode("latin-1").splitlines():
        name = line.split("=", 1)[0].strip().upper()
        if name in settings:
            line = "%s=%s" % (name, settings[name])
            done.add(name)
        lines.append(line)
    lines += ["%s=%s" % (k, v) for k, v in settings.items() if k not in done]
    return "".join(line + "\r\n" for line in lines)


# ---------------------------------------------------------------- the machine
def end_process(proc):
    """Ends QEMU: TERM, then KILL for its whole process group."""
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=3)
    except (ProcessLookupError, PermissionError):
        pass
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


class Machine:
    """One session of the DOS of $POPHELP_DOS_KIND (DOS); use as a context manager.

    drive_b: an empty drive B: (every access is a critical error), or the
    path of a diskette image to put in B: (the session works on a copy);
    printer: LPT1 captured (printed() gives the bytes);
    hard_disk: a C: drive (put("C:\\\\NAME", ...) fills it);
    icount: the guest's clock follows its instructions, so that ticks and
    the keyboard controller's delays fall between events as on a real PC
    even on a busy host (without it a loaded host stalled boots with C:
    and once doubled a typed key);
    limit: seconds after which QEMU is killed whatever happens;
    config: settings ({"FILES": "30"}) for CONFIG.SYS, in place of the
    image's lines of those names or added (the MS-DOS image has no
    CONFIG.SYS: then they are all of it); none by default, so that a DOS's
    defaults are what is tested unless a test asks otherwise."""

    def __init__(self, drive_b=False, printer=False, hard_disk=False, icount=True, limit=60,
                 config=None):
        image = image_path()
        if not os.path.isfile(image):
            raise unittest.SkipTest(skip_message())
        self.root = tempfile.mkdtemp(prefix="pophelp-%s-" % DOS.kind)
        self.keep = bool(os.environ.get("POPHELP_KEEP"))
        self.drive_b, self.printer, self.icount, self.limit = drive_b, printer, icount, limit
        self.proc = self.qmp = None
        self.lpt = os.path.join(self.root, "LPT1.OUT")
        self.log = os.path.join(self.root, "qemu.log")
        floppy = os.path.join(self.root, "A.IMG")
        shutil.copyfile(image, floppy)
        os.chmod(floppy, 0o644)
        self.disks = {"A": Disk(floppy)}
        if isinstance(drive_b, str):
            diskette = os.path.join(self.root, "B.IMG")
            shutil.copyfile(drive_b, diskette)
            os.chmod(diskette, 0o644)
            self.disks["B"] = Disk(diskette)
        if hard_disk:
            self.disks["C"] = make_hard_disk(os.path.join(self.root, "C.IMG"), oem=DOS.hard_disk_oem)
        self.staged = 0
        if config:
            self.put("CONFIG.SYS", with_settings(self.disks["A"].read("CONFIG.SYS") or b"", config))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.quit()
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    # ------------------------------------------------------------ files
    def _disk(self, name):
        name = name.replace("/", "\\")
        if len(name) > 1 and name[1] == ":":
            return self.disks[name[0].upper()], name[2:]
        return self.disks["A"], name

    def put(self, name, data):
        """Writes bytes (or text, as Latin-1) to a file: "NAME", "DIR\\\\NAME", "C:\\\\NAME"."""
        self.staged += 1
        host = os.path.join(self.root, "staged%d" % self.staged)
        with open(host, "wb") as f:
            f.write(data.encode("latin-1") if isinstance(data, str) else data)
        self.put_file(name, host)
        os.remove(host)

    def put_file(self, name, host_path):
        disk, name = self._disk(name)
        disk.put(name, host_path)

    def put_tree(self, dos_dir, host_dir):
        """A host directory's files, subdirectories too, into dos_dir."""
        for top, _, files in os.walk(host_dir):
            for f in sorted(files):
                rel = os.path.relpath(os.path.join(top, f), host_dir).replace(os.sep, "\\")
                self.put_file(dos_dir.rstrip("\\") + "\\" + rel, os.path.join(top, f))

    def read(self, name):
        """A file the guest left, once QEMU has quit; None when it does not exist."""
        if self.proc is not None:
            raise RuntimeError("read(%r) while QEMU runs: quit() first" % name)
        disk, name = self._disk(name)
        return disk.read(name)

    def exit_code(self, index):
        """The exit code that exit_code_line(index) left, once QEMU has quit."""
        data = self.read("RC%d.TXT" % index)
        text = data.decode("latin-1").strip() if data else ""
        return int(text) if text.isdigit() else None

    def printed(self):
        """Every byte written to LPT1 so far."""
        try:
            with open(self.lpt, "rb") as f:
                return f.read()
        except OSError:
            return b""

    # ------------------------------------------------------------ running
    def start(self, commands):
        """Boots the DOS with the commands as AUTOEXEC.BAT (after @ECHO OFF and
        what the DOS needs first: PROMPT $P$G on MS-DOS)."""
        self.put("AUTOEXEC.BAT", "@ECHO OFF\r\n" + "".join(c + "\r\n" for c in DOS.prelude + commands))
        sock = os.path.join(self.root, "qmp.sock")
        argv = ["timeout", "-k", "2", str(self.limit),
                "qemu-system-i386", "-display", "none", "-m", "4", "-boot", "a", "-nic", "none",
                "-serial", "none", "-monitor", "none", "-no-reboot",
                "-global", "i8042.kbd-throttle=on",
                "-drive", "if=floppy,index=0,format=raw,file=" + self.disks["A"].path,
                "-qmp", "unix:%s,server=on,wait=off" % sock]
        if "B" in self.disks:
            argv += ["-drive", "if=floppy,index=1,format=raw,file=" + self.disks["B"].path]
        elif self.drive_b:
            argv += ["-drive", "if=floppy,index=1"]
        if "C" in self.disks:
            argv += ["-drive", "if=ide,index=0,format=raw,file=" + self.disks["C"].path]
        argv += ["-parallel", "file:" + self.lpt] if self.printer else ["-parallel", "none"]
        if self.icount:
            argv += ["-icount", "shift=auto"]
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT, start_new_session=True)
        try:
            self.qmp = QMP(sock, 10)
        except Exception:
            self.quit()
            raise
        return self

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def quit(self):
        """Ends QEMU (QMP quit, else killed); the disks can be read afterwards."""
        if self.proc is None:
            return
        try:
            if self.qmp and self.running():
                self.qmp.command("quit")
            self.proc.wait(timeout=5)
        except Exception:
            pass
        finally:
            if self.qmp:
                self.qmp.close()
            end_process(self.proc)
            self.proc = self.qmp = None

    def qemu_log(self):
        try:
            with open(self.log, "rb") as f:
                return f.read().decode("latin-1")
        except OSError:
            return ""

    def _command(self, name, **args):
        if not self.running():
            raise RuntimeError("QEMU is not running (time limit %d s?)\n%s"
                               % (self.limit, self.qemu_log()))
        return self.qmp.command(name, **args)

    # ------------------------------------------------------------ input
    def keys(self, *names, hold=40):
        """Key presses, queued by QEMU one after the other: "ctrl+BackSpace",
        "Escape", "Return", "alt+t", "F1", "Next", "x"."""
        for name in names:
            self._command("send-key", keys=[{"type": "qcode", "data": k} for k in qcodes(name)],
                          **{"hold-time": hold})

    def key_down(self, name):
        """Presses a key ("ctrl", "BackSpace", "alt+t") and keeps it down."""
        self._key_events(qcodes(name), True)

    def key_up(self, name):
        """Releases a key that key_down pressed (a combination in reverse order)."""
        self._key_events(list(reversed(qcodes(name))), False)

    def _key_events(self, codes, down):
        self._command("input-send-event", events=[
            {"type": "key", "data": {"down": down, "key": {"type": "qcode", "data": k}}} for k in codes])

    def type(self, text, hold=30):
        """Types the characters of text (US keyboard)."""
        for ch in text:
            self.keys(ch, hold=hold)

    # ------------------------------------------------------------ output
    def memory(self, address, size):
        """Guest memory; stop the guest around several reads for one instant."""
        path = os.path.join(self.root, "mem.bin")
        self._command("pmemsave", val=address, size=size, filename=path)
        with open(path, "rb") as f:
            return f.read()

    def snapshot(self, video_bytes=4000, page=None):
        """(video memory, BIOS data area) of one instant of the guest: video_bytes
        from the start of page (None: from B800:0000, as page 0 lies in mode 3;
        "active": the page the BIOS data area says is shown, at the offset in
        0040:004E; a number: that page, page size from 0040:004C)."""
        self._command("stop")
        try:
            bda = self.memory(BDA, 0x100)
            mode = bda[0x49]
            offset = page_offset(bda, page)
            video = self.memory((0xB0000 if mode == 7 else VIDEO) + offset, video_bytes)
        finally:
            self._command("cont")
        return video, bda

    def screen(self, page=None):
        """The text screen, cursor (row, col) and cursor shape (start, end line)
        now; page as in snapshot, with that page's cursor (page 0's for None)."""
        video, bda = self.snapshot(page=page)
        number = bda[0x62] if page == "active" else (page or 0)
        col, row = bda[0x50 + 2 * number], bda[0x51 + 2 * number]
        end_line, start_line = bda[0x60], bda[0x61]
        return Screen.from_memory(video, (row, col), (start_line, end_line))

    def bda(self):
        return self.snapshot()[1]

    def wait_for(self, test, what, timeout=10, settled=True, page=None):
        """Waits until test(screen) holds on two reads in a row that agree (on
        one read with settled=False: a screen that keeps changing); returns
        the screen, or fails with what it showed last.  page as in screen()."""
        end = time.time() + timeout
        last = None
        while True:
            sc = self.screen(page)
            if test(sc) and (sc == last or not settled):
                return sc
            last = sc if test(sc) else None
            if time.time() > end:
                raise AssertionError("timed out after %g s waiting for %s; the screen:\n%s"
                                     % (timeout, what, "\n".join(sc.texts())))
            time.sleep(0.02)

    def wait_text(self, text, timeout=10):
        """Waits until text appears on some row."""
        return self.wait_for(lambda sc: any(text in t for t in sc.texts()), repr(text), timeout)

    def wait_line(self, text, timeout=10):
        """Waits until some row is exactly text (trailing blanks aside): a
        command's output rather than the command line that printed it."""
        return self.wait_for(lambda sc: any(t.rstrip() == text for t in sc.texts()),
                             "a row %r" % text, timeout)


def page_offset(bda, page):
    """Offset in video memory of a display page (see Machine.snapshot)."""
    if page is None:
        return 0
    if page == "active":
        return struct.unpack_from("<H", bda, 0x4E)[0]
    return page * struct.unpack_from("<H", bda, 0x4C)[0]


def exit_code_line(index):
    """A batch line that leaves the previous command's exit code in RC<index>.TXT."""
    return DOS.exit_code_line(index)
