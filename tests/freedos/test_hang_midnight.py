"""Real DOS: midnight while the viewer is up.  The viewer reads the tick
count while it waits for keys; BIOS function 1Ah/00h would take the BIOS's
midnight flag, by which DOS advances its date, and a day was lost.  With the
clock set to 23:59:50 and the viewer left up past midnight, the flag is
still there, and afterwards DATE shows the next day."""
import datetime
import re
import time
import unittest

from freedos import main
from fdscenario import Scenario, at_prompt

DATE = re.compile(r"Current date is (\w{3}) (\d\d)-(\d\d)-(\d{4})")


class Midnight(Scenario):
    def ticks_and_flag(self):
        bda = self.m.bda()
        return int.from_bytes(bda[0x6C:0x70], "little"), bda[0x70]

    def dos_date(self):
        """DATE at the prompt: the date it shows (Enter keeps it)."""
        self.m.type("DATE\r")
        got = self.wait_for(lambda sc: any(DATE.search(t) for t in sc.texts()) and "new date" in
                            " ".join(sc.texts()), "DATE's question")
        shown = [DATE.search(t) for t in got.texts() if DATE.search(t)][-1]
        self.key("Return")
        self.wait_for(at_prompt, "the prompt after DATE")
        self.command("CLS")
        day, month, dd, yyyy = shown.groups()
        return day, datetime.date(int(yyyy), int(month), int(dd))

    def test_viewer_up_across_midnight_dos_date_goes_on(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"])
        _, before = self.dos_date()
        self.command("TIME 23:59:50")
        self.popup()
        end = time.time() + 40
        ticks, flag = self.ticks_and_flag()
        while ticks > 0x100000:             # until the count has gone back to 0
            self.assertLess(time.time(), end, "midnight did not come")
            time.sleep(0.05)
            ticks, flag = self.ticks_and_flag()
        self.assertTrue(self.screen().text(24).find("F1=HELP") >= 0, "the viewer was up at midnight")
        self.assertNotEqual(flag, 0, "the BIOS's midnight flag left for DOS")
        self.key("Escape")
        self.wait_for(lambda sc: "F1=HELP" not in sc.text(24) and at_prompt(sc), "the prompt after Esc")
        day, after = self.dos_date()
        self.assertEqual(after, before + datetime.timedelta(days=1))
        self.assertEqual(day, after.strftime("%a"))


if __name__ == "__main__":
    main()
