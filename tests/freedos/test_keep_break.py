"""FreeDOS: Ctrl-Break pressed inside the viewer stays the viewer's.  The
BIOS records a Ctrl-Break in bit 7 of 40:71, and this DOS reads that bit
during its console input: when the popup left it set, the program that had
been waiting for a line was broken off after Esc ("^C", and the batch file
that ran it asked whether to end).  A break the BIOS had recorded before
the hot key is the program's, and is still there after Esc."""
import unittest

from freedos import exit_code_line, main
from expected import READY, doc_lines, link_at, text_page
from fdscenario import Scenario

START = doc_lines("START.TXT")
FIRST_PAGE = text_page(START, "START.TXT", 0, 2, link_at(START, 2))
BREAK_FLAG = 0x71


def rows(sc):
    return [t.rstrip() for t in sc.texts()]


def answers(sc):
    return [t for t in rows(sc) if t.startswith("break flag")]


def break_recorded(bda):
    return bool(bda[BREAK_FLAG] & 0x80)


class BreakInTheViewer(Scenario):
    def popup_with_break(self):
        """Hot key, the first page, Ctrl-Break (seen in the BIOS's flag), the same page."""
        self.popup()
        self.expect(FIRST_PAGE, "the first page")
        self.key("ctrl+Pause")
        self.wait_bda(break_recorded, "the BIOS's Ctrl-Break flag after Ctrl-Break")
        self.expect(FIRST_PAGE, "the first page after Ctrl-Break")

    def test_line_input_gets_its_line_after_ctrl_break_in_the_viewer(self):
        # A batch file runs the program: a break would end it and ask about the batch.
        self.session(["CD HELP", "\\POPHELP", "CD \\", "LINEIN", exit_code_line(0),
                      "ECHO --after--"], programs=("POPHELP.COM", "LINEIN.COM"), wait="LINE?")
        self.m.type("hello")
        before = self.wait_for(lambda sc: sc.text(sc.cursor[0])[:sc.cursor[1]].endswith("LINE?hello"),
                               "hello typed into the line")
        self.popup_with_break()
        self.key("Escape")
        self.expect_same(before, "the program's screen after Esc")
        self.key("Return")
        got = self.wait_for(lambda sc: READY in rows(sc), "the batch file's end", 15)
        shown = rows(got)
        start = [i for i, t in enumerate(shown) if t.startswith("LINE?")]
        self.assertEqual(len(start), 1, "\n".join(shown))
        self.assertEqual(shown[start[0]:shown.index(READY) + 1],
                         ["LINE?hello", "GOT hello", "--after--", READY], "\n".join(shown))
        self.m.quit()
        self.assertEqual(self.m.read("LINE.TXT"), b"hello")
        self.assertEqual(self.m.exit_code(0), 0)

    def test_bios_break_flag_as_the_program_left_it(self):
        # BRKBIT sets the flag (S) or clears it, waits for a key through the
        # BIOS and prints the flag it finds afterwards.  A session each: a
        # break that reaches DOS ends the batch file.
        for arg, press_break, flag in [("", True, "0"), ("S", True, "1"), ("S", False, "1")]:
            with self.subTest(arg=arg, press_break=press_break):
                self.session(["CD HELP", "\\POPHELP", "CD \\", "BRKBIT " + arg],
                             programs=("POPHELP.COM", "BRKBIT.COM"), wait="waiting")
                before = self.wait_for(lambda sc: "waiting" in rows(sc), "BRKBIT %s waiting" % arg)
                if press_break:
                    self.popup_with_break()
                else:
                    self.popup()
                    self.expect(FIRST_PAGE, "the first page")
                self.key("Escape")
                self.expect_same(before, "the program's screen after Esc")
                self.key("x")
                got = self.wait_for(lambda sc: answers(sc), "BRKBIT's answer")
                self.assertEqual(answers(got), ["break flag " + flag])
                self.doCleanups()

if __name__ == "__main__":
    main()
