"""Real DOS: the hot key while DOS shows its own "Abort, Retry, Fail?" prompt
(DIR B: with no diskette).  DOS's critical-error flag is set then (InDOS is
0 on FreeDOS, 1 on MS-DOS, whose shell reads the answer through INT 21h); a
popup started inside DOS's critical-error handler left the shell unable to
take the answer.  The popup waits while the prompt stands, ticks
pass, and DOS takes the answers; the answer typed for DOS after the hot key
ends the request (dropped, with the tone: the user has moved on), so no
viewer comes up after it.  The shell goes on, and the next hot key pops up."""
import time
import unittest

from freedos import main
from fdscenario import DOS_PROMPT, Scenario, last_index, last_row


def popup_shown(sc):
    return "F1=HELP" in sc.text(24)


class HotKeyAtDosPrompt(Scenario):
    def ticks(self):
        return int.from_bytes(self.m.bda()[0x6C:0x70], "little")

    def test_hot_key_while_dos_asks_abort_retry_fail(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"], drive_b=True)
        self.m.type("DIR B:\r")
        self.wait_for(lambda sc: last_row(sc) == DOS_PROMPT, "DOS's critical-error prompt", 20)
        self.key("ctrl+BackSpace")
        start = self.ticks()
        while self.ticks() < start + 5:     # five ticks pass with the request pending
            time.sleep(0.02)
        got = self.wait_for(lambda sc: last_row(sc) == DOS_PROMPT and not popup_shown(sc),
                            "DOS's prompt still there, no popup", 5)
        # DIR may meet the error more than once.
        popups = prompts = 0
        for _ in range(12):
            got = self.wait_for(lambda sc: popup_shown(sc) or last_row(sc) in (DOS_PROMPT, "A:\\>"),
                                "DOS's prompt, the popup or the shell's prompt", 20)
            if popup_shown(got):
                popups += 1
                self.key("Escape")
                self.wait_for(lambda sc: not popup_shown(sc), "the popup gone")
            elif last_row(got) == DOS_PROMPT:
                prompts += 1
                self.m.type("a")
                self.wait_for(lambda sc: sc.cursor != got.cursor or popup_shown(sc), "the answer taken")
            else:
                break
        self.assertEqual(popups, 0, "a viewer came up after the answer typed for DOS")
        self.assertGreater(prompts, 0)
        self.wait_for(lambda sc: self.popup_request() == 0, "the request over", settled=False)
        got = self.command("ECHO the shell goes on")
        self.assertIn("the shell goes on", [t.rstrip() for t in got.texts()])
        self.assertFalse(popup_shown(got))
        self.popup()
        self.key("Escape")
        self.wait_for(lambda sc: not popup_shown(sc), "the popup gone")


if __name__ == "__main__":
    main()
