"""Real-DOS scenario: the hot key during a long TYPE to the screen.  On
FreeDOS the popup comes between two of TYPE's writes and shows the start
page exactly; after Esc TYPE goes on, and its last lines stand on the screen
as in the file.  Those moments are a small share of TYPE's time (DOS and
the BIOS's video code hold the rest), and on a loaded host QEMU hands the
guest its timer ticks in bursts: a hot key may find none of its 36 ticks
free and be dropped, as it would be for a user, who presses it again; so
does the test, seeing the resident copy's request gone (read from guest
memory) with no viewer on the screen.  MS-DOS's TYPE keeps DOS busy nearly all the time (the
profile's type_leaves_dos_free): there the popup comes as on FreeDOS or the
hot key is dropped; either way TYPE ends as without it, no viewer comes up
late at the prompt, and the next hot key pops up."""
import unittest

from freedos import DOS, EXACT, dos_program, main
import stacks
from expected import elf_symbols, start_page
from fdscenario import Scenario, at_prompt

POPUP = start_page(2)


def shows_popup(sc):
    return not sc.differences(EXACT, POPUP)


HOT_KEY_TICKS = 36      # a hot key is served within about two seconds, or dropped
TRIES = 4               # hot keys during one TYPE on FreeDOS
SYMS = elf_symbols(dos_program("POPHELP.COM.elf"))


class LongType(Scenario):
    def ticks(self):
        return int.from_bytes(self.m.bda()[0x6C:0x70], "little")

    def flag(self, name):
        """A 16-bit variable of the resident copy, from guest memory."""
        psp = stacks.resident_psp(self.m.memory)
        at = (psp + SYMS["__data_delta"]) * 16 + SYMS[name]
        return int.from_bytes(self.m.memory(at, 2), "little")

    def request_waits(self):
        return self.flag("popup_request") != 0

    def dropped(self):
        """No hot key waiting and no popup under way."""
        return not self.request_waits() and not self.flag("popup_active")

    def test_popup_during_a_long_type(self):
        lines = ["line %04d of the long text %s" % (n, "." * (n % 40)) for n in range(3000)]
        self.session(["CD HELP", "\\POPHELP", "CD \\", "CLS"],
                     files={"LONG.TXT": "".join(t + "\r\n" for t in lines)})
        self.type_line("TYPE LONG.TXT")
        self.key("Return")
        self.wait_for(lambda sc: sc.text(sc.cursor[0] - 1).startswith("line ") and not at_prompt(sc),
                      "TYPE under way", settled=False)
        pressed = self.ticks()
        self.key("ctrl+BackSpace")
        if DOS.type_leaves_dos_free:
            for tries in range(1, TRIES + 1):
                if tries > 1:
                    pressed = self.ticks()
                    self.key("ctrl+BackSpace")      # dropped while TYPE goes on: again
                # Taken (or, in a burst of ticks, already taken and dropped).
                self.wait_for(lambda sc: shows_popup(sc) or at_prompt(sc) or self.request_waits()
                              or self.ticks() - pressed > HOT_KEY_TICKS + 1,
                              "hot key %d taken" % tries, timeout=30, settled=False)
                got = self.wait_for(lambda sc: shows_popup(sc) or at_prompt(sc) or self.dropped(),
                                    "the popup, or the hot key dropped", timeout=30, settled=False)
                if shows_popup(got) or at_prompt(got):
                    break
            self.expect(POPUP, "the popup after %d hot key(s)" % tries, timeout=30)
            self.key("Escape")
        else:
            got = self.wait_for(lambda sc: shows_popup(sc) or at_prompt(sc), "the popup or TYPE's end", 60)
            if shows_popup(got):
                # Within the hot key's time (the read of the screen takes a tick or two).
                self.assertLessEqual(self.ticks() - pressed, HOT_KEY_TICKS + 4, "a late popup")
                self.key("Escape")
        done = self.wait_for(at_prompt, "TYPE's end", timeout=60)
        # The screen scrolled on to the end of the file, as without the popup.
        self.assertEqual(done.cursor, (24, 4))
        self.assertEqual([t.rstrip() for t in done.texts()], lines[-23:] + ["", "A:\\>"])
        if not DOS.type_leaves_dos_free:
            # A request still waiting would be served at once at the prompt,
            # where DOS's idle interrupt comes all the time, before the shell
            # echoes what is typed; the next hot key is served.
            self.command("ECHO no late popup")
            self.popup()
            self.expect(POPUP, "the popup at the prompt")
            self.key("Escape")
            self.wait_for(at_prompt, "the prompt after Esc")


if __name__ == "__main__":
    main()
