"""Shared pieces of the real-DOS scenario tests (FreeDOS and MS-DOS 4.00): PopHelp with the help set of
tests/dosbox/scenario_help/ in A:\\HELP, our DOS programs in A:\\, and the
expected screens of tests/common/expected.py compared cell for cell with
video memory.  Every step waits for an exact expected screen."""
import re
import struct
import time
import unittest

from freedos import DOS, EXACT, Machine, dos_program, with_settings  # noqa: F401
from expected import APP_CURSOR, HELP_SET, READY, app_screen, elf_symbols

PROGRAMS = ("POPHELP.COM", "TESTAPP.COM", "MCBWALK.COM")


def differences_text(got, cells):
    return got.describe_differences(EXACT, cells)


PROMPT = re.compile(r"[A-Z]:\\[^>]*>")


def at_prompt(sc, typed=""):
    """The cursor stands right after the shell's prompt and typed (what lies
    to the right of the cursor does not matter: a program's leftovers)."""
    row, col = sc.cursor
    head = sc.text(row)[:col]
    if not head.endswith(typed):
        return False
    head = head[:len(head) - len(typed)]
    found = PROMPT.search(head)
    return found is not None and found.end() == len(head)


# DOS's own critical-error prompt as a row shows it, the column of the
# cursor while it waits for the answer, and its first word.
DOS_PROMPT = DOS.crit_prompt.rstrip()
DOS_PROMPT_COLUMN = len(DOS.crit_prompt)
DOS_PROMPT_START = DOS_PROMPT.split(",")[0]


def dos_asks(sc):
    """The last row is the start of DOS's critical-error prompt."""
    return last_row(sc).startswith(DOS_PROMPT_START)


def last_index(sc):
    """The lowest row with something on it."""
    rows = [t.rstrip() for t in sc.texts()]
    return max(i for i, t in enumerate(rows) if t)


def last_row(sc):
    return sc.text(last_index(sc)).rstrip()


class Scenario(unittest.TestCase):
    """A test case with helpers for one real-DOS session of the scenario."""

    def session(self, commands, programs=PROGRAMS, files=None, wait=READY, config=None, **machine):
        """Boots with POPHELP and the test programs in A:\\, the help set in
        A:\\HELP and files ({name: data}), runs the commands and waits for the
        output line wait after them.  config: settings ({"FILES": "8"}) for
        the boot disk's CONFIG.SYS (Machine's).  machine: Machine's options."""
        m = Machine(config=config, **machine)
        self.addCleanup(m.close)
        for name in programs:
            m.put_file(name, dos_program(name))
        m.put_tree("HELP", HELP_SET)
        for name, data in (files or {}).items():
            m.put(name, data)
        self.m = m
        m.start(commands + ["ECHO " + READY])
        m.wait_text(wait, timeout=30)     # (batch lines are not echoed)
        return m

    # Reading the screen.
    def screen(self, page=None):
        return self.m.screen(page)

    def wait_for(self, test, what, timeout=10, settled=True, page=None):
        try:
            return self.m.wait_for(test, what, timeout, settled, page)
        except AssertionError as e:
            self.fail(str(e))

    def wait_status(self, text, timeout=10):
        return self.wait_for(lambda sc: text in sc.text(24), "%r in the status line" % text, timeout)

    def expect(self, cells, what, timeout=10, page=None):
        """Waits until the screen (of page, see Machine.snapshot) shows exactly
        cells (character and attribute of all 2000); returns that screen, or
        fails with the differences."""
        try:
            return self.m.wait_for(lambda sc: not sc.differences(EXACT, cells), what, timeout,
                                   page=page)
        except AssertionError:
            self.fail("%s: %s" % (what, differences_text(self.screen(page), cells)))

    def assert_screen(self, got, cells, what=""):
        if got.differences(EXACT, cells):
            self.fail("%s: %s" % (what, differences_text(got, cells)))

    def expect_same(self, before, what, timeout=10):
        """Waits until screen, cursor and cursor shape are exactly as in before."""
        try:
            return self.m.wait_for(lambda sc: sc == before, what, timeout)
        except AssertionError:
            got = self.screen()
            self.assertEqual((got.cursor, got.shape), (before.cursor, before.shape), what + ": cursor")
            self.fail("%s: %s" % (what, differences_text(got, before.pairs())))

    def resident_word(self, symbol):
        """A word of PopHelp's data, read from the resident copy: its PSP is
        the segment of the keyboard vector it hooked."""
        if not hasattr(self, "pophelp_symbols"):
            self.pophelp_symbols = elf_symbols(dos_program("POPHELP.COM.elf"))
        psp = struct.unpack("<HH", self.m.memory(0x09 * 4, 4))[1]
        address = (psp + self.pophelp_symbols["__data_delta"]) * 16 + self.pophelp_symbols[symbol]
        return struct.unpack("<H", self.m.memory(address, 2))[0]

    def popup_request(self):
        """PopHelp's popup_request flag."""
        return self.resident_word("popup_request")

    def request_raised(self):
        """Whether a request was ever raised in this session: the place of the
        keyboard buffer's tail it keeps stays behind it (0 until then)."""
        return self.resident_word("_ZL12request_tail") != 0

    # Keys.
    def key(self, *names):
        self.m.keys(*names)

    def popup(self, wait="F1=HELP"):
        self.m.keys("ctrl+BackSpace")
        return self.wait_status(wait)

    def type_line(self, line):
        """Types line at the prompt, a few characters at a time, each lot once
        the shell has echoed the one before: QEMU's keyboard queue is short
        and drops what overflows."""
        for n in range(0, len(line), 3):
            self.m.type(line[n:n + 3], hold=10)
            self.wait_for(lambda sc: at_prompt(sc, line[:n + 3]), "%r typed" % line[:n + 3])

    def key_to_shell(self, key="ctrl+BackSpace"):
        """key (the hot key) at the prompt, after an x: the shell gets it (a
        row and cursor as its line editor leaves them: FreeCOM echoes 7Fh,
        MS-DOS's rubs out the x), then its line is emptied again."""
        row = self.screen().cursor[0]
        self.type_line("x")
        self.key(key)
        want = DOS.after_7f("x")
        got = self.wait_for(lambda sc: sc.text(row).rstrip() == "A:\\>" + want
                            and sc.cursor == (row, 4 + len(want)), "%s taken by the shell" % key)
        if want:
            self.key(*(["Escape"] if DOS.esc_clears_line else ["BackSpace"] * len(want)))
            self.wait_for(lambda sc: at_prompt(sc) and sc.cursor == (row, 4), "the line emptied")
        return got

    def command(self, line, timeout=15):
        """Types a command line at the prompt, waits until the shell has it
        all, presses Enter and waits until the shell prompts again; returns
        that screen."""
        self.type_line(line)
        self.m.keys("Return")
        return self.wait_for(at_prompt, "%r to end" % line, timeout)

    def start_app(self, steps):
        """Runs TESTAPP with its steps from the prompt; returns its screen,
        checked cell for cell, once it waits for its first key."""
        self.m.type("TESTAPP %s\r" % steps)
        want = app_screen("L" in steps.upper())
        got = self.expect(want, "the test application's screen")
        self.assertEqual(got.cursor, APP_CURSOR)
        return got

    def leave_to_app(self, app):
        """Esc: the application's screen and cursor exactly as read before the hot key."""
        self.key("Escape")
        return self.expect_same(app, "the application after Esc")

    def app_verdict(self, keys=("x", "y")):
        """Gives the application its keys, waits until it has ended and quits
        QEMU; returns its verdict and keys files."""
        self.m.keys(*keys)
        self.command("REM the test application has ended", timeout=20)
        self.m.quit()
        return self.m.read("VERDICT.TXT"), self.m.read("KEYS.TXT")

    def assert_clean_verdict(self, keys=("x", "y")):
        verdict, typed = self.app_verdict(keys)
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(typed, b"D 78\r\nB 1579\r\n")

    def wait_bda(self, test, what, timeout=10):
        """Waits until test(BIOS data area) holds; returns that data area."""
        end = time.time() + timeout
        while True:
            bda = self.m.bda()
            if test(bda):
                return bda
            if time.time() > end:
                self.fail("timed out after %g s waiting for %s" % (timeout, what))
            time.sleep(0.02)


def rows_after(sc, text):
    """The rows below the last row that ends with text, up to the last row
    with something on it, trailing blanks cut (a program's output after its
    command line or its own prompt)."""
    rows = [t.rstrip() for t in sc.texts()]
    mine = [i for i, t in enumerate(rows) if t.endswith(text)]
    if not mine:
        return None
    return rows[mine[-1] + 1:last_index(sc) + 1]


def keys_buffered(bda):
    """How many keys wait in the BIOS's keyboard buffer."""
    head, tail = (int.from_bytes(bda[o:o + 2], "little") for o in (0x1A, 0x1C))
    start, end = (int.from_bytes(bda[o:o + 2], "little") for o in (0x80, 0x82))
    return ((tail - head) % (end - start)) // 2
