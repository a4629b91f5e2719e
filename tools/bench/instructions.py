"""Guest instructions on FreeDOS under QEMU, counted exactly: QEMU runs with
its clock tied to instructions and keeps their count (-icount shift=0 in
record mode, read through QMP's query-replay), and its debugger stub stops
the guest at a function's first instruction and at the address it returns
to.  Nothing is timed; the counts are the same on a busy machine.

Measured, on a help set of START.TXT and 50 documents of 19,999 bytes:
  read1   DOS's own read of D01.TXT (REFREAD.COM: open, 4096-byte reads to
          the end, close), with DOS's buffers as after a first read;
  load    PopHelp following the link to D01.TXT: from open_document() to
          the return of the file_close() that ends the load (open, reads,
          lines into the pool, close; the drawing after it is not counted);
  read50  DOS's own read of the 50 documents, the sum of REFREAD's reads;
  find    PopHelp's Find from START.TXT of a text only the last of them
          holds: from in_current() (the page shown searched first) to the
          return of load_text() of the document found (its page drawn).
Prints "name count" lines, or one line "n/a REASON"."""
import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "freedos"))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "common"))
from freedos import Machine, dos_program  # noqa: E402
from gdbwire import Gdb  # noqa: E402

DOCS = int(os.environ.get("BENCH_DOCS", "50"))
DOC_BYTES = 19999
WORD = "expanded memory"

# Help text of the usual kind, our own words, wrapped as an author would.
PROSE = (
    "A help document is read by someone who is in the middle of other work and wants an answer "
    "quickly, so the first lines of a page should say what the page is about and where to go "
    "next. Keep paragraphs short and put the names of keys, commands and files where the eye "
    "finds them. When a program keeps its settings in a file, say where that file lives, what "
    "each line of it means and what happens when a line is missing or wrong. Memory is the "
    "question users ask about most often on these machines: how much a program needs while it "
    "starts, how much stays behind once it is resident, and whether it can be loaded into upper "
    "memory so that the programs run after it find more room below 640 KB. Printers come next: "
    "which port, what happens when the printer is switched off or out of paper, and how to stop "
    "a long listing. A good page ends with the pages a reader is likely to want after it.")


def document(index, word=None):
    """DOC_BYTES bytes of PROSE in lines of at most 64 columns and CR LF;
    word, when given, in the middle of the last full line."""
    words = PROSE.split()
    lines, line, k = [], "", index * 7
    while sum(len(x) + 2 for x in lines) < DOC_BYTES - 200:
        w = words[k % len(words)]
        k += 1
        if len(line) + 1 + len(w) > 64:
            lines.append(line)
            line = w
        else:
            line = (line + " " + w).strip()
    if word:
        lines[-1] = lines[-1][:20] + " " + word + " " + lines[-1][20:40]
    text = "".join(x + "\r\n" for x in lines)
    tail = DOC_BYTES - len(text) - 2
    filler = (line + " " + " ".join(words)) * 4
    return (text + filler[:tail] + "\r\n").encode("latin-1")


def function(symbols, name):
    """A function's offset in its program: the first symbol whose name,
    demangled and without its arguments, is name."""
    for sym, off in symbols.items():
        if sym.split("(")[0] == name:
            return off
    raise KeyError(name)


def elf_symbols(com):
    out = subprocess.run(["nm", "-C", dos_program(com) + ".elf"], capture_output=True, text=True,
                         check=True).stdout
    syms = {}
    for line in out.splitlines():
        f = line.split(None, 2)
        if len(f) == 3 and f[1] in "tT":
            syms.setdefault(f[2], int(f[0], 16))
    return syms


class Counter:
    """Instructions from where the guest stands to a place, less those of
    the timer's and the keyboard's interrupts that came meanwhile (where a
    tick or a key's release falls is chance: the clock runs in real time
    while the guest waits)."""

    def __init__(self, machine, gdb):
        self.m, self.gdb = machine, gdb

    def resume(self):
        """Lets the guest go on, and returns once it runs (QMP refuses keys
        while it stands)."""
        self.gdb.go()
        while self.m._command("query-status")["status"] != "running":
            pass

    def icount(self):
        return self.m._command("query-replay")["icount"]

    def pc(self):
        r = self.gdb.registers()
        return r["cs"] * 16 + (r["eip"] & 0xFFFF)

    def handlers(self):
        ivt = self.m.memory(0x08 * 4, 8)
        return {int.from_bytes(ivt[k + 2:k + 4], "little") * 16 + int.from_bytes(ivt[k:k + 2], "little")
                for k in (0, 4)}

    def run_to(self, target, then=None):
        irqs = self.handlers() - {target}
        start, excluded = self.icount(), 0
        for a in irqs | {target}:
            self.gdb.breakpoint(a)
        while True:
            self.gdb.go()
            if then:
                then()
                then = None
            self.gdb.stopped()
            at = self.pc()
            if at in irqs:
                # The interrupt's frame: IP, CS, flags.  The handler runs
                # until the guest is back where the interrupt took it from.
                r = self.gdb.registers()
                frame = self.gdb.memory(r["ss"] * 16 + (r["esp"] & 0xFFFF), 4)
                back = int.from_bytes(frame[2:], "little") * 16 + int.from_bytes(frame[:2], "little")
                entered = self.icount()
                for a in irqs:
                    self.gdb.breakpoint(a, False)
                if back != target:
                    self.gdb.breakpoint(back)
                self.gdb.go()
                self.gdb.stopped()
                if self.pc() != back:
                    raise RuntimeError("the interrupt at %05X did not come back to %05X" % (at, back))
                excluded += self.icount() - entered
                if back != target:
                    self.gdb.breakpoint(back, False)
                for a in irqs:
                    self.gdb.breakpoint(a)
                at = back
            if at == target:
                break
        for a in irqs | {target}:
            self.gdb.breakpoint(a, False)
        return self.icount() - start - excluded

    def window(self, start, end=None, then=None):
        """From the next time the guest reaches start to the return of the
        function at end (start's own when None).  The guest stands stopped
        before and after; then() runs once it goes on (a key)."""
        self.run_to(start, then)
        count = 0
        if end is not None:
            count += self.run_to(end)
        return count + self.run_to(self.gdb.return_address())


def wait_text(m, text, timeout):
    """Waits until text shows on the screen.  Video memory is read without
    stopping the guest: a monitor's stop would also reach the debugger."""
    end = time.time() + timeout
    while True:
        video = m.memory(0xB8000, 4000)[0::2].decode("latin-1")
        if text in video:
            return
        if time.time() > end:
            raise RuntimeError("timed out waiting for %r" % text)
        time.sleep(0.05)


def motor_off(m):
    """Waits until the BIOS has turned the diskette motor off (its bits in
    0040:003F clear), so that every count starts with it off: the BIOS
    turns it off two seconds after a read, and a read that finds it on
    takes another path."""
    end = time.time() + 60
    while m.memory(0x43F, 1)[0] & 0x0F:
        if time.time() > end:
            raise RuntimeError("the diskette motor stayed on")
        time.sleep(0.05)


def main():
    for com in ("POPHELP.COM", "REFREAD.COM"):
        if not os.path.exists(dos_program(com)):
            print("n/a %s not built" % com)
            return
    m = Machine(limit=600, icount="shift=0,rr=record,rrfile=/dev/null")
    gdb_path = os.path.join(m.root, "gdb.sock")
    m.qemu_args = ["-gdb", "unix:%s,server=on,wait=off" % gdb_path]
    with m:
        m.put_file("POPHELP.COM", dos_program("POPHELP.COM"))
        m.put_file("REFREAD.COM", dos_program("REFREAD.COM"))
        m.put("HELP\\START.TXT", "Start\r\n<D01.TXT>\r\n")
        for i in range(1, DOCS + 1):
            m.put("HELP\\D%02d.TXT" % i, document(i, WORD if i == DOCS else None))
        m.start(["REFREAD HELP\\D*.TXT", "CD HELP", "\\POPHELP", "CD \\"])
        wait_text(m, "REFREAD ready", timeout=120)
        seg_magic = m.memory(0x4F0, 4)
        if seg_magic[2:] != b"RR":
            print("n/a REFREAD left no segment")
            return
        ref = int.from_bytes(seg_magic[:2], "little") * 16
        motor_off(m)
        gdb = Gdb(gdb_path, 120)
        count = Counter(m, gdb)
        read_one = ref + function(elf_symbols("REFREAD.COM"), "read_one")
        pop = elf_symbols("POPHELP.COM")

        # Keys go down during a count and up after it.
        reads = [count.window(read_one, then=lambda: m.key_down("x")) if i == 0 else count.window(read_one)
                 for i in range(DOCS)]
        count.resume()
        m.key_up("x")
        wait_text(m, "REFREAD done", timeout=60)
        wait_text(m, "PopHelp", timeout=60)
        vector = m.memory(0x08 * 4, 4)              # the timer's: PopHelp's, hooked last
        if int.from_bytes(vector[:2], "little") != function(pop, "isr_timer"):
            print("n/a INT 08h is not PopHelp's")
            return
        base = int.from_bytes(vector[2:], "little") * 16

        def on_enter(start, end):
            """The count of Enter from start to the return of end."""
            motor_off(m)
            gdb.pause()
            n = count.window(base + function(pop, start), base + function(pop, end),
                             then=lambda: m.key_down("Return"))
            count.resume()
            m.key_up("Return")
            return n

        m.keys("ctrl+BackSpace")
        wait_text(m, "<D01.TXT>", timeout=60)
        load = on_enter("open_document", "file_close")
        m.keys("Left")
        wait_text(m, "<D01.TXT>", timeout=60)
        m.keys("alt+f")
        wait_text(m, "Find:", timeout=60)
        m.type(WORD)
        wait_text(m, "Find: " + WORD, timeout=60)
        # Find's own function is part of the prompt's: from the search of
        # the page shown to the return of the load of the document found.
        find = on_enter("in_current", "load_text")
        wait_text(m, WORD, timeout=60)
        print("read1 %d" % reads[0])
        print("load %d" % load)
        print("read50 %d" % sum(reads))
        print("find %d" % find)
        gdb.close()


if __name__ == "__main__":
    main()
