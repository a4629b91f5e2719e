"""DOSBox: the hot key over a program whose timer handler, hooked after
PopHelp, sets up a stack of its own at every entry and calls the vector it
found with pushf / far call (TIMEHOG.COM C S, a music player's kind, which
shows its tick count at the end of row 0).  A popup from such a tick would
run inside that handler (in DOSBox the program stopped).  The hot key pops
up nowhere inside it: TIMEHOG counts on past the request's two seconds
with no viewer over it, ends normally on its 'q', and the hot key pops up
at the prompt afterwards.  (tests/freedos/test_timer_hogs.py reads the
request itself from guest memory.)"""
import re
import unittest

from scenario import PROGRAMS, Scenario

COUNT = re.compile(r"(\d{5})$")


def shown_count(sc):
    found = COUNT.search(sc.text(0).rstrip())
    return int(found.group(1)) if found else None


class TimerHog(Scenario):
    def test_timer_handler_on_its_own_stack_never_has_the_popup_inside_it(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"], programs=PROGRAMS + ("TIMEHOG.COM",))
        self.s.type_echoed("TIMEHOG C S", self.glyphs)
        self.s.keys("Return")
        got = self.wait_for(lambda sc: shown_count(sc) is not None
                            and any(t.rstrip() == "counting" for t in sc.texts()), "TIMEHOG counting")
        self.s.keys("ctrl+BackSpace")
        start = shown_count(got)
        # Well past the two seconds (36 ticks) a request may wait.
        got = self.wait_for(lambda sc: "F1=HELP" in sc.text(24) or (shown_count(sc) or 0) > start + 90,
                            "TIMEHOG counting on", timeout=30)
        self.assertNotIn("F1=HELP", got.text(24), "the viewer came up inside TIMEHOG's timer handler")
        self.s.keys("q")
        # (a single shot may catch the cursor blinked off: then none is read)
        self.wait_for(lambda sc: any(re.match(r"count \d+$", t.rstrip()) for t in sc.texts())
                      and sc.cursor is not None and sc.text(sc.cursor[0]).startswith("C:\\>"),
                      "TIMEHOG's end")
        self.popup()
        self.s.keys("Escape")
        self.wait_for(lambda sc: "F1=HELP" not in sc.text(24), "the viewer gone")


if __name__ == "__main__":
    unittest.main()
