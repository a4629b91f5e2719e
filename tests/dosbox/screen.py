#!/usr/bin/env python3
"""DOSBox with a display: real keys in, the 80 x 25 text screen out.

DOSBox runs under its own Xvfb server (Xvfb -displayfd picks a free display,
so several sessions can run at once).  Keys go in through xdotool as real
key presses; the screen comes back from `xwd` as 640 x 400 pixels, an exact
grid of 8 x 16 cells in two colours at most, which a glyph table turns back
into characters and colours.  The glyph table is made once per build by
running SCRTEST G (all 256 characters, light grey on black) and is cached in
$POPHELP_BUILD/dosbox-glyphs.json.  Other DOSBox machines have fonts of
their own and a table each (dosbox-glyphs-MACHINE.json): machine=cga draws
8 x 8 characters doubled to 8 x 16, machine=hercules 8 x 14 cells (640 x
350), and there the colours read back are the monochrome display's (black,
normal and bright), not the attribute's.

What can and cannot be seen on a screen:
- A cell whose glyph shows no pixel of one colour (blank, NUL, FFh, full
  block, or foreground = background) reads as a blank (20h) in its one
  colour; `canonical` maps an expected (character, attribute) the same way.
- Some glyphs are the inverse of others (DCh/DFh, DDh/DEh): the cell reads as
  the lower code with the colours swapped, and `canonical` does the same.
- Attribute bit 7: DOSBox's VGA starts with blinking on, so bit 7 makes the
  character blink and the background has 8 colours; the harness takes several
  shots over 0.7 s and reports a cell that comes and goes as blinking.  A
  program that switches blinking off (INT 10h AX=1003h BL=0) gets 16
  background colours instead; a background colour of 8-15 on screen shows it.
- The cursor blinks too: a cell is read from the shots where the cursor is
  off, and Screen.cursor tells where it was seen.  None from one read is
  undecided (Screen.cursor_decided false): a starved DOSBox may draw it off
  in every shot.  `screen_with_cursor()` reads until the cursor shows,
  `settled()` until it shows or two still reads show none (hidden).

Command line (SESSION is the directory that `start` prints):
  screen.py start [--dir DIR] [--limit SECONDS] [--file NAME=HOSTPATH]... CMD...
  screen.py keys SESSION KEY...        xdotool key names: ctrl+BackSpace Escape Return
  screen.py type SESSION TEXT
  screen.py wait SESSION TEXT [--timeout S]   until TEXT is on the screen
  screen.py dump SESSION                25 text rows, a blank line, 25 rows of attributes
  screen.py png SESSION FILE            a screenshot
  screen.py quit SESSION                ends DOSBox and Xvfb, removes the session
A session in a directory of its own (no --dir) is removed whole by quit; in
a DIR given with --dir only the files the session added there are removed
(RUN.BAT, DOSBOX.CNF, .screen.json and DOSBox's .dosbox), and start refuses
a DIR that already holds a RUN.BAT or DOSBOX.CNF of its own.  With
POPHELP_KEEP=1 quit removes nothing and says where the session is.

Every session has a time limit (--limit, Interactive(limit=...)): DOSBox and
Xvfb are ended when it strikes, and whatever the session does next fails
with SessionEnded, which names the limit.  In a test the limit, like every
wait here, counts the time DOSBox had (pace.py): a machine that starves
DOSBox stretches it, up to a wall-clock backstop of BACKSTOP times the
limit.  A session of the command line has the wall clock only.
"""
import argparse
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from dosbox import conf_text, dos_program  # noqa: E402
import pace  # noqa: E402
import xkeys  # noqa: E402
from pace import Deadline  # noqa: E402
from textscreen import Screen  # noqa: E402,F401  (the screen read back, shared with FreeDOS)

ROWS, COLS, CELL_W = 25, 80, 8       # cells are 16 pixels high, 14 on a monochrome display
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
COLOUR = {rgb: i for i, rgb in enumerate(PALETTE)}
PROMPT = re.compile(r"[A-Z]:\\[^>]*>$")     # the DOS prompt at the end of a row
BUILD = os.environ.get("POPHELP_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
GLYPH_CACHE = os.path.join(BUILD, "dosbox-glyphs.json")
DEFAULT_MACHINE = "svga_s3"
# Wall-clock limit of a session, in times its limit (pace.py).  Only a
# backstop: DOSBox at a tenth of a core is seen on a loaded machine, and its
# limit must strike first.  A test's session also ends with the test.
BACKSTOP = 20


def glyph_cache(machine):
    if machine == DEFAULT_MACHINE:
        return GLYPH_CACHE
    return os.path.join(BUILD, "dosbox-glyphs-%s.json" % machine)


def is_empty(bitmap):
    return not any(bitmap)


def is_full(bitmap):
    return all(r == 0xFF for r in bitmap)


# ---------------------------------------------------------------- pixels
def is_zpixmap32(data):
    """An xwd image in the one format Shot reads."""
    if len(data) < 100:
        return False
    h = struct.unpack(">25I", data[:100])
    return h[2] == 2 and h[11] == 32 and h[7] == 0


class Shot:
    """One xwd screenshot (ZPixmap, 32 bits a pixel, 0xRRGGBB in each little-endian word)."""

    def __init__(self, data):
        if not is_zpixmap32(data):
            raise ValueError("xwd: expected a 32-bit LSB-first ZPixmap")
        h = struct.unpack(">25I", data[:100])
        header, self.width, self.height, self.line = h[0], h[4], h[5], h[12]
        self.start = header + h[19] * 12
        self.data = data
        self.cell_h = self.height // ROWS          # 16, or 14 on a monochrome display

    def cell_key(self, row, col):
        """The cell's raw pixel bytes, cell_h rows of 8 pixels."""
        d, line, cell_h = self.data, self.line, self.cell_h
        at = self.start + row * cell_h * line + col * CELL_W * 4
        return b"".join(d[at + y * line:at + y * line + CELL_W * 4] for y in range(cell_h))


def key_rows(key):
    """Pixel colours (0xRRGGBB) of a cell key, as rows of 8."""
    words = memoryview(key).cast("I")
    return [[w & 0xFFFFFF for w in words[y * CELL_W:(y + 1) * CELL_W]]
            for y in range(len(words) // CELL_W)]


def bits_of(rows, colour):
    """The cell's bitmap with pixels of colour as 1 (bit 7 = leftmost)."""
    return tuple(sum(0x80 >> x for x, p in enumerate(r) if p == colour) for r in rows)


# ---------------------------------------------------------------- glyphs
class Glyphs:
    """Bitmaps of the 256 characters and the way back from a bitmap."""

    def __init__(self, bitmaps):
        self.bitmaps = [tuple(b) for b in bitmaps]
        self.lookup = {}
        # Printable ASCII first, so that look-alikes read as plain text.
        for ch in list(range(0x20, 0x7F)) + list(range(0x20)) + list(range(0x7F, 0x100)):
            b = self.bitmaps[ch]
            if not is_empty(b) and not is_full(b):
                self.lookup.setdefault(b, ch)
        self.memo = {}
        self.rank = {}
        for b, ch in self.lookup.items():
            self.rank[ch] = len(self.rank)

    def decode_key(self, key):
        """decode() of a cell's raw pixels, remembered: most cells repeat."""
        found = self.memo.get(key)
        if found is None:
            found = self.memo[key] = self.decode(key_rows(key))
        return found

    def inverse(self, ch):
        return self.lookup[tuple(~r & 0xFF for r in self.bitmaps[ch])]

    def has_inverse(self, ch):
        return tuple(~r & 0xFF for r in self.bitmaps[ch]) in self.lookup

    def decode(self, rows):
        """(ch, fg, bg) of one cell's pixels; ch None when no glyph matches."""
        colours = sorted(set(p for r in rows for p in r))
        if any(c not in COLOUR for c in colours) or len(colours) > 2:
            return (None, None, None)
        if len(colours) == 1:
            return (0x20, COLOUR[colours[0]], COLOUR[colours[0]])
        a, b = colours
        found = []
        for fg, bg in ((a, b), (b, a)):
            ch = self.lookup.get(bits_of(rows, fg))
            if ch is not None:
                found.append((self.rank[ch], ch, COLOUR[fg], COLOUR[bg]))
        if not found:
            return (None, COLOUR[a], COLOUR[b])
        _, ch, fg, bg = min(found)
        return (ch, fg, bg)

    def decode_masked(self, rows):
        """Like decode, ignoring the rows a cursor covers: a few rows all in
        the foreground colour.  Of the two ways to read the colours the one
        that leaves fewer such rows is the cursor's (read the other way, a
        cursor over a blank would be the bottom of some glyph in inverse)."""
        colours = sorted(set(p for r in rows for p in r))
        if len(colours) != 2 or any(c not in COLOUR for c in colours):
            return None
        readings = []
        for fg, bg in ((colours[0], colours[1]), (colours[1], colours[0])):
            bits = bits_of(rows, fg)
            keep = [y for y in range(len(bits)) if bits[y] != 0xFF]
            readings.append((len(bits) - len(keep), fg, bg, bits, keep))
        for _, fg, bg, bits, keep in sorted(readings, key=lambda r: r[0]):
            if not any(bits[y] for y in keep):
                return (0x20, COLOUR[bg], COLOUR[bg])
            for b, ch in sorted(self.lookup.items(), key=lambda e: self.rank[e[1]]):
                if all(b[y] == bits[y] for y in keep):
                    return (ch, COLOUR[fg], COLOUR[bg])
        return None

    def canonical(self, ch, attr, blinking=True):
        """(ch, fg, bg, blink) that a screen showing ch in attr reads back as."""
        fg, bg, blink = attr & 15, attr >> 4, False
        if blinking:
            bg, blink = bg & 7, bool(attr & 0x80)
        b = self.bitmaps[ch]
        if is_empty(b) or fg == bg:
            return (0x20, bg, bg, False)
        if is_full(b):
            return (0x20, fg, fg, False) if not blink else (0xDB, fg, bg, True)
        if blink:                        # the blank phase tells the background
            return (self.lookup.get(b, ch), fg, bg, True)
        inverse = tuple(~r & 0xFF for r in b)
        options = [(self.rank.get(ch, 999), self.lookup.get(b, ch), fg, bg)]
        if inverse in self.lookup:
            other = self.lookup[inverse]
            options.append((self.rank[other], other, bg, fg))
        _, ch, fg, bg = min(options)
        return (ch, fg, bg, blink)


def glyphs_from_screenshot(xwd_bytes):
    shot = Shot(xwd_bytes)
    grey = PALETTE[7]
    bitmaps = [bits_of(key_rows(shot.cell_key(ch // COLS, ch % COLS)), grey) for ch in range(256)]
    if is_empty(bitmaps[ord("A")]) or bitmaps[ord("A")] == bitmaps[ord("B")]:
        raise RuntimeError("the glyph screen was not showing")
    return bitmaps


def merge_cell(glyphs, seen, on_shots, first_rows):
    """(ch, fg, bg, blink) of one cell from its decodes in every shot."""
    good = [s for s in seen if s[0] is not None]
    if not good:                         # the cursor in every shot
        m = glyphs.decode_masked(first_rows)
        return (m[0], m[1], m[2], False) if m else (None, None, None, False)
    shown = set(s for s in good if s[0] != 0x20)
    blank = set(s for s in good if s[0] == 0x20)
    if len(shown) == 1 and len(blank) == 1:
        (ch, fg, bg), off = shown.pop(), blank.pop()[2]
        if bg == off:                    # comes and goes: blinking
            return (ch, fg, bg, True)
        if fg == off and glyphs.has_inverse(ch):
            return (glyphs.inverse(ch), bg, fg, True)
    if not shown and len(blank) == 2 and on_shots:   # a blinking full block
        on = [s for i, s in enumerate(seen) if i in on_shots and s[0] == 0x20]
        off = [s for i, s in enumerate(seen) if i not in on_shots and s[0] == 0x20]
        if on and off and on[0] != off[0]:
            return (0xDB, on[0][1], off[0][1], True)
    return max(set(good), key=good.count) + (False,)


def merge_shots(glyphs, shots):
    """One Screen from several screenshots: blinking characters and cursor resolved."""
    keys = []
    for data in shots:
        shot = Shot(data)
        if (shot.width, shot.height) != (COLS * CELL_W, ROWS * len(glyphs.bitmaps[0])):
            raise RuntimeError("DOSBox window is %dx%d, not a text screen of this glyph table"
                               % (shot.width, shot.height))
        keys.append([[shot.cell_key(r, c) for c in range(COLS)] for r in range(ROWS)])
    views = [[[glyphs.decode_key(k) for k in row] for row in shot] for shot in keys]
    # 16 background colours show as a background of 8-15 behind a glyph that
    # cannot be read the other way round.
    blinking = not any(ch not in (None, 0x20) and bg >= 8 and not glyphs.has_inverse(ch)
                       for v in views for row in v for (ch, _, bg) in row)
    # Blinking cells all show their glyph in the same shots.
    on_shots = None
    for r in range(ROWS):
        for c in range(COLS):
            seen = [v[r][c] for v in views]
            if on_shots is None and any(s[0] == 0x20 for s in seen) and any(
                    s[0] not in (None, 0x20) for s in seen):
                on_shots = {i for i, s in enumerate(seen) if s[0] not in (None, 0x20)}
    cells, cursor, under_cursor = [], None, False
    for r in range(ROWS):
        cells.append([])
        for c in range(COLS):
            seen = [v[r][c] for v in views]
            if any(s[0] is None for s in seen):
                cursor = (r, c)
                under_cursor = any(s[0] is not None for s in seen)
            cells[r].append(merge_cell(glyphs, seen, on_shots, key_rows(keys[0][r][c])))
    screen = Screen(cells, cursor, blinking)
    # The cell under the cursor is read for sure only from a shot with the
    # cursor off; with the cursor in every shot it is a guess.
    screen.under_cursor = under_cursor
    # A cursor seen is where it is; none seen in one read may be a cursor
    # that blinked off in every shot (Interactive.settled() decides).
    screen.cursor_decided = cursor is not None
    return screen


# ---------------------------------------------------------------- keys
KEY_NAMES = {" ": "space", "\r": "Return", "\n": "Return", "\t": "Tab", "!": "exclam",
             '"': "quotedbl", "#": "numbersign", "$": "dollar", "%": "percent",
             "&": "ampersand", "'": "apostrophe", "(": "parenleft", ")": "parenright",
             "*": "asterisk", "+": "plus", ",": "comma", "-": "minus", ".": "period",
             "/": "slash", ":": "colon", ";": "semicolon", "<": "less", "=": "equal",
             ">": "greater", "?": "question", "@": "at", "[": "bracketleft",
             "\\": "backslash", "]": "bracketright", "^": "asciicircum", "_": "underscore",
             "`": "grave", "{": "braceleft", "|": "bar", "}": "braceright", "~": "asciitilde"}


def key_name(ch):
    """xdotool's name of the key that types ch."""
    if ch.isascii() and ch.isalnum():
        return ch
    return KEY_NAMES[ch]


def key_groups(text, size=5):
    """(start, end) of text's groups for type_echoed: at most size characters,
    a new group at a character that repeats the one before."""
    groups, start = [], 0
    for i in range(1, len(text) + 1):
        if i == len(text) or i - start == size or text[i] == text[i - 1]:
            groups.append((start, i))
            start = i
    return groups


# ---------------------------------------------------------------- processes
def wait_until(what, fn, timeout, step=0.05):
    """fn()'s first true value; timeout counts the time DOSBox had (pace.py)."""
    end = Deadline(timeout)
    while True:
        value = fn()
        if value:
            return value
        if end.passed():
            raise TimeoutError("timed out after %s waiting for %s" % (end.describe(), what))
        time.sleep(step)


def end_process(pid):
    """Ends a `timeout` wrapper and what it runs: TERM reaches the program
    through it and it reaps the program; KILL for the whole group if not."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    end = time.time() + 3
    while time.time() < end:
        try:
            if os.waitpid(pid, os.WNOHANG)[0]:
                return
        except ChildProcessError:       # not ours (a session of the command line)
            if not os.path.exists("/proc/%d" % pid):
                return
        time.sleep(0.05)
    try:
        os.killpg(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    except (ProcessLookupError, PermissionError, ChildProcessError):
        pass


class SessionEnded(AssertionError):
    """DOSBox is gone: its session's time limit struck, or it ended by itself."""


def keep_directories():
    return bool(os.environ.get("POPHELP_KEEP"))


class Interactive:
    """DOSBox with a display on a C: drive of its own; every process has a
    hard time limit.  Without root a fresh temporary directory is made; a
    root that already exists is never removed."""

    OWN_FILES = ("RUN.BAT", "DOSBOX.CNF", ".screen.json", ".dosbox")   # HOME holds .dosbox

    def __init__(self, root=None, limit=120, machine=DEFAULT_MACHINE, umb=False, paced=True):
        self.own_root = root is None or not os.path.exists(root)   # only one made here goes whole
        if root and self.own_root:
            os.makedirs(root)
        self.root = root or tempfile.mkdtemp(prefix="pophelp-screen-")
        self.made = []                        # what start() added to a directory it was given
        self.limit = limit
        self.started = None
        self.machine = machine
        self.umb = umb                        # upper memory blocks, for LH
        self.paced = paced                    # the limit in DOSBox's time, kept by a watchdog
        self.struck = False                   # the watchdog ended the session
        self.lock = threading.Lock()
        self.keyboard = None                  # xkeys.Keyboard, once a key goes
        self.xvfb = self.dosbox = None
        self.display = self.wid = None
        self.state = os.path.join(self.root, ".screen.json")

    # Files for the C: drive, before start().
    def put(self, name, data):
        p = os.path.join(self.root, *name.replace("\\", "/").split("/"))
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data.encode("latin-1") if isinstance(data, str) else data)

    def put_file(self, name, host_path):
        with open(host_path, "rb") as f:
            self.put(name, f.read())

    def start(self, commands):
        """Runs the DOS commands (in RUN.BAT) in DOSBox on a new X server."""
        if not self.own_root:
            there = {e.upper(): e for e in os.listdir(self.root)}
            taken = [there[n] for n in ("RUN.BAT", "DOSBOX.CNF") if n in there]
            if taken:
                raise RuntimeError("%s already holds %s: not overwritten" % (self.root, " and ".join(taken)))
            self.made = [n for n in self.OWN_FILES if n.upper() not in there]
        self.put("RUN.BAT", "@ECHO OFF\r\n" + "\r\n".join(commands) + "\r\n")
        conf = os.path.join(self.root, "DOSBOX.CNF")
        with open(conf, "w") as f:
            f.write(conf_text(self.root, exit_after=False, machine=self.machine, umb=self.umb))
        wall = self.limit * BACKSTOP if self.paced else self.limit
        # A test's DOSBox and Xvfb end when the test does, however it ends;
        # a session of the command line outlives its command.
        ends = ["setpriv", "--pdeathsig", "TERM"] if self.paced and shutil.which("setpriv") else []
        r, w = os.pipe()
        xvfb = subprocess.Popen(
            ends + ["timeout", "-k", "2", str(wall + 10), "Xvfb", "-displayfd", str(w),
             "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
             "-r"],                      # no autorepeat of a key held down,
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL, start_new_session=True)
        os.close(w)
        self.xvfb = xvfb.pid
        pace.watch(xvfb.pid)
        xvfb.returncode = 0          # ended and reaped by pid, see end_process
        with os.fdopen(r) as f:
            line = f.readline().strip()
        if not line.isdigit():
            self.quit()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + line
        env = dict(os.environ, DISPLAY=self.display, HOME=self.root, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        dosbox = subprocess.Popen(
            ends + ["timeout", "-k", "2", str(wall), "dosbox", "-conf", conf, "-noconsole"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL, start_new_session=True)
        self.dosbox = dosbox.pid
        pace.watch(dosbox.pid)
        self.started = time.time()
        dosbox.returncode = 0
        if self.paced:
            threading.Thread(target=self._watchdog, args=(Deadline(self.limit),), daemon=True).start()
        try:
            self.wid = wait_until("the DOSBox window", self._find_window, 60)
            wait_until("focus on the DOSBox window", self._focus, 30, step=0.1)
        except Exception:
            self.quit()
            raise
        self.save()
        return self

    def _focus(self):
        return self.x("windowfocus", "--sync", self.wid, check=False) is not None

    def _find_window(self):
        out = self.x("search", "--onlyvisible", "--class", "dosbox", check=False)
        return out.split()[0] if out and out.split() else None

    def x(self, *args, check=True):
        p = subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.display),
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
        if p.returncode != 0:
            self.check_alive()
            if check:
                raise RuntimeError("xdotool %s failed" % " ".join(args))
            return None
        return p.stdout.decode()

    def _watchdog(self, limit):
        """Ends the session once it has had its limit of DOSBox's time."""
        while self.dosbox is not None:
            if limit.passed():
                self.struck = limit.describe()
                self.quit(remove=False)
                return
            time.sleep(0.2)

    def check_alive(self):
        """Raises SessionEnded once DOSBox is gone, naming the time limit if
        that is what ended it."""
        if self.started is None or self.running():
            return
        ran = time.time() - self.started
        if self.struck:
            raise SessionEnded("DOSBox was ended by the session's time limit of %s "
                               "(a limit that does not fit the test, or DOSBox stuck)" % self.struck)
        wall = self.limit * BACKSTOP if self.paced else self.limit
        if ran >= wall - 1:
            raise SessionEnded("DOSBox was ended by the session's wall-clock limit of %d s "
                               "(a limit that does not fit the test, or DOSBox stuck)" % wall)
        raise SessionEnded("DOSBox ended by itself after %.0f s of its %d s limit" % (ran, self.limit))

    def save(self):
        with open(self.state, "w") as f:
            json.dump({"xvfb": self.xvfb, "dosbox": self.dosbox, "display": self.display,
                       "wid": self.wid, "limit": self.limit, "own_root": self.own_root,
                       "made": self.made, "machine": self.machine, "started": self.started}, f)

    @classmethod
    def attach(cls, root):
        s = cls(root, paced=False)
        with open(s.state) as f:
            st = json.load(f)
        s.xvfb, s.dosbox, s.display, s.wid, s.limit = (st["xvfb"], st["dosbox"], st["display"],
                                                       st["wid"], st["limit"])
        s.own_root, s.made = st.get("own_root", False), st.get("made", [])
        s.machine = st.get("machine", DEFAULT_MACHINE)
        s.started = st.get("started")
        return s

    # Input.  DOSBox repeats a key held for half a second of its own time,
    # so a key goes down and up in one write to the X server (xkeys.py): a
    # pause between the two would be a hold as long as the machine keeps
    # the sender or the server waiting.  The pauses go between keys instead.
    def stroke(self, name):
        """One key down and up at once, an X key name ("ctrl+BackSpace", "A")."""
        self.check_alive()
        with self.lock:
            if self.started is not None and self.dosbox is None:
                raise SessionEnded("the session has ended")
            if self.keyboard is None:
                self.keyboard = xkeys.Keyboard(self.display)
            self.keyboard.stroke(name)

    def keys(self, *names, delay=60):
        """Real key presses, xdotool names: "ctrl+BackSpace", "Escape", "alt+s", "F1"."""
        wait_until("focus on the DOSBox window", self._focus, 15, step=0.1)
        for name in names:
            self.stroke(name)
            time.sleep(delay / 1000.0)

    def type(self, text, delay=60):
        """Types text (US keyboard; CR or LF is Return), delay ms between keys."""
        wait_until("focus on the DOSBox window", self._focus, 15, step=0.1)
        for ch in text:
            self.stroke(key_name(ch))
            time.sleep(delay / 1000.0)

    def press(self, name, timeout=20, resend_after=None):
        """One key, returning once the window shows something else than
        before it: a loaded machine may run DOSBox slower than keys come, and
        a program that drops keys waiting behind the one it takes would lose
        them.  resend_after: seconds after which the key goes once more if
        the screen is still exactly as before (for a key that comes right
        after a beep, during which the viewer drops keys)."""
        wait_until("focus on the DOSBox window", self._focus, 15, step=0.1)
        before = self.shot()
        self.stroke(name)
        end = Deadline(timeout)
        resend = Deadline(resend_after) if resend_after is not None else None
        while self.shot() == before:
            if end.passed():
                self.check_alive()
                raise AssertionError("%s changed nothing on the screen in %s" % (name, end.describe()))
            if resend is not None and resend.passed():
                self.stroke(name)
                resend = None
            time.sleep(0.02)

    def texts(self, glyphs):
        """The rows from one shot."""
        return merge_shots(glyphs, [self.shot()]).texts()

    def last_row(self, glyphs):
        """The last row with anything on it: at a prompt on a cleared screen, the input line."""
        filled = [t.rstrip() for t in self.texts(glyphs) if t.strip()]
        return filled[-1] if filled else ""

    def type_echoed(self, text, glyphs, timeout=20):
        """Types at the DOS prompt a few characters at a time, each group once
        the shell has echoed the one before (one more row shows the text typed
        so far): the BIOS buffer holds only 15 keys, and a stalled DOSBox
        would get a whole line at once.  A character that repeats the one
        before starts a group: DOSBox's display library takes the same key
        up and down again within 2 ms for an autorepeat and drops both, and
        an X server kept waiting may handle two keys at one instant."""
        before = self.texts(glyphs)

        def echoed(want):
            return sum(t.count(want) for t in self.texts(glyphs)) > sum(t.count(want) for t in before)
        for start, end in key_groups(text):
            want = text[:end].rstrip()
            self.type(text[start:end])
            try:
                wait_until("%r echoed at the prompt" % want, lambda: echoed(want), timeout, step=0.05)
            except TimeoutError:
                self.check_alive()
                raise AssertionError("%r was not echoed at the prompt:\n%s"
                                     % (want, "\n".join(self.texts(glyphs))))

    def enter(self, line, glyphs, timeout=20):
        """A command at the DOS prompt: typed, Return, and back at a prompt
        ("C:\\HELP>" as the last row) once it has ended."""
        self.type_echoed(line, glyphs)
        self.press("Return")
        try:
            wait_until("the prompt after %r" % line,
                       lambda: PROMPT.search(self.last_row(glyphs)), timeout, step=0.1)
        except TimeoutError:
            self.check_alive()
            raise AssertionError("no prompt after %r:\n%s" % (
                line, "\n".join(merge_shots(glyphs, [self.shot()]).texts())))

    # Output.
    def shot(self):
        """One xwd image of the window.  While DOSBox sets its window up (a
        machine of its own, at start) a shot can come in another format:
        then it is taken again, a few times."""
        for attempt in range(10):
            p = subprocess.run(["xwd", "-id", self.wid, "-silent"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=dict(os.environ, DISPLAY=self.display),
                               timeout=10)
            if p.returncode != 0:
                self.check_alive()
                raise RuntimeError("xwd failed")
            if is_zpixmap32(p.stdout) or attempt == 9:
                return p.stdout
            time.sleep(0.1)

    def screen(self, glyphs=None, shots=7, spread=0.7):
        """The screen now, from shots over `spread` seconds of DOSBox's time
        (pace.py: a starved DOSBox draws fewer frames a second, and a read
        must span its blink periods), at least `shots` of them."""
        glyphs = glyphs or load_glyphs(self.machine)
        data, end = [self.shot()], Deadline(spread)
        while len(data) < shots or not end.passed():
            time.sleep(spread / (shots - 1))
            data.append(self.shot())
        return merge_shots(glyphs, data)

    def screen_with_cursor(self, glyphs=None, timeout=15):
        """The screen once a read has seen the cursor both on and off: a
        loaded DOSBox may draw too few frames in one read for either.  Fails
        when no read shows it in timeout seconds of DOSBox's time."""
        end = Deadline(timeout)
        got = self.screen(glyphs)
        while not (got.cursor and got.under_cursor):
            if end.passed():
                self.check_alive()
                raise AssertionError("no read showed the cursor in %s:\n%s"
                                     % (end.describe(), "\n".join(got.texts())))
            got = self.screen(glyphs)
        return got

    def settled(self, glyphs=None, timeout=15, first=None):
        """The screen with its cursor decided (cursor_decided): a read that
        shows the cursor, or two reads in a row of the same cells with no
        cursor in either, over 1.4 s of DOSBox's time (six periods of its
        blink): a hidden cursor.  first: a read just made, taken as the
        first of the two.  Fails when the screen does not hold still for
        that in timeout seconds of DOSBox's time."""
        if first is not None and first.cursor is not None:
            return first
        end, before = Deadline(timeout), first
        while True:
            got = self.screen(glyphs)
            if got.cursor is not None:
                return got
            if before is not None and before.cells == got.cells:
                got.cursor_decided = True
                return got
            if end.passed():
                self.check_alive()
                raise AssertionError("the screen did not hold still in %s to read its cursor:\n%s"
                                     % (end.describe(), "\n".join(got.texts())))
            before = got

    def wait_text(self, text, timeout=20, glyphs=None):
        """Waits until text appears on some row; returns that Screen, read
        once the screen holds still: the text may show before the rest of a
        redraw, and a read across the redraw mixes two screens (two reads in
        a row that agree; a screen that keeps changing gives its last read
        after 5 s of DOSBox's time)."""
        glyphs = glyphs or load_glyphs(self.machine)

        def found():
            shot = self.shot()
            try:
                s = merge_shots(glyphs, [shot])
            except RuntimeError:         # a window of another size: DOSBox is still setting up
                return None
            return s if any(text in t for t in s.texts()) else None
        try:
            wait_until(repr(text) + " on the screen", found, timeout, step=0.1)
        except TimeoutError:
            self.check_alive()
            raise
        return self.still(glyphs)

    def still(self, glyphs=None, timeout=5):
        """A read of the screen equal to the one before it (cells: the
        cursor blinks); after timeout seconds of DOSBox's time the last."""
        end, got = Deadline(timeout), self.screen(glyphs)
        while True:
            again = self.screen(glyphs)
            if again.cells == got.cells or end.passed():
                return again
            got = again

    def png(self, path):
        p = subprocess.run(["convert", "xwd:-", path], input=self.shot(), timeout=30)
        if p.returncode != 0:
            raise RuntimeError("convert failed")

    def running(self):
        try:
            os.kill(self.dosbox, 0)
            return subprocess.run(["ps", "-o", "stat=", "-p", str(self.dosbox)],
                                  stdout=subprocess.PIPE).stdout.strip()[:1] not in (b"Z", b"")
        except (ProcessLookupError, TypeError):
            return False

    def quit(self, remove=True):
        """Ends DOSBox and Xvfb; removes the directory if this session made
        it, unless POPHELP_KEEP is set (then it says where it is)."""
        with self.lock:
            if self.keyboard is not None:
                self.keyboard.close()
                self.keyboard = None
            for pid in (self.dosbox, self.xvfb):
                if pid:
                    end_process(pid)
                    pace.unwatch(pid)
            self.dosbox = self.xvfb = None
        if not remove:
            return
        if keep_directories():
            sys.stderr.write("POPHELP_KEEP: the session stays in %s\n" % self.root)
            return
        if self.own_root:
            shutil.rmtree(self.root, ignore_errors=True)
            return
        for name in self.made:
            p = os.path.join(self.root, name)
            if os.path.isdir(p) and not os.path.islink(p):
                shutil.rmtree(p, ignore_errors=True)
            elif os.path.lexists(p):
                os.remove(p)
        self.made = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.quit()


# ---------------------------------------------------------------- the glyph table
_glyphs = {}


def load_glyphs(machine=DEFAULT_MACHINE):
    """The machine's glyph table: from the cache, or made now by showing SCRTEST G."""
    if machine in _glyphs:
        return _glyphs[machine]
    cache = glyph_cache(machine)
    try:
        with open(cache) as f:
            _glyphs[machine] = Glyphs(json.load(f))
            return _glyphs[machine]
    except (OSError, ValueError):
        pass
    with Interactive(limit=30, machine=machine) as s:
        s.put_file("SCRTEST.COM", dos_program("SCRTEST.COM"))
        s.start(["SCRTEST G"])

        def shown():
            try:
                return glyphs_from_screenshot(s.shot())
            except RuntimeError:
                return None
        bitmaps = wait_until("the glyph screen", shown, 15, step=0.2)
    os.makedirs(os.path.dirname(cache), exist_ok=True)
    tmp = cache + ".%d" % os.getpid()
    with open(tmp, "w") as f:
        json.dump(bitmaps, f)
    os.replace(tmp, cache)
    _glyphs[machine] = Glyphs(bitmaps)
    return _glyphs[machine]


# ---------------------------------------------------------------- command line
def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("start")
    p.add_argument("--dir")
    p.add_argument("--limit", type=int, default=300)
    p.add_argument("--file", action="append", default=[], help="NAME=HOSTPATH for C:")
    p.add_argument("commands", nargs="+")
    for name in ("keys", "type", "wait", "dump", "png", "quit"):
        q = sub.add_parser(name)
        q.add_argument("session")
        if name in ("keys",):
            q.add_argument("keys", nargs="+")
        if name in ("type", "wait"):
            q.add_argument("text")
        if name == "wait":
            q.add_argument("--timeout", type=float, default=10)
        if name == "png":
            q.add_argument("file")
    a = ap.parse_args(argv)
    if a.cmd == "start":
        s = Interactive(a.dir, a.limit, paced=False)
        for mapping in a.file:
            name, _, host = mapping.partition("=")
            s.put_file(name, host)
        s.start(a.commands)
        print(s.root)
        return 0
    s = Interactive.attach(a.session)
    if a.cmd == "keys":
        s.keys(*a.keys)
    elif a.cmd == "type":
        s.type(a.text)
    elif a.cmd == "wait":
        sys.stdout.write(s.wait_text(a.text, a.timeout).dump())
    elif a.cmd == "dump":
        sys.stdout.write(s.screen().dump())
    elif a.cmd == "png":
        s.png(a.file)
    elif a.cmd == "quit":
        s.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
