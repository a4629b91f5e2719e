"""Real DOS: POPHELP.COM's console output and exit codes at start, byte for
byte, redirected to files (a real DOS writes them out even though the
resident program keeps its copy of the handle)."""
import unittest

from freedos import Machine, dos_program, exit_code_line, main
from expected import START_TEXT, banner

BANNER = banner()

HELLO = b"Hello from the start-up code\r\ndata ok\r\n"


class Startup(unittest.TestCase):
    def run_commands(self, files, commands):
        """Boots with the files and runs the commands, each followed by its
        exit code into RC<n>.TXT; returns the machine after QEMU has quit."""
        m = Machine()
        self.addCleanup(m.close)
        for name in ("POPHELP.COM", "HELLO.COM"):
            m.put_file(name, dos_program(name))
        for name, data in files.items():
            m.put(name, data)
        lines = []
        for i, c in enumerate(commands):
            lines += [c, exit_code_line(i)]
        m.start(lines + ["CD \\", "ECHO --ready--"])
        m.wait_line("--ready--", timeout=20)
        m.quit()
        return m

    def test_start_document_here_then_a_second_start(self):
        # HELLO afterwards: DOS still runs programs with PopHelp resident.
        m = self.run_commands({"START.TXT": START_TEXT},
                              ["POPHELP > OUT0.TXT", "POPHELP > OUT1.TXT", "HELLO > OUT2.TXT"])
        self.assertEqual(m.read("OUT0.TXT"), BANNER)
        self.assertEqual(m.exit_code(0), 0)
        self.assertEqual(m.read("OUT1.TXT"), BANNER)      # the banner and nothing else
        self.assertEqual(m.exit_code(1), 0)
        self.assertEqual(m.read("OUT2.TXT"), HELLO)
        self.assertEqual(m.exit_code(2), 3)

    def test_no_start_document_then_one_in_its_subdirectory(self):
        m = self.run_commands({"NOSTART\\OTHER.TXT": START_TEXT, "SUB\\STA\\START.TXT": START_TEXT},
                              ["CD \\NOSTART", "\\POPHELP > \\OUT1.TXT",
                               "CD \\SUB", "\\POPHELP > \\OUT3.TXT"])
        self.assertEqual(m.read("OUT1.TXT"), b"START.TXT: FILE NOT FOUND\r\n")
        self.assertEqual(m.exit_code(1), 1)
        self.assertEqual(m.read("OUT3.TXT"), BANNER)
        self.assertEqual(m.exit_code(3), 0)


if __name__ == "__main__":
    main()
