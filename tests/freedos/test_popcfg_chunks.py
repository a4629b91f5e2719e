"""FreeDOS: POPCFG.COM reads a program in pieces of 2 KiB and keeps the
last bytes of each piece for the next, so that a configuration record whose
signature text runs across the end of a piece is found all the same.  The
records here start 13 bytes before the end of the first and of the second
piece (the signature's last byte is the first of the next piece) and right
after the first: POPCFG shows each one's settings and changes its hot key
there, and nowhere else."""
import unittest

from freedos import Machine, dos_program, main

SIZE = 6000
CASES = [2048 - 13, 4096 - 13, 2048]      # offsets of the record
SHIPPED = b"KEY=Ctrl+BS COLORS=1B,4A,20 MARKS=3C,3E\r\n"
ALT_H = b"KEY=Alt+H COLORS=1B,4A,20 MARKS=3C,3E\r\n"


def shipped_record():
    """POPHELP.COM's configuration record: signature, settings, terminator."""
    with open(dos_program("POPHELP.COM"), "rb") as f:
        data = f.read()
    at = data.index(b"resident start")
    return data[at:at + 22]


def program(record, at):
    """A stand-in program of SIZE varied bytes with the record at offset at."""
    filler = bytes((i * 7 + 3) % 251 for i in range(SIZE))
    return filler[:at] + record + filler[at + len(record):]


class RecordAcrossPieces(unittest.TestCase):
    def test_a_record_across_the_end_of_a_piece_is_found(self):
        record = shipped_record()
        changed = record[:14 + 5] + b"\x23\x08" + record[14 + 7:]     # Alt+H: scan 23h, Alt
        m = Machine()
        self.addCleanup(m.close)
        m.put_file("POPCFG.COM", dos_program("POPCFG.COM"))
        commands = []
        for i, at in enumerate(CASES):
            m.put("P%d.COM" % i, program(record, at))
            commands += ["POPCFG P%d.COM > S%d.TXT" % (i, i), "POPCFG P%d.COM KEY=Alt+H > K%d.TXT" % (i, i)]
        m.start(commands + ["ECHO --ready--"])
        m.wait_line("--ready--", timeout=30)
        m.quit()
        for i, at in enumerate(CASES):
            with self.subTest(at=at):
                self.assertEqual(m.read("S%d.TXT" % i), SHIPPED)
                self.assertEqual(m.read("K%d.TXT" % i), ALT_H)
                self.assertTrue(m.read("P%d.COM" % i) == program(changed, at), "only the hot key changed")


if __name__ == "__main__":
    main()
