"""Real DOS: programs that take the timer interrupt after PopHelp
(TIMEHOG.COM, which counts ticks in 0040:00F0 and polls the keyboard
through the BIOS, with no DOS call, until it reads a 'q').

- A music player's kind (TIMEHOG C): its INT 08h handler sets up a stack of
  its own at every entry and calls the vector it found with pushf / far
  call.  A popup from such a tick would run inside the handler, and the
  next tick would reset the stack under it (the program killed or the PC
  frozen).  The hot key over it pops up nowhere inside it: the request is
  dropped after about two seconds, the program's screen never changes, it
  goes on counting and ends normally, and PopHelp still pops up at the
  prompt afterwards.
- A game's kind (TIMEHOG N): its handler never chains, so nothing of
  PopHelp's timer code runs and the BIOS's clock stands still.  The hot key
  during it waits; once the game has read its 'q' and ended, the request is
  over: no viewer jumps up over the shell."""
import struct

from freedos import main
from fdscenario import PROGRAMS, Scenario, at_prompt

COUNT = 0x4F0


class TimerHogs(Scenario):
    def count(self):
        return struct.unpack("<H", self.m.memory(COUNT, 2))[0]

    def start_hog(self, how):
        self.session(["CD HELP", "\\POPHELP", "CD \\"], programs=PROGRAMS + ("TIMEHOG.COM",))
        self.type_line("TIMEHOG " + how)
        self.key("Return")
        return self.wait_for(lambda sc: sc.cursor[1] == 0 and sc.text(sc.cursor[0] - 1).rstrip() == "counting",
                             "TIMEHOG counting")

    def end_hog(self, counting):
        self.key("q")
        done = self.wait_for(at_prompt, "TIMEHOG to end", timeout=15)
        line = done.text(counting.cursor[0]).rstrip()
        self.assertRegex(line, r"^count \d+$", "TIMEHOG's last line")
        return done

    def test_timer_handler_on_its_own_stack_never_has_the_popup_inside_it(self):
        counting = self.start_hog("C")
        self.assertFalse(self.request_raised(), "a request before the hot key")
        self.key("ctrl+BackSpace")
        # Pending for two seconds of the guest's time only, which a starved
        # test can miss between two reads: what the request leaves behind is
        # looked for instead.
        got = self.wait_for(lambda sc: self.request_raised() or "F1=HELP" in sc.text(24),
                            "the request raised", settled=False)
        self.assertNotIn("F1=HELP", got.text(24), "the viewer came up inside TIMEHOG's timer handler")
        start = self.count()
        self.wait_for(lambda sc: self.popup_request() == 0, "the request dropped", timeout=15)
        self.expect_same(counting, "TIMEHOG's screen, untouched")
        self.assertGreater(self.count(), start, "TIMEHOG counted the ticks meanwhile")
        now = self.count()
        self.wait_for(lambda sc: self.count() > now + 18, "TIMEHOG counting on", settled=False)
        self.end_hog(counting)
        self.popup()                        # PopHelp is sound after it
        self.key("Escape")
        self.wait_for(at_prompt, "the prompt after Esc")

    def test_request_made_during_a_game_that_holds_the_timer_is_over_when_it_ends(self):
        counting = self.start_hog("N")
        self.key("ctrl+BackSpace")
        self.wait_for(lambda sc: self.popup_request() == 1, "the request pending", settled=False)
        start = self.count()
        self.wait_for(lambda sc: self.count() > start + 40, "the game's ticks", settled=False)
        self.assertEqual(self.popup_request(), 1, "nothing of PopHelp's timer code ran meanwhile")
        self.end_hog(counting)
        # The request is gone at the first tick or idle call after the game;
        # a viewer would have been started by then.
        self.wait_for(lambda sc: self.popup_request() == 0, "the request over", settled=False)
        done = self.command("REM the shell's")
        self.assertNotIn("F1=HELP", done.text(24), "a viewer over the shell")
        self.popup()                        # the next hot key pops up
        self.key("Escape")
        self.wait_for(at_prompt, "the prompt after Esc")


if __name__ == "__main__":
    main()
