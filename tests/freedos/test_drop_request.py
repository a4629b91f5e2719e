"""Real DOS: the hot key while a program reads the console through DOS's
function 3Fh (COPY CON): DOS is busy and issues no idle interrupt, so the
request cannot start.  After about two seconds it is dropped (with a short
tone), and no viewer comes up later, when the read ends, to take the keys
typed for the program: the file gets exactly what was typed."""

from freedos import main
from fdscenario import Scenario, at_prompt

TYPED = "hello there"


class DroppedRequest(Scenario):
    def test_hot_key_during_a_console_read_is_dropped_not_served_later(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"])
        self.type_line("COPY CON TYPED.TXT")
        row = self.screen().cursor[0]
        self.key("Return")
        self.wait_for(lambda sc: sc.cursor[0] > row and not at_prompt(sc), "COPY reading the console")
        self.assertFalse(self.request_raised(), "a request before the hot key")
        self.key("ctrl+BackSpace")
        # Pending for two seconds of the guest's time only, which a starved
        # test can miss between two reads: what it leaves behind is looked for.
        self.wait_for(lambda sc: self.request_raised(), "the request raised", settled=False)
        self.wait_for(lambda sc: self.popup_request() == 0, "the request dropped", timeout=15)
        self.assertNotIn("F1=HELP", self.screen().text(24), "no viewer while COPY reads")
        self.type_line_raw(TYPED)
        self.key("Return")
        self.key("ctrl+z")
        self.key("Return")
        done = self.wait_for(at_prompt, "COPY's end", timeout=20)
        self.assertNotIn("F1=HELP", done.text(24))
        self.command("REM the shell's")     # no viewer now either
        self.m.quit()
        self.assertEqual(self.m.read("TYPED.TXT"), (TYPED + "\r\n").encode())

    def type_line_raw(self, text):
        """Types text for the program (not the prompt), a few keys at a time,
        each lot once echoed on the screen."""
        for n in range(0, len(text), 3):
            self.m.type(text[n:n + 3], hold=10)
            self.wait_for(lambda sc: sc.text(sc.cursor[0])[:sc.cursor[1]].endswith(text[:n + 3]),
                          "%r typed" % text[:n + 3])


if __name__ == "__main__":
    main()
