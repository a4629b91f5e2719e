"""Resident size of POPHELP.COM in DOSBox, from the memory control blocks.

Runs MEMWALK.COM, starts POPHELP.COM on a one-line START.TXT, runs MEMWALK
again, and prints "PROGRAM_PARAS ENV_PARAS" for the blocks that the resident
copy owns, or "n/a REASON" when it did not stay resident."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "dosbox"))
from dosbox import Session, dos_program  # noqa: E402


def blocks(text):
    out = []
    for line in (text or b"").decode("latin-1").splitlines():
        f = line.split()
        if len(f) >= 4:
            out.append((int(f[0], 16), f[1], int(f[2], 16), int(f[3], 16), f[4] if len(f) > 4 else ""))
    return out


def main():
    for name in ("POPHELP.COM", "MEMWALK.COM"):
        if not os.path.exists(dos_program(name)):
            print("n/a %s not built" % name)
            return
    with Session() as s:
        s.put_file("POPHELP.COM", dos_program("POPHELP.COM"))
        s.put_file("MEMWALK.COM", dos_program("MEMWALK.COM"))
        s.put("START.TXT", "Start\r\n<HELP.TXT>\r\n")
        if not s.run(["MEMWALK > BEFORE.TXT", "POPHELP > OUT.TXT", "MEMWALK > AFTER.TXT"], timeout=30):
            print("n/a DOSBox timed out")
            return
        if s.exit_code(1) != 0:
            print("n/a POPHELP exited with %s" % s.exit_code(1))
            return
        before = {b[0] for b in blocks(s.read("BEFORE.TXT"))}
        after = blocks(s.read("AFTER.TXT"))
        # The resident program block owns itself (owner = its PSP = block + 1)
        # and was not there before; its environment has the same owner.
        prog = [b for b in after if b[4] == "POPHELP"] or \
            [b for b in after if b[2] == b[0] + 1 and b[0] not in before and b[4] != "MEMWALK"]
        if not prog:
            print("n/a no resident block found")
            return
        psp = prog[0][2]
        env = [b for b in after if b[2] == psp and b[0] != prog[0][0]]
        print("%d %d" % (prog[0][3], sum(b[3] for b in env)))
        if os.environ.get("POPHELP_BENCH_VERBOSE"):
            sys.stderr.write(s.read("AFTER.TXT").decode("latin-1"))


if __name__ == "__main__":
    main()
