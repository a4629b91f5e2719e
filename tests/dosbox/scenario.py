"""Shared pieces of the scenario tests: PopHelp with the help set of
scenario_help/ in C:\\HELP, over the test application TESTAPP.COM, in DOSBox
with real keys and the screen read back (screen.py).

The expected screens are built here from the help files themselves: a text
page with its status line and selection, the message box, the test
application's own screen.  A test compares the whole screen with them."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen  # noqa: E402
from dosbox import dos_program  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
HELP_SET = os.path.join(HERE, "scenario_help")
READY = "--ready--"
TEXT, STATUS, SELECT, BOX = 0x1B, 0x20, 0x4A, 0x4A
APP_CURSOR = (17, 42)
APP_LINK = (10, 30, "<HELP.TXT>", 0x4F)
STEP_PAUSE = 0.35          # long enough for the popup to have answered a key


# ---------------------------------------------------------------- help documents
def doc_lines(name):
    """The lines of a help-set text document, as the loader splits them."""
    with open(os.path.join(HELP_SET, *name.split("\\")), "rb") as f:
        data = f.read().decode("latin-1")
    return data.replace("\r\n", "\n").split("\n")[:-1]


def picture_cells(name="PICTURE.SCR"):
    with open(os.path.join(HELP_SET, name), "rb") as f:
        data = f.read()
    assert len(data) == 4000
    return [(data[i], data[i + 1]) for i in range(0, 4000, 2)]


# ---------------------------------------------------------------- expected screens
def put(cells, row, col, text, attr):
    for i, ch in enumerate(text):
        cells[row * 80 + col + i] = (ord(ch) if isinstance(ch, str) else ch, attr)


def status_row(cur, count, top, bottom, name, offset, right):
    row = [(0x20, TEXT)] * 80
    for c in range(7, 73):
        row[c] = (0x20, STATUS)
    band = "Screen %d of %d" % (cur // 24 + 1, (count - 1) // 24 + 1) + "  FILE: "
    band += name[:max(0, 66 - 7 - len(band))]
    for i, ch in enumerate(band):
        row[7 + i] = (ord(ch), STATUS)
    for i, ch in enumerate("F1=HELP"):
        row[66 + i] = (ord(ch), STATUS)
    if count - 1 != bottom:
        row[3] = row[4] = (0x19, STATUS)
    elif top > 0:
        row[75] = row[76] = (0x18, STATUS)
    if offset > 0:
        row[0], row[1] = (0x5E, STATUS), (0x1B, STATUS)
    if right:
        row[78], row[79] = (0x5E, STATUS), (0x1A, STATUS)
    return row


def text_page(lines, name, top, cur, sel=None, offset=0, bottom=None, status_cur=None):
    """The screen of a text page: lines top..bottom at the offset, the status
    line for the current line cur, and sel = (start, end) painted on cur's row
    ((-1, -1): the whole row; None: nothing selected)."""
    count = len(lines)
    if bottom is None:
        bottom = min(top + 23, count - 1)
    cells = [(0x20, TEXT)] * 2000
    right = False
    for i in range(top, bottom + 1):
        t = lines[i][offset:]
        if len(t) > 80:
            right, t = True, t[:80]
        put(cells, i - top, 0, t, TEXT)
    cells[24 * 80:] = status_row(cur if status_cur is None else status_cur, count, top, bottom,
                                 name, offset, right)
    if sel is not None:
        start, end = sel
        if start >= offset and end >= offset:
            start, end = start - offset, end - offset
        else:
            start, end = 0, 79
        r = (cur - top) % 24
        for c in range(start, min(end, 79) + 1):
            cells[r * 80 + c] = (cells[r * 80 + c][0], SELECT)
    return cells


def link_at(lines, line, nth=0):
    """Columns of the nth link (open and close mark) of a document line."""
    t, start = lines[line], -1
    for _ in range(nth + 1):
        start = t.index("<", start + 1)
        end = t.index(">", start)
        start = end if _ < nth else start
    return (start, end)


def message_box(cells, text):
    """cells with the message box of text drawn over rows 11-13."""
    cells = list(cells)
    n = len(text)
    left = (80 - n) // 2
    width = n + 4
    put(cells, 11, left, "\xc9" + "\xcd" * (width - 2) + "\xbb", BOX)
    put(cells, 12, left, "\xba " + text + " \xba", BOX)
    put(cells, 13, left, "\xc8" + "\xcd" * (width - 2) + "\xbc", BOX)
    return cells


def app_screen(link=False):
    """What the test application shows (tests/app/testapp.cpp)."""
    chars = "0123456789abcdefghijklmnopqrstuvwxyz"
    cells = [(ord(chars[(r * 3 + c) % 36]), (r % 8) << 4 | (1 + c % 15))
             for r in range(25) for c in range(80)]
    if link:
        row, col, text, attr = APP_LINK
        put(cells, row, col, text, attr)
    return cells


def capture_page(link=True):
    """The document NONAME made of the application's screen: rows 0-23 as text."""
    cells = app_screen(link)
    return ["".join(chr(cells[r * 80 + c][0]) for c in range(80)) for r in range(24)]


def title_line():
    """The banner's first line, as docs/startup.cpp holds it (without its '$')."""
    import re
    source = os.environ.get("POPHELP_SOURCE", os.path.join(HERE, "..", ".."))
    with open(os.path.join(source, "docs", "startup.cpp"), encoding="latin-1") as f:
        m = re.search(r'title_line\[\]\s*=\s*"((?:[^"\\]|\\.)*)\$"', f.read())
    return m.group(1).encode("latin-1").decode("unicode_escape").rstrip("\r\n")


def walk(text):
    """MCBWALK's lines: {vector: (seg, off)} and [(seg, kind, owner, paras)]."""
    vectors, blocks = {}, []
    for line in text.splitlines():
        f = line.split()
        if f and f[0] == "V":
            seg, off = f[2].split(":")
            vectors[int(f[1], 16)] = (int(seg, 16), int(off, 16))
        elif f and f[0] == "B":
            blocks.append((int(f[1], 16), f[2], int(f[3], 16), int(f[4], 16)))
    return vectors, blocks


def exit_code_lines(index):
    """Batch lines that leave 0 or 1 (the exit code, 1 meaning 1 or more) in
    RC<index>.TXT.  The shell opens a redirection even when the IF fails, so
    the first line truncates and the second appends."""
    return ["IF NOT ERRORLEVEL 1 ECHO 0>\\RC%d.TXT" % index,
            "IF ERRORLEVEL 1 ECHO 1>>\\RC%d.TXT" % index]


# ---------------------------------------------------------------- the test case
class Scenario(unittest.TestCase):
    """A test case with helpers for one DOSBox session of the scenario."""

    @classmethod
    def setUpClass(cls):
        cls.glyphs = screen.load_glyphs()

    def session(self, commands, limit=110):
        """C:\\ with PopHelp, TESTAPP and MCBWALK, the help set in C:\\HELP;
        runs the commands and waits for the prompt after them."""
        s = screen.Interactive(limit=limit)
        self.addCleanup(lambda: s.quit(remove=not os.environ.get("POPHELP_KEEP")))
        for name in ("POPHELP.COM", "TESTAPP.COM", "MCBWALK.COM"):
            s.put_file(name, dos_program(name))
        for top, _, files in os.walk(HELP_SET):
            for f in files:
                rel = os.path.relpath(os.path.join(top, f), HELP_SET)
                s.put_file("HELP/" + rel, os.path.join(top, f))
        s.put("NOSTART/README.TXT", "no start document here\r\n")
        self.s = s
        s.start(commands + ["ECHO " + READY])
        self.wait_for(lambda sc: any(READY in t for t in sc.texts()), "the prompt", timeout=25)
        return s

    # Reading the screen.
    def screen(self):
        return self.s.screen(self.glyphs)

    def wait_for(self, test, what, timeout=8):
        """Waits until test(screen) holds on a quick read; returns a full read."""
        end = time.time() + timeout
        while True:
            quick = screen.merge_shots(self.glyphs, [self.s.shot()])
            if test(quick):
                full = self.screen()
                if test(full):
                    return full
            if time.time() > end:
                raise AssertionError("timed out waiting for %s; the screen:\n%s"
                                     % (what, "\n".join(repr(t) for t in quick.texts())))
            time.sleep(0.1)

    def wait_row(self, row, text, timeout=8):
        return self.wait_for(lambda sc: sc.text(row).startswith(text), "%r in row %d" % (text, row),
                             timeout)

    def wait_status(self, text, timeout=8):
        return self.wait_for(lambda sc: text in sc.text(24), "%r in the status line" % text, timeout)

    def assert_screen(self, got, cells, what=""):
        diffs = got.differences(self.glyphs, cells)
        if diffs:
            self.fail("%s: %d cells differ, first: %s\n%s" % (
                what, len(diffs), "; ".join("row %d col %d want %r got %r" % d for d in diffs[:6]),
                "\n".join(got.texts())))

    def expect(self, cells, what, timeout=6):
        """Waits until the screen shows exactly cells (character and attribute
        of all 2000); returns that read, or fails with the differences."""
        end, diffs, got = time.time() + timeout, None, None
        while True:
            quick = screen.merge_shots(self.glyphs, [self.s.shot()])
            if all(quick.cells[i // 80][i % 80][0] == self.glyphs.canonical(ch, a)[0]
                   for i, (ch, a) in enumerate(cells)):
                got = self.screen()
                diffs = got.differences(self.glyphs, cells)
                if not diffs:
                    return got
            if time.time() > end:
                got = got or quick
                diffs = got.differences(self.glyphs, cells)
                self.fail("%s: %d cells differ, first: %s\n%s" % (
                    what, len(diffs), "; ".join("row %d col %d want %r got %r" % d for d in diffs[:6]),
                    "\n".join(got.texts())))
            time.sleep(0.1)

    def assert_same(self, before, after, what):
        self.assertEqual(after.cells, before.cells, what + ":\n" + "\n".join(after.texts()))
        self.assertEqual(after.cursor, before.cursor, what + ": cursor")

    # Keys.
    def key(self, *names):
        self.s.keys(*names)
        time.sleep(STEP_PAUSE)

    def popup(self, wait="F1=HELP"):
        self.s.keys("ctrl+BackSpace")
        return self.wait_status(wait)

    def command(self, line, wait=READY):
        """Types a command line at the prompt, then waits for wait on the screen."""
        self.s.type(line)
        self.s.keys("Return")
        return self.wait_for(lambda sc: any(wait in t for t in sc.texts()), repr(wait), timeout=15)

    def cls(self):
        """Clears the screen at the prompt (the application leaves its own)."""
        self.s.type("CLS")
        self.s.keys("Return")
        self.wait_for(lambda sc: sc.text(1).startswith("C:\\") and not sc.text(2).strip(),
                      "a clear screen")

    def start_app(self, steps):
        """Runs TESTAPP with its steps from the prompt; returns its screen once shown."""
        link = "L" in steps.upper()
        self.remove("VERDICT.TXT")
        self.remove("KEYS.TXT")
        self.s.type("TESTAPP %s" % steps)
        self.s.keys("Return")
        want = app_screen(link)
        got = self.wait_for(lambda sc: not sc.differences(self.glyphs, want[:80]),
                            "the test application's screen")
        time.sleep(0.3)                  # into its key wait
        got = self.screen()
        self.assert_screen(got, want, "the test application's screen")
        self.assertEqual(got.cursor, APP_CURSOR)
        return got

    def leave_to_app(self, app, settle=0):
        """Esc: the application's screen exactly as read before the hot key;
        then its two waits end (keys x and y) with a clean verdict."""
        self.key("Escape")
        time.sleep(settle)
        self.assert_same(app, self.screen(), "the application after Esc")
        verdict, keys = self.app_verdict(["x", "y"])
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(keys, b"D 78\r\nB 1579\r\n")

    def app_verdict(self, keys):
        """Gives the application its keys, waits for its end; its verdict and keys."""
        for k in keys:
            self.s.keys(k)
        end = time.time() + 10
        while self.read("KEYS.TXT") is None:       # written last, after VERDICT.TXT
            if time.time() > end:
                self.fail("the test application did not end:\n" + "\n".join(self.screen().texts()))
            time.sleep(0.1)
        time.sleep(0.3)
        return self.read("VERDICT.TXT"), self.read("KEYS.TXT")

    # Files on C:.
    def read(self, name):
        d = self.s.root
        for part in name.split("\\"):
            match = [e for e in os.listdir(d) if e.upper() == part.upper()]
            if not match:
                return None
            d = os.path.join(d, match[0])
        with open(d, "rb") as f:
            return f.read()

    def remove(self, name):
        for e in os.listdir(self.s.root):
            if e.upper() == name.upper():
                os.remove(os.path.join(self.s.root, e))
