"""Real-DOS test: how deep the resident PopHelp's two stacks go.  Each path
a popup can take runs in a session of its own; afterwards the stacks are
read from guest memory (tests/common/stacks.py: the installation filled them
with 5Ah, the lowest byte no longer 5Ah is the high-water mark) and each
must have used at most half of its size.  The paths are the deepest ones:
a message box inside a critical error inside a print (LPTERR.COM's printer
out of paper), one inside a failed open on an empty B:, links followed with
F1, Left and a CD link, Find through the help set, keys typed faster than the viewer takes them, a
print that goes through, and context help over the test application with
popups over its DOS and BIOS waits; while a box waits, shift keys go in one
after the other, so keyboard interrupts nest at the deepest point (and the
timer's ticks come all the time).  The figures are printed."""
import os
import unittest

from freedos import DOS, EXACT, dos_program, main
from expected import (HELP_SET, capture_page, doc_lines, find_prompt, found_page, link_at,
                      loaded_lines, message_box, printout_of_text, text_page)
from fdscenario import PROGRAMS, Scenario
import stacks

ELF = dos_program("POPHELP.COM.elf")
HALF = 2                        # each stack keeps at least half of its size unused

START = doc_lines("START.TXT")
GUIDE = doc_lines("GUIDE.TXT")
HELP = doc_lines("HELP.TXT")
SUB_START = doc_lines("SUB\\START.TXT")
LOCAL = doc_lines("SUB\\LOCAL.TXT")
TWO = doc_lines("TWOAWAY.TXT")
NEXT = doc_lines("FAL\\FALNEXT.TXT")

CRIT_START = b"Critical errors\r\n<B:\\DOC.TXT>\r\n"
CRIT_LINES = [line.decode("latin-1") for line in loaded_lines(CRIT_START)]
B_BOX = "B: general failure -- HIT ANY KEY TO CONTINUE"
# A character device's error: no drive to name.
PRINT_BOX = ": %s -- HIT ANY KEY TO CONTINUE" % DOS.printer_error


def page(lines, name, cur=2, top=0):
    return text_page(lines, name, top, cur, link_at(lines, cur))


def start(cur=2):
    return page(START, "START.TXT", cur)


class StackDepth(Scenario):
    def shift_keys(self, before, what):
        """Shift pressed and released again and again: keyboard interrupts
        with nothing for the viewer, so the screen stays exactly before."""
        self.key(*["shift"] * 12, "ctrl", "alt", *["shift"] * 6)
        self.expect(before, what + " after the shift keys")

    def steps(self, table):
        for keys, cells, what in table:
            self.key(*keys)
            self.expect(cells, what, timeout=20)

    # ------------------------------------------------------------ the paths
    def links(self):
        prompt = self.screen()
        self.popup()
        self.expect(start(), "the start page")
        self.steps([
            (["Return"], page(GUIDE, "GUIDE.TXT"), "GUIDE.TXT"),
            (["F1"], page(HELP, "HELP.TXT"), "F1: HELP.TXT"),
            (["Return"], page(GUIDE, "GUIDE.TXT"), "GUIDE.TXT from HELP.TXT"),
            (["Left"], page(HELP, "HELP.TXT"), "Left: HELP.TXT"),
            (["Left"], page(GUIDE, "GUIDE.TXT"), "Left: GUIDE.TXT"),
            (["Left"], start(), "Left: the start page"),
            (["Down"] * 5, start(7), "Down to <CD SUB>"),
            (["Return"], page(SUB_START, "START.TXT"), "<CD SUB>: its start page"),
            (["Return"], page(LOCAL, "LOCAL.TXT"), "LOCAL.TXT"),
            (["Left"], page(SUB_START, "START.TXT"), "Left: SUB's start page")])
        self.key("Escape")
        self.expect_same(prompt, "the prompt after Esc")

    def fast_keys(self):
        # All at once: the viewer draws and loads while keys arrive, in
        # DOS's reads too.
        prompt = self.screen()
        self.popup()
        self.expect(start(), "the start page")
        self.key(*(["Down", "Down", "Up", "Return", "Left", "F1", "Left", "Up"] * 4))
        # Which of them the viewer took depends on its speed (keys behind
        # the one it takes are dropped, a Ctrl+Home among them): Ctrl+Home
        # until it is taken brings back a known page.
        want = start()
        for _ in range(5):
            self.key("ctrl+Home")
            try:
                self.m.wait_for(lambda sc: not sc.differences(EXACT, want), "the start page", 10)
                break
            except AssertionError:
                pass
        self.expect(want, "the start page after the keys")
        self.key("Escape")
        self.expect_same(prompt, "the prompt after Esc")

    def print_error(self):
        prompt = self.screen()
        self.popup()
        view = self.expect(start(), "the start page")
        self.key("alt+p")
        box = self.expect(message_box(start(), PRINT_BOX), "the printer's box", timeout=20)
        self.shift_keys(box.pairs(), "the printer's box")
        self.key("space")
        self.expect_same(view, "the view after the box")
        self.key("Escape")
        self.expect_same(prompt, "the prompt after Esc")

    def empty_drive(self):
        prompt = self.screen()
        self.popup()
        view = self.expect(text_page(CRIT_LINES, "START.TXT", 0, 1, (0, len(CRIT_LINES[1]) - 1)),
                           "the start page")
        self.key("Return")
        box = self.expect(message_box(view.pairs(), B_BOX), "the box of drive B:", timeout=20)
        self.shift_keys(box.pairs(), "the box of drive B:")
        self.key("space")
        self.expect_same(view, "the view after the box")
        self.key("Escape")
        self.expect_same(prompt, "the prompt after Esc")

    def printing(self):
        prompt = self.screen()
        self.popup()
        view = self.expect(start(), "the start page")
        self.key("alt+p")
        self.key(*["shift"] * 12)            # during the writes
        with open(os.path.join(HELP_SET, "START.TXT"), "rb") as f:
            want = printout_of_text(loaded_lines(f.read()))
        self.wait_for(lambda sc: len(self.m.printed()) >= len(want), "the printout", 20)
        self.assertEqual(self.m.printed(), want)
        self.expect_same(view, "the view after printing")
        self.key("Escape")
        self.expect_same(prompt, "the prompt after Esc")

    def type_find(self, view, text):
        # One key at a time: the viewer drops keys that wait behind the one it takes.
        for n in range(len(text)):
            self.key(text[n])
            self.expect(find_prompt(view, text[:n + 1]), "%r typed" % text[:n + 1])

    def find(self):
        prompt = self.screen()
        self.popup()
        self.expect(start(), "the start page")
        self.key("alt+f")
        self.expect(find_prompt(start(), ""), "the prompt")
        self.type_find(start(), "kookaburra")
        self.steps([(["Return"], found_page(TWO, "TWOAWAY.TXT", 3, "kookaburra"), "found"),
                    (["F3"], found_page(NEXT, "FALNEXT.TXT", 2, "kookaburra"), "F3: the next")])
        view = self.screen()
        self.key("slash")
        self.expect(find_prompt(view.pairs(), "kookaburra", whole=True), "the prompt again")
        self.type_find(view.pairs(), "nowhere")
        self.key("Return")                   # every document read, "not found", the view again
        self.wait_for(lambda sc: sc == view, "the view after \"not found\"", 20)
        self.key("Escape")
        self.expect_same(prompt, "the prompt after Esc")

    def context_help(self):
        app = self.start_app("L D B")
        self.popup()
        noname = text_page(capture_page(), "NONAME", 0, 10, (30, 39))
        self.expect(noname, "NONAME, the application's link selected")
        self.steps([(["Return"], page(HELP, "HELP.TXT"), "the link followed"),
                    (["Left"], noname, "Left back to NONAME")])
        self.leave_to_app(app)
        self.key("x")                        # the DOS wait ends, the BIOS wait begins
        self.popup()
        self.expect(noname, "NONAME over the BIOS wait")
        self.leave_to_app(app)

    PATHS = [
        # name, what runs before POPHELP, session options, the driver
        ("installed", [], {}, None),
        ("links, F1, Left, CD", [], {}, links),
        ("keys typed fast", [], {}, fast_keys),
        ("box in a critical error in a print", ["LPTERR"], {}, print_error),
        ("box in a critical error in an open", [], {"drive_b": True}, empty_drive),
        ("print", [], {"printer": True}, printing),
        ("context help, DOS and BIOS waits", [], {}, context_help),
        ("find, the next, not found", [], {}, find),
    ]

    def test_stacks_keep_half_their_size_on_every_path(self):
        figures = []
        for name, before, options, drive in self.PATHS:
            with self.subTest(path=name):
                files = {"CRIT\\START.TXT": CRIT_START}
                help_dir = "CRIT" if drive is StackDepth.empty_drive else "HELP"
                self.session(before + ["CD " + help_dir, "\\POPHELP", "CD \\"],
                             programs=PROGRAMS + ("LPTERR.COM",), files=files, **options)
                if drive:
                    drive(self)
                got = stacks.stack_use(self.m.memory, ELF)
                self.m.close()
                figures.append((name, got))
                print("%s, %s: %s" % (DOS.name, name, stacks.describe(got)), flush=True)
                over = ["%s stack: %d of %d bytes used" % (stack, used, size)
                        for stack, (used, size) in got.items() if used * HALF > size]
                self.assertEqual(over, [], "more than half of a stack used on the path " + name)
        print("%s, deepest: %s" % (DOS.name, ", ".join(
            "%s stack %d bytes" % (stack, max(f[1][stack][0] for f in figures))
            for stack in ("popup", "entry"))))


if __name__ == "__main__":
    main()
