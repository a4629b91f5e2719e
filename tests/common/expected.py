"""What the tests expect to see, shared by the DOSBox and FreeDOS harnesses:
PopHelp's screens built from the help files themselves (a text page with its
status line and selection, the message box), the test application's own
screen, the banner, and the reader of MCBWALK's report.  A test compares the
whole screen with them."""
import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("POPHELP_SOURCE", os.path.join(HERE, "..", ".."))
HELP_SET = os.path.join(SOURCE, "tests", "dosbox", "scenario_help")
READY = "--ready--"
TEXT, STATUS, SELECT, BOX = 0x1B, 0x20, 0x4A, 0x4A
APP_CURSOR = (17, 42)
APP_LINK = (10, 30, "<HELP.TXT>", 0x4F)


# ---------------------------------------------------------------- help documents
def doc_lines(name, help_set=HELP_SET):
    """The lines of a text document of help_set (the scenarios' own unless
    given), as the loader splits them."""
    with open(os.path.join(help_set, *name.split("\\")), "rb") as f:
        data = f.read().decode("latin-1")
    data = data.split("\x1a")[0]          # Ctrl-Z ends the text
    return data.replace("\r\n", "\n").split("\n")[:-1]


def picture_cells(name="PICTURE.SCR"):
    with open(os.path.join(HELP_SET, name), "rb") as f:
        data = f.read()
    assert len(data) == 4000
    return [(data[i], data[i + 1]) for i in range(0, 4000, 2)]


PICTURE_LINKS = [(6, 10, 22), (6, 40, 49), (12, 10, 20)]    # row, open and close column


def picture(selected):
    """The screen image PICTURE.SCR with link number selected blinking."""
    cells = picture_cells()
    row, first, last = PICTURE_LINKS[selected]
    for c in range(first, last + 1):
        ch, attr = cells[row * 80 + c]
        cells[row * 80 + c] = (ch, attr | 0x80)
    return cells


# ---------------------------------------------------------------- expected screens
def put(cells, row, col, text, attr):
    for i, ch in enumerate(text):
        cells[row * 80 + col + i] = (ord(ch) if isinstance(ch, str) else ch, attr)


def status_row(cur, count, top, bottom, name, offset, right):
    row = [(0x20, TEXT)] * 80
    for c in range(7, 73):
        row[c] = (0x20, STATUS)
    band = "Screen %d of %d" % (cur // 24 + 1, (count - 1) // 24 + 1) + "  FILE: "
    band += name[:max(0, 66 - 7 - len(band))]
    for i, ch in enumerate(band):
        row[7 + i] = (ord(ch), STATUS)
    for i, ch in enumerate("F1=HELP"):
        row[66 + i] = (ord(ch), STATUS)
    if count - 1 != bottom:
        row[3] = row[4] = (0x19, STATUS)
    elif top > 0:
        row[75] = row[76] = (0x18, STATUS)
    if offset > 0:
        row[0], row[1] = (0x5E, STATUS), (0x1B, STATUS)
    if right:
        row[78], row[79] = (0x5E, STATUS), (0x1A, STATUS)
    return row


def text_page(lines, name, top, cur, sel=None, offset=0, bottom=None, status_cur=None):
    """The screen of a text page: lines top..bottom at the offset, the status
    line for the current line cur, and sel = (start, end) painted on cur's row
    ((-1, -1): the whole row; None: nothing selected)."""
    count = len(lines)
    if bottom is None:
        bottom = min(top + 23, count - 1)
    cells = [(0x20, TEXT)] * 2000
    right = False
    for i in range(top, bottom + 1):
        t = lines[i][offset:]
        if len(t) > 80:
            right, t = True, t[:80]
        put(cells, i - top, 0, t, TEXT)
    cells[24 * 80:] = status_row(cur if status_cur is None else status_cur, count, top, bottom,
                                 name, offset, right)
    if sel is not None:
        start, end = sel
        if start >= offset and end >= offset:
            start, end = start - offset, end - offset
        else:
            start, end = 0, 79
        r = (cur - top) % 24
        for c in range(start, min(end, 79) + 1):
            cells[r * 80 + c] = (cells[r * 80 + c][0], SELECT)
    return cells


def link_at(lines, line, nth=0):
    """Columns of the nth link (open and close mark) of a document line."""
    t, start = lines[line], -1
    for _ in range(nth + 1):
        start = t.index("<", start + 1)
        end = t.index(">", start)
        start = end if _ < nth else start
    return (start, end)


def start_page(cur=2):
    """The shipped START.TXT's first page with line cur's first link selected
    (the whole line when it has none): what a popup shows first."""
    lines = doc_lines("START.TXT")
    return text_page(lines, "START.TXT", 0, cur, link_at(lines, cur))


def find_prompt(cells, text, whole=False):
    """cells with Find's prompt over the status line: "Find: " and text,
    the text highlighted while typing would replace it (whole), else the
    cell after it as the cursor."""
    cells = list(cells)
    cells[24 * 80:] = [(0x20, STATUS)] * 80
    put(cells, 24, 0, "Find: " + text, STATUS)
    for c in (range(6, 6 + len(text)) if whole else (6 + len(text),)):
        cells[24 * 80 + c] = (cells[24 * 80 + c][0], SELECT)
    return cells


def found_page(lines, name, line, word):
    """The first page of a text document with the first place of word
    (ignoring case) in line selected, as Find and a search link show it."""
    at = lines[line].lower().index(word.lower())
    return text_page(lines, name, 0, line, (at, at + len(word) - 1))


def message_box(cells, text):
    """cells with the message box of text drawn over rows 11-13."""
    cells = list(cells)
    n = len(text)
    left = (80 - n) // 2
    width = n + 4
    put(cells, 11, left, "\xc9" + "\xcd" * (width - 2) + "\xbb", BOX)
    put(cells, 12, left, "\xba " + text + " \xba", BOX)
    put(cells, 13, left, "\xc8" + "\xcd" * (width - 2) + "\xbc", BOX)
    return cells


def app_screen(link=False):
    """What the test application shows (tests/app/testapp.cpp)."""
    chars = "0123456789abcdefghijklmnopqrstuvwxyz"
    cells = [(ord(chars[(r * 3 + c) % 36]), (r % 8) << 4 | (1 + c % 15))
             for r in range(25) for c in range(80)]
    if link:
        row, col, text, attr = APP_LINK
        put(cells, row, col, text, attr)
    return cells


PAGEONE_CURSORS = {0: (3, 7), 1: (12, 40)}


def pageone_cells(page):
    """What PAGEONE.COM (tests/dosbox/pageone.cpp) writes on a display page."""
    cells = []
    for r in range(25):
        head = "page %d row %02d " % (page, r)
        attr = (page + 1) << 4 | (8 + r % 8)
        cells += [(ord(head[c]) if c < len(head) else ord("a") + (r + c) % 26, attr) for c in range(80)]
    return cells


def capture_page(link=True):
    """The document NONAME made of the application's screen: rows 0-23 as text."""
    cells = app_screen(link)
    return ["".join(chr(cells[r * 80 + c][0]) for c in range(80)) for r in range(24)]


def startup_text(name):
    """One of the start-up's texts, as docs/startup.cpp holds it (without its '$')."""
    with open(os.path.join(SOURCE, "docs", "startup.cpp"), encoding="latin-1") as f:
        m = re.search(name + r'\[\]\s*=\s*"((?:[^"\\]|\\.)*)\$"', f.read())
    return m.group(1).encode("latin-1").decode("unicode_escape")


def title_line():
    """The banner's first line."""
    return startup_text("title_line").rstrip("\r\n")


def woken():
    """What a start prints after the banner when it woke a copy that slept."""
    return startup_text("woken").encode("latin-1")


def walk(text):
    """MCBWALK's lines: {vector: (seg, off)} and [(seg, kind, owner, paras)]."""
    vectors, blocks = {}, []
    for line in text.splitlines():
        f = line.split()
        if f and f[0] == "V":
            seg, off = f[2].split(":")
            vectors[int(f[1], 16)] = (int(seg, 16), int(off, 16))
        elif f and f[0] == "B":
            blocks.append((int(f[1], 16), f[2], int(f[3], 16), int(f[4], 16)))
    return vectors, blocks


def free_merged(blocks):
    """MCBWALK's blocks with each run of free neighbours as one block, as DOS
    joins them at its next allocation (DOSBox leaves them apart until then)."""
    out = []
    for seg, kind, owner, paras in blocks:
        if out and owner == 0 and out[-1][2] == 0 and out[-1][0] + out[-1][3] + 1 == seg:
            last = out.pop()
            out.append((last[0], kind, 0, last[3] + 1 + paras))
        else:
            out.append((seg, kind, owner, paras))
    return out


def elf_symbols(elf):
    """The link-time values of a program, from its ELF file."""
    out = subprocess.run(["nm", elf], stdout=subprocess.PIPE, check=True).stdout.decode()
    return {f[2]: int(f[0], 16) for f in (line.split() for line in out.splitlines()) if len(f) == 3}


def assert_installed(tc, vectors, blocks, elf, sizes_txt):
    """PopHelp installed, by MCBWALK's report: the vectors it hooks in its code
    segment, one block owned by its PSP (the environment went back to DOS),
    holding PSP, code and data up to the top of the popup stack, not the
    start-up part above it: exactly what the build reported.  Returns the
    program block's paragraphs."""
    psp = vectors[0x09][0]
    tc.assertEqual({n: v[0] for n, v in vectors.items()}, {n: psp for n in vectors})
    owned = [b for b in blocks if b[2] == psp]
    tc.assertEqual(len(owned), 1, blocks)
    program = owned[0]
    tc.assertEqual(program[0] + 1, psp, blocks)
    syms = elf_symbols(elf)
    delta = syms["__data_delta"]
    tc.assertGreater(program[3], delta + syms["__bss_end"] // 16, program)
    tc.assertLessEqual(program[3], delta + (syms["__stack_top"] + 15) // 16, program)
    tc.assertLess(program[3], syms["__image_paras"], program)
    tc.assertEqual(program[3], reported_paras(sizes_txt), program)
    return program[3]


def reported_paras(sizes_txt):
    """The resident size, in paragraphs, in the build's size report (dos/sizes.txt)."""
    with open(sizes_txt) as f:
        m = re.search(r"^ *resident +\d+ bytes = (\d+) paragraphs", f.read(), re.M)
    return int(m.group(1))


START_TEXT = "Start page\r\n<HELP.TXT>\r\n"


def banner():
    """The start-up's console output, byte for byte."""
    return title_line().encode("latin-1") + b"\r\n  Start --  (Ctrl) BS\r\n  Exit -- ESC"


def loaded_lines(data):
    """The lines of a text document as the loader keeps them: a line ends at
    CR LF, a lone CR or a lone LF; a TAB goes to the next multiple of 8
    columns; Ctrl-Z at the start of a line ends the text and within a line
    ends the line; a line keeps its first 255 characters."""
    lines, i, n = [], 0, len(data)
    while i < n:
        line = []
        while i < n:
            c = data[i]
            i += 1
            if c == 0x1A:
                if not line:
                    return lines
                break
            if c in (0x0D, 0x0A):
                if c == 0x0D and i < n and data[i] == 0x0A:
                    i += 1
                break
            if len(line) >= 255:
                continue
            if c == 0x09:
                line += [0x20] * min(8 - len(line) % 8, 255 - len(line))
            else:
                line.append(c)
        lines.append(bytes(line))
    return lines


def printout_of_text(lines):
    """What Alt+P sends to the printer for a text document."""
    return b"".join(line + b"\r\n" for line in lines) + b"\x0c"


def printout_of_screen(cells):
    """What Alt+P sends to the printer for a screen image: 25 rows of
    characters without their trailing blanks."""
    rows = [bytes(ch for ch, _ in cells[r * 80:(r + 1) * 80]).rstrip(b" ") for r in range(25)]
    return b"".join(row + b"\r\n" for row in rows) + b"\x0c"


# ---------------------------------------------------------------- a configured copy
# The start page of the tests of a PopHelp set to the link marks [ and ].
CONFIGURED_START = "Configured start page\r\nSee [OTHER.TXT] for more, not <OTHER.TXT>.\r\n"


def assert_configured_page(tc, got, text, box, status):
    """CONFIGURED_START on screen in the colours text, box (its [link],
    selected) and status; <OTHER.TXT> is plain text with these marks."""
    tc.assertEqual(got.text(0).rstrip(), "Configured start page")
    tc.assertEqual(got.text(1).rstrip(), "See [OTHER.TXT] for more, not <OTHER.TXT>.")
    tc.assertEqual(got.attr(0, 0), text, got.attrs(0))
    tc.assertEqual(got.attr(1, 0), text, got.attrs(1))
    tc.assertEqual(got.attr(1, 8), box, got.attrs(1))        # inside [OTHER.TXT]
    tc.assertEqual(got.attr(1, 32), text, got.attrs(1))      # <OTHER.TXT> is no link now
    tc.assertEqual(got.attr(24, 10), status, got.attrs(24))
