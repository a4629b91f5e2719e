"""FreeDOS: the hot key while another hardware interrupt is being served,
with nothing else pending.  As in test_hang_irq, SLOWKEY (loaded before
PopHelp) enables interrupts for the release of Backspace and waits two
ticks before it chains, over the test application's BIOS key wait; here
Ctrl stays down until the viewer shows, so no other key event is queued
while SLOWKEY waits and only the interrupt controller's in-service register
tells that the keyboard's interrupt has not ended.  The popup must wait for
that end: then the release of Ctrl and Down reach the viewer, and the
application gets its screen back and a clean verdict."""
import unittest

from freedos import main
from expected import start_page
from fdscenario import PROGRAMS, Scenario


class HeldCtrlBehindASlowKeyboardHandler(Scenario):
    def test_popup_after_the_keyboard_interrupt_with_ctrl_released_late(self):
        self.session(["SLOWKEY", "CD HELP", "\\POPHELP", "CD \\"], programs=PROGRAMS + ("SLOWKEY.COM",))
        app = self.start_app("B")
        self.m.key_down("ctrl")
        # Backspace released a moment after its press (QEMU times the hold),
        # so that the release reaches SLOWKEY while the request is pending.
        self.m.keys("BackSpace", hold=1)
        self.expect(start_page(2), "the first page, Ctrl still down")
        self.m.key_up("ctrl")
        self.key("Down")
        self.expect(start_page(3), "Down: keys reach the viewer")
        self.leave_to_app(app)
        verdict, typed = self.app_verdict(keys=("y",))
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(typed, b"B 1579\r\n")


if __name__ == "__main__":
    main()
