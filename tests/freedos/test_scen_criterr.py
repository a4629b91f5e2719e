"""Real-DOS scenario: real critical errors inside a popup.  Drive B: has no
diskette, so a link to a document on B: and the link <CD B:\\> make DOS raise
INT 24h ("general failure" on this DOS): PopHelp's own box shows, DOS asks
nothing, and the view is back after a key.  After Esc the application's
critical-error handling is DOS's again: DIR B: gets DOS's own prompt."""
import unittest

from freedos import main
from expected import loaded_lines, message_box, text_page
from fdscenario import DOS_PROMPT, DOS_PROMPT_COLUMN, Scenario, dos_asks, last_index, last_row

START = b"Critical errors\r\n<B:\\DOC.TXT>\r\n<CD B:\\>\r\n"
LINES = [line.decode("latin-1") for line in loaded_lines(START)]
BOX = "B: general failure -- HIT ANY KEY TO CONTINUE"


def page(cur):
    return text_page(LINES, "START.TXT", 0, cur, (0, len(LINES[cur]) - 1))


class CriticalErrors(Scenario):
    def test_errors_on_an_empty_drive_inside_and_after_a_popup(self):
        self.session(["CD CRIT", "\\POPHELP", "CD \\"], files={"CRIT\\START.TXT": START},
                     drive_b=True)
        prompt = self.screen()
        self.popup()
        self.expect(page(1), "the start page")
        for keys, cur, what in [(["Return"], 1, "the document on B:"),
                                (["Down", "Return"], 2, "<CD B:\\>")]:
            self.key(*keys)
            self.expect(message_box(page(cur), BOX), what + ": PopHelp's box", timeout=20)
            self.key("space")
            self.expect(page(cur), what + ": the box gone")
        self.key("Escape")
        self.expect_same(prompt, "the prompt after Esc")

        # DOS's own prompt for the shell, as often as DIR meets the error
        # (after the two ignored errors DOS gets further than on a fresh
        # drive); Abort each time, and the shell goes on.
        self.m.type("DIR B:\r")
        # The command line stays on screen whatever DIR has reached by the
        # time the screen is read (DOS may already be asking).
        self.wait_for(lambda sc: any(t.rstrip() == "A:\\>DIR B:" for t in sc.texts()), "DIR started")
        prompts = 0
        for _ in range(6):
            got = self.wait_for(lambda sc: dos_asks(sc) or last_row(sc) == "A:\\>",
                                "DOS's critical-error prompt or the shell's", 20)
            if not dos_asks(got):
                break
            self.assertEqual(last_row(got), DOS_PROMPT)
            self.assertEqual(got.cursor, (last_index(got), DOS_PROMPT_COLUMN))
            prompts += 1
            self.m.type("a")
            self.wait_for(lambda sc: sc != got, "the answer taken")
        self.assertGreater(prompts, 0)
        self.assertEqual(last_row(got), "A:\\>")
        self.command("ECHO the shell goes on")


    def test_error_inside_a_popup_over_the_application(self):
        # The application has its own critical-error handler; the popup's
        # error goes to PopHelp's, and the application's is in place after.
        self.session(["CD CRIT", "\\POPHELP", "CD \\"], files={"CRIT\\START.TXT": START},
                     drive_b=True)
        app = self.start_app("D B")
        self.popup()
        self.expect(page(1), "the start page")
        self.key("Return")
        self.expect(message_box(page(1), BOX), "PopHelp's box", timeout=20)
        self.key("space")
        self.expect(page(1), "the box gone")
        self.leave_to_app(app)
        self.assert_clean_verdict()


if __name__ == "__main__":
    main()
