"""Real DOS: the hot key while another hardware interrupt is being served.
SLOWKEY, loaded before PopHelp, gets the keys PopHelp passes on; for the
release of Backspace it enables interrupts and waits two ticks before it
chains: the release of the hot key keeps IRQ 1 in service while ticks
come, with the test application waiting for a key through the BIOS (InDOS
0).  A popup started there would never see another key; it must start once
the keyboard's interrupt has ended, take keys, and give the application
back its screen and a clean verdict.  Twice: with the hot key's press and
release close together (the release queued behind the press), and with
Ctrl held down until the viewer shows, so that no other key event is
queued while SLOWKEY waits and only the interrupt controller's in-service
register tells that the keyboard's interrupt has not ended."""
from freedos import main
from expected import start_page
from fdscenario import PROGRAMS, Scenario


class SlowKeyboardHandler(Scenario):
    def popup_behind_slowkey(self, press, release=lambda: None):
        self.session(["SLOWKEY", "CD HELP", "\\POPHELP", "CD \\"], programs=PROGRAMS + ("SLOWKEY.COM",))
        app = self.start_app("B")
        press()
        self.expect(start_page(2), "the first page")
        release()
        self.key("Down")
        self.expect(start_page(3), "Down: keys reach the viewer")
        self.leave_to_app(app)
        verdict, typed = self.app_verdict(keys=("y",))
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(typed, b"B 1579\r\n")

    def test_popup_over_a_bios_wait_behind_a_slow_keyboard_handler(self):
        # Press and release of the hot key close together, so that the
        # release reaches SLOWKEY while the request is still pending.
        self.popup_behind_slowkey(lambda: self.m.keys("ctrl+BackSpace", hold=1))

    def test_popup_after_the_keyboard_interrupt_with_ctrl_released_late(self):
        def press():
            self.m.key_down("ctrl")
            # Backspace released a moment after its press (QEMU times the
            # hold), so that the release reaches SLOWKEY while the request
            # is pending; Ctrl stays down until the viewer shows.
            self.m.keys("BackSpace", hold=1)
        self.popup_behind_slowkey(press, release=lambda: self.m.key_up("ctrl"))


if __name__ == "__main__":
    main()
