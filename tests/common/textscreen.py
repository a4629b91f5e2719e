"""The 80 x 25 text screen of a guest, as the tests compare it: cells of
(character, foreground, background, blink), the cursor, and whether attribute
bit 7 means blinking.  DOSBox's screens come from screenshots (tests/dosbox/
screen.py turns pixels into cells); FreeDOS's come straight from video memory
and the BIOS data area (tests/freedos/freedos.py), so they are exact and
`EXACT` stands in for a glyph table there."""

ROWS, COLS = 25, 80


class Exact:
    """The `canonical` of a glyph table for screens read from memory: every
    character and attribute is what it is."""

    @staticmethod
    def canonical(ch, attr, blinking=True):
        if blinking:
            return (ch, attr & 15, attr >> 4 & 7, bool(attr & 0x80))
        return (ch, attr & 15, attr >> 4, False)


EXACT = Exact()


class Screen:
    """25 rows of cells (ch, fg, bg, blink) read from the guest's screen."""

    def __init__(self, cells, cursor, blinking, shape=None):
        self.cells, self.cursor, self.blinking = cells, cursor, blinking
        self.shape = shape               # the cursor's start and end line, where known

    @classmethod
    def from_memory(cls, video, cursor, shape, blinking=True):
        """A screen of 4,000 bytes of video memory (character, attribute)."""
        if len(video) < ROWS * COLS * 2:
            raise ValueError("a text screen needs 4000 bytes, got %d" % len(video))
        cells = [[EXACT.canonical(video[(r * COLS + c) * 2], video[(r * COLS + c) * 2 + 1], blinking)
                  for c in range(COLS)] for r in range(ROWS)]
        return cls(cells, cursor, blinking, shape)

    def char(self, row, col):
        return self.cells[row][col][0]

    def attr(self, row, col):
        ch, fg, bg, blink = self.cells[row][col]
        if fg is None:
            return None
        return (0x80 if blink else 0) | bg << 4 | fg

    def pairs(self):
        """The 2,000 cells as (ch, attr), in the form expected screens take."""
        return [(self.char(r, c), self.attr(r, c)) for r in range(ROWS) for c in range(COLS)]

    def text(self, row):
        return "".join("?" if c[0] is None else bytes([c[0]]).decode("cp437") for c in self.cells[row])

    def texts(self):
        return [self.text(r) for r in range(ROWS)]

    def attrs(self, row):
        """Attributes in hex; a blank cell shows no foreground: "1?"."""
        out = []
        for ch, fg, bg, blink in self.cells[row]:
            if fg is None:
                out.append("??")
            else:
                out.append("%X%s" % ((8 if blink else 0) | bg, "?" if ch == 0x20 and fg == bg else "%X" % fg))
        return "".join(out)

    def dump(self):
        return "\n".join(self.texts()) + "\n\n" + "\n".join(self.attrs(r) for r in range(ROWS)) + "\n"

    def differences(self, glyphs, expected, row=0):
        """Cells that differ from expected, (ch, attr) pairs from the start of row on:
        [(row, col, want, got)] with both sides as (ch, fg, bg, blink)."""
        out = []
        for i, (ch, attr) in enumerate(expected):
            r, c = divmod(i + row * COLS, COLS)
            want = glyphs.canonical(ch, attr, self.blinking)
            if self.cells[r][c] != want:
                out.append((r, c, want, self.cells[r][c]))
        return out

    def describe_differences(self, glyphs, expected):
        """A failure message: how many cells differ from expected, the first
        few, and the screen's text."""
        diffs = self.differences(glyphs, expected)
        return "%d cells differ, first: %s\n%s" % (
            len(diffs), "; ".join("row %d col %d want %r got %r" % d for d in diffs[:6]),
            "\n".join(self.texts()))

    def __eq__(self, other):
        return (isinstance(other, Screen) and self.cells == other.cells
                and self.cursor == other.cursor and self.shape == other.shape)

    def __ne__(self, other):
        return not self == other
