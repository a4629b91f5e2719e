"""The downloads of make dist, as a DOS user gets them: POPHELP.ZIP laid out
as a FreeDOS package, POPHELP.IMG a 1.44 MB diskette ready to run, and every
file in both the one the build made (programs) or the source holds (help
set, with README and metadata as DOS text)."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
import zipfile

SOURCE = os.environ.get("POPHELP_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("POPHELP_BUILD", os.path.join(SOURCE, "build"))
DIST = os.path.join(BUILD, "dist")
DOS_NAME = re.compile(r"^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def dos_text(path):
    """A source text file as the package ships it: CR LF line ends."""
    return read(path).replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def helpset():
    """{relative DOS path: bytes} of the help set in the source."""
    root = os.path.join(SOURCE, "helpset")
    files = {}
    for d, _, names in os.walk(root):
        for n in names:
            p = os.path.join(d, n)
            files[os.path.relpath(p, root).replace(os.sep, "/")] = read(p)
    return files


def program(name):
    return read(os.path.join(BUILD, "dos", name))


class Package(unittest.TestCase):
    def setUp(self):
        self.zip = zipfile.ZipFile(os.path.join(DIST, "POPHELP.ZIP"))
        self.addCleanup(self.zip.close)

    def expected(self):
        files = {
            "APPINFO/POPHELP.LSM": dos_text(os.path.join(SOURCE, "dist", "POPHELP.LSM")),
            "BIN/POPHELP.COM": program("POPHELP.COM"),
            "BIN/POPCFG.COM": program("POPCFG.COM"),
            "DOC/POPHELP/README.TXT": dos_text(os.path.join(SOURCE, "dist", "README.TXT")),
            "HELP/POPHELP/DEMO.COM": program("DEMO.COM"),
        }
        for name, data in helpset().items():
            files["HELP/POPHELP/" + name] = data
        return files

    def test_layout_and_every_file(self):
        infos = [i for i in self.zip.infolist() if not i.is_dir()]
        got = {i.filename: self.zip.read(i) for i in infos}
        want = self.expected()
        self.assertEqual(sorted(got), sorted(want))
        for name in want:
            self.assertTrue(got[name] == want[name], name + " is not the build's file")
        for i in self.zip.infolist():
            for part in i.filename.rstrip("/").split("/"):
                self.assertRegex(part, DOS_NAME, i.filename)
            # FreeDOS's package tools unpack deflate (and LZMA); plain zip tools too.
            self.assertIn(i.compress_type, (zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED), i.filename)
        # Only the package directories at the top: nothing outside the install target.
        tops = {i.filename.split("/")[0] for i in self.zip.infolist()}
        self.assertEqual(tops, {"APPINFO", "BIN", "DOC", "HELP"})

    def test_readme_and_metadata_are_dos_text(self):
        for name in ("DOC/POPHELP/README.TXT", "APPINFO/POPHELP.LSM"):
            data = self.zip.read(name)
            self.assertTrue(data.endswith(b"\r\n"), name)
            self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), name + ": LF without CR")
            self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), name + ": CR without LF")
            for line in data.split(b"\r\n"):
                self.assertLessEqual(len(line), 79, line)
                self.assertTrue(all(0x20 <= c < 0x7F for c in line), line)
        lsm = self.zip.read("APPINFO/POPHELP.LSM").decode("ascii").split("\r\n")
        self.assertEqual(lsm[0], "Begin3")
        self.assertEqual(lsm[-2:], ["End", ""])
        fields = dict(re.match(r"^([A-Za-z-]+):\s*(.*)$", l).groups() for l in lsm[1:-2]
                      if not l.startswith(" "))
        self.assertEqual(fields["Title"], "PopHelp")
        for key in ("Version", "Entered-date", "Description", "Author", "Platforms"):
            self.assertTrue(fields.get(key), key)


class Diskette(unittest.TestCase):
    def setUp(self):
        self.image = os.path.join(DIST, "POPHELP.IMG")
        self.dir = tempfile.mkdtemp(prefix="pophelp-dist-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_a_144_mb_fat12_diskette(self):
        data = read(self.image)
        self.assertEqual(len(data), 1474560)
        bytes_per_sector, = struct.unpack_from("<H", data, 11)
        total_sectors, media = struct.unpack_from("<HB", data, 19)
        self.assertEqual((bytes_per_sector, total_sectors, media), (512, 2880, 0xF0))
        self.assertEqual(data[510:512], b"\x55\xAA")

    def test_programs_and_help_set_in_its_root(self):
        subprocess.run(["mcopy", "-s", "-n", "-i", self.image, "::/*", self.dir + "/"],
                       check=True, stdout=subprocess.DEVNULL)
        got = {}
        for d, _, names in os.walk(self.dir):
            for n in names:
                p = os.path.join(d, n)
                got[os.path.relpath(p, self.dir).replace(os.sep, "/")] = read(p)
        want = dict(helpset())
        want.update({
            "POPHELP.COM": program("POPHELP.COM"),
            "POPCFG.COM": program("POPCFG.COM"),
            "DEMO.COM": program("DEMO.COM"),
            "README.TXT": dos_text(os.path.join(SOURCE, "dist", "README.TXT")),
        })
        self.assertEqual(sorted(got), sorted(want))
        for name in want:
            self.assertTrue(got[name] == want[name], name + " is not the build's file")


if __name__ == "__main__":
    unittest.main()
