"""The beep as POPHELP.COM plays it: beep() of the built program runs in a
CPU emulator, its port accesses answered and recorded.

What a user hears rests on the order of the port writes (the timer's
divisor, then port 61h's two low bits following the rotating pattern) and
on the delay the processor counts between two writes (cpu_delay): without
it the 16 steps pass in microseconds and nothing is heard.  The delay
cannot be timed here, but its turns can be counted: a step of N delay
turns costs at least N instructions between two writes.  Interrupts stay
off while the tone sounds and are on again after it.
"""
import unittest

from unicorn import UC_HOOK_CODE, UC_HOOK_INSN, UC_HOOK_INTR
from unicorn.x86_const import UC_X86_INS_IN, UC_X86_INS_OUT, UC_X86_REG_EAX, UC_X86_REG_EFLAGS

from program import IF, ZF, call, function

SPEAKER_BEFORE = 0x30           # what port 61h reads: timer gate and speaker off


class Beep:
    """One call of beep() with interrupts on; every port access as (port,
    value, out, instructions so far, interrupt flag).  The BIOS keyboard
    (INT 16h) has no key waiting; INT 28h does nothing."""

    def __init__(self, speaker=SPEAKER_BEFORE):
        self.speaker = speaker
        self.ports = []
        self.executed = 0
        mu = self.mu = function(0x0202)
        mu.hook_add(UC_HOOK_CODE, self.on_code)
        mu.hook_add(UC_HOOK_INTR, self.on_int)
        mu.hook_add(UC_HOOK_INSN, self.on_in, None, 1, 0, UC_X86_INS_IN)
        mu.hook_add(UC_HOOK_INSN, self.on_out, None, 1, 0, UC_X86_INS_OUT)
        call(mu, "_Z4beepv", 2000000)
        self.flags = mu.reg_read(UC_X86_REG_EFLAGS)

    def on_code(self, mu, address, size, _):
        self.executed += 1

    def on_int(self, mu, intno, _):
        if intno == 0x28:                   # DOS idle, given while no key waits
            return
        if intno != 0x16 or (mu.reg_read(UC_X86_REG_EAX) >> 8) & 0xFF not in (0x01, 0x11):
            raise AssertionError("INT %02Xh AX=%04X" % (intno, mu.reg_read(UC_X86_REG_EAX) & 0xFFFF))
        mu.reg_write(UC_X86_REG_EFLAGS, mu.reg_read(UC_X86_REG_EFLAGS) | ZF)

    def record(self, port, value, out):
        self.ports.append((port, value, out, self.executed, bool(self.mu.reg_read(UC_X86_REG_EFLAGS) & IF)))

    def on_in(self, mu, port, size, _):
        value = self.speaker if port == 0x61 else 0xFF
        self.record(port, value, False)
        return value

    def on_out(self, mu, port, size, value, _):
        self.record(port, value & 0xFF, True)


class beep(unittest.TestCase):
    def test_three_tones_each_step_as_long_as_its_delay(self):
        b = Beep()
        tones = [(0xFFFF, 1024, 2384), (0xFF3F, 1152, 1872), (0xFFFF, 1024, 2384)]
        want = []
        for pattern, _, divisor in tones:
            want += [(0x61, SPEAKER_BEFORE, False),
                     (0x43, 0xB6, True), (0x42, divisor & 0xFF, True), (0x42, divisor >> 8, True)]
            for step in range(17):          # the pattern's two low bits, rotated at each step
                bits = ((pattern >> step) | (pattern << (16 - step))) & 3
                want.append((0x61, SPEAKER_BEFORE | bits, True))
            want.append((0x61, SPEAKER_BEFORE, True))
        self.assertEqual([p[:3] for p in b.ports], want)
        self.assertFalse(any(p[4] for p in b.ports), "a port access with interrupts on")
        self.assertTrue(b.flags & IF, "interrupts on again after the beep")
        # Between two writes of a step at least one instruction per delay
        # turn; the speaker's last write follows the 16th step at once.
        for t, (_, delay, _) in enumerate(tones):
            writes = [at for port, _, out, at, _ in b.ports[t * 22:(t + 1) * 22] if out and port == 0x61]
            gaps = [later - earlier for earlier, later in zip(writes[:17], writes[1:17])]
            self.assertEqual(len(gaps), 16)
            self.assertTrue(all(g >= delay for g in gaps), "tone %d: steps of %s instructions, delay %d"
                            % (t + 1, sorted(set(gaps)), delay))

    def test_silent_while_the_program_has_the_speaker_or_channel_2(self):
        # A note held (gate and speaker on), channel 2 counting a delay (gate
        # alone), the speaker driven by hand (bit 1 alone): the divisor and
        # port 61h stay the program's, so nothing is written at all.
        for speaker in (0x33, 0x31, 0x32):
            with self.subTest(speaker=hex(speaker)):
                b = Beep(speaker)
                self.assertEqual([p[:3] for p in b.ports], [(0x61, speaker, False)] * 3)
                self.assertTrue(b.flags & IF, "interrupts on again after the beep")


if __name__ == "__main__":
    unittest.main(verbosity=2)
