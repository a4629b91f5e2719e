"""Real DOS: PopHelp started in a memory block of each size around what its
start-up needs (__image_paras paragraphs: PSP to the top of the start-up
stack).  FITMEM.COM makes the largest free block exactly N paragraphs and
runs POPHELP.COM by EXEC; DOS gives the .COM that block with its stack at
the block's top.  Fitting the block to the image puts the header of the
freed rest there, so a start-up still on that stack once broke where the
block was one paragraph larger than the image.  Every size must end
cleanly: "Not enough memory" and exit code 1 below the image, installed
resident (with a working popup) from the image on."""
from freedos import dos_program, main
from expected import READY, banner, elf_symbols
from fdscenario import PROGRAMS, Scenario, at_prompt

IMAGE = elf_symbols(dos_program("POPHELP.COM.elf"))["__image_paras"]
SIZES = range(IMAGE - 1, IMAGE + 4)


class MemoryBlockSizes(Scenario):
    def test_start_in_blocks_around_the_image_size(self):
        for size in SIZES:
            with self.subTest(paragraphs=size, image=IMAGE):
                self.start_in(size)

    def start_in(self, size):
        report = "FITMEM %d: exit %d type %d" % ((size, 1, 0) if size < IMAGE else (size, 0, 3))
        try:
            self.session(["CD HELP", "\\FITMEM %d \\POPHELP.COM" % size, "CD \\"],
                         programs=PROGRAMS + ("FITMEM.COM",), wait=READY)
            sc = self.wait_for(at_prompt, "the prompt after FITMEM")
            out = [t.rstrip() for t in sc.texts()]
            if size < IMAGE:
                at = out.index("Not enough memory") if "Not enough memory" in out else None
                self.assertIsNotNone(at, "\n".join(out))
                self.assertEqual(out[at + 1], report, "\n".join(out))
            else:
                last = banner().decode("latin-1").split("\r\n")[-1]
                self.assertIn(last + report, out, "\n".join(out))
                self.popup()
                self.key("Escape")
                self.wait_for(lambda now: now == sc, "the prompt back after Esc")
        finally:
            self.m.close()


if __name__ == "__main__":
    main()
