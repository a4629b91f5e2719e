"""FreeDOS: what PopHelp leaves the hardware and the handlers around it.

- The interrupt controller: PopHelp reads the in-service register to tell
  whose interrupt it is in; afterwards port 20h must give the pending
  requests again, as programs expect.  PICMODE (interrupts disabled, port
  20h watched for the timer's request) prints the same before PopHelp and
  after a popup.
- A disk handler loaded before PopHelp (REC13) gets each BIOS disk call
  with the flags the program made it with, pushed and in the register:
  FLAGS13 makes calls with all arithmetic flags set and with none, and
  prints what REC13 saw, the same before and after PopHelp's start."""
import unittest

from freedos import main
from fdscenario import PROGRAMS, Scenario, at_prompt

TIMER_SEEN = b"timer request in port 20h\r\n"
FLAGS = b"FLAGS 08D7 PUSHED 08D7 REGISTER 08D7\r\nFLAGS 0002 PUSHED 0002 REGISTER 0002\r\n"


class LeftBehind(Scenario):
    def test_port_20h_gives_the_pending_requests_after_a_popup(self):
        self.session(["PICMODE > PIC0.TXT", "CD HELP", "\\POPHELP", "CD \\"],
                     programs=PROGRAMS + ("PICMODE.COM",))
        self.popup()
        self.key("Escape")
        self.wait_for(at_prompt, "the prompt after Esc")
        self.command("PICMODE > PIC1.TXT")
        self.m.quit()
        self.assertEqual(self.m.read("PIC0.TXT"), TIMER_SEEN, "before PopHelp")
        self.assertEqual(self.m.read("PIC1.TXT"), TIMER_SEEN, "after a popup")

    def test_a_disk_handler_below_gets_the_callers_flags(self):
        self.session(["REC13", "FLAGS13 > FLAGS0.TXT", "CD HELP", "\\POPHELP", "CD \\",
                      "FLAGS13 > FLAGS1.TXT"], programs=PROGRAMS + ("REC13.COM", "FLAGS13.COM"))
        self.m.quit()
        self.assertEqual(self.m.read("FLAGS0.TXT"), FLAGS, "before PopHelp")
        self.assertEqual(self.m.read("FLAGS1.TXT"), FLAGS, "through PopHelp's hook")


if __name__ == "__main__":
    main()
