"""Real DOS: the popup over a program that shows video page 1 (PAGEONE.COM,
waiting for a key through the BIOS, with text of its own on pages 0 and 1
and a cursor of its own on each).  The viewer must show on the page that is
shown, read from the video memory the BIOS data area names (offset at
0040:004E, page at 0040:0062); after Esc the video memory of the pages, both
pages' cursors, the cursor shape and the page shown are exactly as before."""
import struct

from freedos import main
from expected import PAGEONE_CURSORS, doc_lines, link_at, pageone_cells as page_cells, text_page
from fdscenario import PROGRAMS, Scenario, at_prompt

START = doc_lines("START.TXT")
PAGES_BYTES = 4 * 4096                  # pages 0-3 of mode 3 (16 KB, as on a CGA)


def video_state(bda):
    """What a program relies on of the BIOS's video state: the cursors of
    all 8 pages, the cursor shape, the page shown and its offset."""
    cursors = [(bda[0x51 + 2 * p], bda[0x50 + 2 * p]) for p in range(8)]
    return {"cursors": cursors, "shape": struct.unpack_from("<H", bda, 0x60)[0],
            "page": bda[0x62], "offset": struct.unpack_from("<H", bda, 0x4E)[0]}


class ShownPage(Scenario):
    def test_viewer_on_the_page_shown_and_every_page_back(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"], programs=PROGRAMS + ("PAGEONE.COM",))
        self.m.type("PAGEONE\r")
        shown = self.expect(page_cells(1), "page 1 shown", page="active")
        self.assertEqual(self.m.bda()[0x62], 1, "PAGEONE shows page 1")
        self.assertEqual(shown.cursor, PAGEONE_CURSORS[1])
        self.assertEqual(self.screen(page=0).pairs(), page_cells(0), "page 0 keeps its text")
        video, bda = self.m.snapshot(PAGES_BYTES)
        before = video_state(bda)
        self.assertEqual(before["cursors"][:2], [PAGEONE_CURSORS[0], PAGEONE_CURSORS[1]])
        self.assertEqual(before["shape"], 0x0507)

        self.key("ctrl+BackSpace")
        self.expect(text_page(START, "START.TXT", 0, 2, link_at(START, 2)),
                    "the viewer on the page shown", page="active")
        self.key("Escape")

        def back(_sc):
            v, b = self.m.snapshot(PAGES_BYTES)
            return v == video and video_state(b) == before
        try:
            self.m.wait_for(back, "pages, cursors and shape back")
        except AssertionError:
            v, b = self.m.snapshot(PAGES_BYTES)
            changed = [i for i in range(PAGES_BYTES) if v[i] != video[i]]
            self.assertEqual(video_state(b), before, "cursors, shape and page after Esc")
            self.fail("%d bytes of video memory changed after Esc, the first at B800:%04X "
                      "(page %d, row %d, column %d)" % (len(changed), changed[0], changed[0] // 4096,
                                                        changed[0] % 4096 // 160, changed[0] % 160 // 2))
        self.key("y")                    # PAGEONE shows page 0 and waits again
        got = self.expect(page_cells(0), "page 0 shown as PAGEONE left it", page="active")
        self.assertEqual((self.m.bda()[0x62], got.cursor), (0, PAGEONE_CURSORS[0]))
        self.key("y")
        self.wait_for(at_prompt, "the prompt after PAGEONE", page="active")


if __name__ == "__main__":
    main()
