"""The little of QEMU's debugger protocol that make bench needs: breakpoints
at linear addresses, continue, registers, memory.  Packets are
"$data#checksum", each acknowledged with "+"."""
import socket


class Gdb:
    def __init__(self, path, timeout):
        self.sock = socket.socket(socket.AF_UNIX)
        self.timeout = timeout
        self.sock.settimeout(timeout)
        self.sock.connect(path)
        self.buf = b""
        # The connection stops the guest, and QEMU may say so before it
        # answers anything: read up to the answer of a first question.
        self.sync()

    def sync(self):
        self.send("qSupported")
        while not self.packet().startswith("PacketSize"):
            pass

    def pause(self):
        """Stops the running guest: Ctrl+C, then its stop report.  Reports of
        a monitor's stops before it are read away first; a question then
        finds the stub answering."""
        self.sock.setblocking(False)
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    break
                self.buf += data
        except BlockingIOError:
            pass
        finally:
            self.sock.settimeout(self.timeout)
        while "$" in self.buf.decode("latin-1") and "#" in self.buf.decode("latin-1"):
            self.packet()
        self.sock.sendall(b"\x03")
        while self.packet()[:1] not in ("T", "S"):
            pass
        self.sync()

    def send(self, data):
        self.sock.sendall(b"$%s#%02x" % (data.encode(), sum(data.encode()) & 255))

    def packet(self):
        while True:
            start = self.buf.find(b"$")
            end = self.buf.find(b"#", start) if start >= 0 else -1
            if end >= 0 and len(self.buf) >= end + 3:
                body, self.buf = self.buf[start + 1:end], self.buf[end + 3:]
                self.sock.sendall(b"+")
                return body.decode("latin-1")
            data = self.sock.recv(65536)
            if not data:
                raise EOFError("QEMU closed the debugger's connection")
            self.buf += data

    def ask(self, data):
        """The answer to a question; the stop reports that a monitor's stop
        and continue leave behind (T02) are passed over: no answer to a
        question here starts with T or S."""
        self.send(data)
        while True:
            reply = self.packet()
            if reply[:1] not in ("T", "S"):
                return reply

    def breakpoint(self, linear, on=True):
        answer = self.ask("%s0,%x,1" % ("Z" if on else "z", linear))
        if answer != "OK":
            raise RuntimeError("breakpoint at %05X: %r" % (linear, answer))

    def go(self):
        self.send("c")

    def stopped(self):
        """Waits for the guest to stop at a breakpoint (T05); stops for other
        reasons (T02: a monitor's stop) are passed over."""
        while True:
            reply = self.packet()
            if reply.startswith("T05") or reply.startswith("S05"):
                return
            if reply.startswith("W") or reply.startswith("X"):
                raise EOFError("the guest ended: %r" % reply)

    def registers(self):
        """eax ecx edx ebx esp ebp esi edi eip eflags cs ss ds es fs gs."""
        raw = bytes.fromhex(self.ask("g")[:16 * 8])
        names = "eax ecx edx ebx esp ebp esi edi eip eflags cs ss ds es fs gs".split()
        return {n: int.from_bytes(raw[4 * i:4 * i + 4], "little") for i, n in enumerate(names)}

    def memory(self, linear, size):
        return bytes.fromhex(self.ask("m%x,%x" % (linear, size)))

    def return_address(self):
        """Where the function just entered returns to: the 32-bit near
        call's return offset on the stack, in the caller's code segment."""
        r = self.registers()
        ip = int.from_bytes(self.memory(r["ss"] * 16 + (r["esp"] & 0xFFFF), 2), "little")
        return r["cs"] * 16 + ip

    def close(self):
        self.sock.close()
