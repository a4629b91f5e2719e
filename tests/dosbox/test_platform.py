"""DOSBox: every operation of platform/dos/ gives real DOS's and BIOS's results."""
import sys
import unittest

from dosbox import Session, dos_program

# The files PLATCHK.COM works on, as DOS names them ("\\" between parts):
# the file to read, the one to write, a subdirectory, 8.3 names that longer
# names are cut to, and names that are not 8.3 at all.
FILES = [("CHECK.DAT", "0123456789"), ("OUT.DAT", ".........."), ("SUB\\X.TXT", "x"),
         ("LONGNAME.DAT", "8.3 name"), ("LONGSUBD\\X.TXT", "x"),
         ("A B.TXT", "not 8.3"), ("A.B.TXT", "not 8.3"), ("LONGFILENAME.TXT", "not 8.3")]


# What PLATCHK.COM reports, in its order (see tests/dosbox/platchk.cpp).
# The name-* and cwd-* lines are the table that tests/test_sim.cpp's
# sim_names holds the simulated PC to.  FreeDOS differs in two lines:
# "cwd-blank [SUB ]" (its 47h gives back the blank that 3Bh was given) and
# "drive-z 02" (0Eh to a drive that does not exist changes nothing).
EXPECTED = """\
open-ok 0001
devinfo-file 0000
read 0004
read-text [0123]
read-rest 0006
read-eof 0000
close 0001
close-again 0000
read-closed FFFF
open-missing FFFF
open-write-missing FFFF
write 0007
read-writeonly FFFF
devinfo-nul 0080
devinfo-bad 0000
name-lower [0123]
name-long [8.3 ]
name-long-ext [0123]
name-long-both [8.3 ]
name-blank [0123]
name-blanks-in-dir [x]
name-long-dir [x]
name-host-blank [-]
name-host-dots [-]
name-host-long [-]
chdir-long 0001
cwd-long [LONGSUBD]
chdir-blank 0001
cwd-blank [SUB]
drive 02
drive-z 19
chdir-sub 0001
cwd [SUB]
chdir-missing 0000
chdir-root 0001
cwd-ok 0001
cwd-root []
psp-int20 20CD
delta 0001
indos 00
first-mcb 4D
psp-set 0001
psp-back 0001
dta-at-load 0001
dta-set 0001
vector-peek 0001
vector 56781234
break-on 01
break-off 00
free 0001
data-offset 1234
poke-word BEEF
poke-byte BE11
peek-byte BE
far-write 4E5A
far-read [fa]
find-bytes-end 0004
find-bytes 03A7
es-kept 0001
port 0001
irq-off 0000
irq-on 0200
video-mode 03
cursor 0005000A
cursor-shape 0F00
ega 0001
equipment-video 2
bda-seg 03
key-none 0000
key-waiting 0001
key-peeked 1E61
key-read 1E61
ticks-advance 0001
end 0000
"""

# What CRITCHK.COM reports (see tests/dosbox/critchk.cpp): the body got AX,
# DI, BP and SI as raised; the caller gets the body's AL as AX and every other
# register, segment, its stack and its flags back as they were.
CRIT_EXPECTED = """\
calls 0001
body-ax 8123
body-di D1D1
body-bp B1B1
body-si 5150
eax 1111003C
ebx 2222B0B0
ecx 3333C0C0
edx 4444D0D0
esi 55555150
edi 6666D1D1
ebp 7777B1B1
es 1234
ds-kept 1
ss-kept 1
esp-kept 1
carry 1
"""


class Platform(unittest.TestCase):
    maxDiff = None
    def test_every_operation_against_dosbox(self):
        with Session() as s:
            s.put_file("PLATCHK.COM", dos_program("PLATCHK.COM"))
            for name, data in FILES:
                s.put(name.replace("\\", "/"), data)
            self.assertTrue(s.run(["PLATCHK > OUT.TXT"]), s.log)
            out = (s.read("OUT.TXT") or b"").decode("latin-1").replace("\r\n", "\n")
            self.assertEqual(out, EXPECTED)
            self.assertEqual(s.exit_code(0), 7)
            # 3Dh with OPEN_WRITE writes over the start of the file, never truncates or creates.
            self.assertEqual(s.read("OUT.DAT"), b"written...")
            self.assertIsNone(s.read("NEW.DAT"))

    def test_critical_error_entry_on_a_foreign_stack(self):
        with Session() as s:
            s.put_file("CRITCHK.COM", dos_program("CRITCHK.COM"))
            self.assertTrue(s.run(["CRITCHK > OUT.TXT", "ECHO after> AFTER.TXT"]), s.log)
            out = (s.read("OUT.TXT") or b"").decode("latin-1").replace("\r\n", "\n")
            self.assertEqual(out, CRIT_EXPECTED)
            self.assertEqual(s.exit_code(0), 0)
            self.assertIsNotNone(s.read("AFTER.TXT"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
