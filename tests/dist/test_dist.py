"""The downloads of make dist, as a DOS user gets them: POPHELP.ZIP laid out
as a FreeDOS package, POPHELP.IMG a 1.44 MB diskette ready to run, and every
file in both the one the build made (programs) or the source holds (help
set, with README, licence and metadata as DOS text).  README.TXT fits one
screen and its install recipe, in DOS's own commands, copies every
directory of the diskette, in the same words as the help set's SETUP.TXT."""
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


def source_text(*parts):
    return dos_text(os.path.join(SOURCE, *parts))


# The hard-disk recipe: its lines from the first MD to PopHelp's start.
RECIPE = re.compile(r"^ *(C:\\> MD .*?C:\\POPHELP> POPHELP)$", re.M | re.S)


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
            "DOC/POPHELP/LICENSE.TXT": source_text("LICENSE"),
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
        for name in ("DOC/POPHELP/README.TXT", "DOC/POPHELP/LICENSE.TXT", "APPINFO/POPHELP.LSM"):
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
        self.assertEqual(fields.get("Copying-policy"), "MIT")

    def test_readme_fits_one_screen(self):
        # TYPE README.TXT on a DOS without a pager: the command line, the
        # text and the next prompt on one 25-line screen.
        lines = self.zip.read("DOC/POPHELP/README.TXT").decode("ascii").split("\r\n")[:-1]
        self.assertLessEqual(len(lines), 23, "README.TXT scrolls past")


class Licence(unittest.TestCase):
    """MIT: the file at the top of the source, named where a user looks."""

    def test_named_in_the_source_the_readme_and_what_dos_users_get(self):
        text = read(os.path.join(SOURCE, "LICENSE")).decode("ascii")
        self.assertEqual(text.splitlines()[:3], ["MIT License", "", "Copyright (c) 2026 The PopHelp developers"])
        self.assertIn("THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND", text)
        with open(os.path.join(SOURCE, "README.md")) as f:
            self.assertTrue("MIT licence" in f.read(), "README.md names the licence")
        self.assertIn("MIT licence: LICENSE.TXT", read(os.path.join(SOURCE, "dist", "README.TXT")).decode())
        self.assertIn(b"MIT licence", read(os.path.join(SOURCE, "helpset", "SETUP.TXT")))


class Recipe(unittest.TestCase):
    """The hard-disk recipe of README.TXT and SETUP.TXT (run on FreeDOS by
    tests/freedos/test_popcfg.py)."""

    def recipe(self, *parts):
        found = RECIPE.findall(read(os.path.join(SOURCE, *parts)).decode("ascii").replace("\r", ""))
        self.assertEqual(len(found), 1, parts)
        return [line.strip() for line in found[0].split("\n")]

    def test_same_commands_in_readme_and_setup_and_every_directory_copied(self):
        readme = self.recipe("dist", "README.TXT")
        self.assertEqual(self.recipe("helpset", "SETUP.TXT"), readme)
        # Only DOS's own commands: nothing a boot floppy lacks.
        self.assertEqual(readme[-1], "C:\\POPHELP> POPHELP")
        for line in readme[:-1]:
            self.assertRegex(line, r"^C:\\> (MD|COPY|FOR %D IN \([A-Z ]+\) DO (MD|COPY)|CD) ", line)
        lists = {re.search(r"\((.*)\)", l).group(1) for l in readme if l.startswith("C:\\> FOR")}
        self.assertEqual(len(lists), 1, "both FOR lines name the same directories")
        dirs = sorted(d for d in os.listdir(os.path.join(SOURCE, "helpset"))
                      if os.path.isdir(os.path.join(SOURCE, "helpset", d)))
        self.assertEqual(sorted(lists.pop().split()), dirs, "every directory of the diskette")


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
            "LICENSE.TXT": source_text("LICENSE"),
        })
        self.assertEqual(sorted(got), sorted(want))
        for name in want:
            self.assertTrue(got[name] == want[name], name + " is not the build's file")


if __name__ == "__main__":
    unittest.main()
