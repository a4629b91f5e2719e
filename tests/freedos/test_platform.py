"""Real DOS: PLATCHK's and CRITCHK's tables, the same as in DOSBox (the tables
are tests/dosbox/test_platform.py's) except where the DOSes or the machines
differ, each difference named here or in the DOS's profile."""
import importlib.util
import os
import sys
import unittest

from freedos import DOS, HERE, Machine, dos_program, exit_code_line, main

sys.path.insert(0, os.path.join(HERE, "..", "dosbox"))
_spec = importlib.util.spec_from_file_location("dosbox_platform",
                                               os.path.join(HERE, "..", "dosbox", "test_platform.py"))
dosbox_platform = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(dosbox_platform)

# Lines that read otherwise on this machine, booted from A: with no hard
# disk, and on this DOS (its profile's platform_lines).
MACHINE_LINES = {
    "drive": "00",           # the boot drive A: (DOSBox's C:)
    "drive-z": "00",         # no Z: here; selecting it (and C:) changes nothing
}
DOS_LINES = dict(MACHINE_LINES, **DOS.platform_lines)


def table(text, changes):
    names = [line.partition(" ")[0] for line in text.splitlines()]
    assert set(changes) <= set(names), set(changes) - set(names)
    out = []
    for line in text.splitlines():
        name, _, value = line.partition(" ")
        out.append("%s %s" % (name, changes.get(name, value)))
    return "\n".join(out) + "\n"


class Platform(unittest.TestCase):
    maxDiff = None

    def test_every_operation_against_a_real_dos(self):
        m = Machine()
        self.addCleanup(m.close)
        for name in ("PLATCHK.COM", "CRITCHK.COM"):
            m.put_file(name, dos_program(name))
        for name, data in dosbox_platform.FILES:
            m.put(name, data)
        m.start(["PLATCHK > OUT.TXT", exit_code_line(0), "CRITCHK > CRIT.TXT", exit_code_line(1),
                 "ECHO after> AFTER.TXT", "ECHO --ready--"])
        m.wait_text("--ready--", timeout=30)
        m.quit()
        out = (m.read("OUT.TXT") or b"").decode("latin-1").replace("\r\n", "\n")
        self.assertEqual(out, table(dosbox_platform.EXPECTED, DOS_LINES))
        self.assertEqual(m.exit_code(0), 7)
        # 3Dh with OPEN_WRITE writes over the start of the file, never truncates or creates.
        self.assertEqual(m.read("OUT.DAT"), b"written...")
        self.assertIsNone(m.read("NEW.DAT"))
        crit = (m.read("CRIT.TXT") or b"").decode("latin-1").replace("\r\n", "\n")
        self.assertEqual(crit, dosbox_platform.CRIT_EXPECTED)
        self.assertEqual(m.exit_code(1), 0)
        self.assertEqual(m.read("AFTER.TXT"), b"after\r\n")


if __name__ == "__main__":
    main()
