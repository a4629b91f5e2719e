"""Key strokes into an X display with every event of a stroke in one write.

DOSBox repeats a key held for half a second of its own time.  A stroke sent
as separate requests (a tool that presses, asks the server something and
then releases) can be held that long when the machine keeps the tool or the
X server waiting, and a loaded machine then types "PAGEOOONE".  Here the
modifiers, the key down and the key up go to the X server (XTEST) in one
flush: the server takes them together and DOSBox reads them together.
"""
import ctypes
import ctypes.util

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XKeycodeToKeysym.restype = ctypes.c_ulong
_x11.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

MODIFIERS = {"ctrl": "Control_L", "alt": "Alt_L", "shift": "Shift_L"}


class Keyboard:
    """One connection to the display for the session's key strokes."""

    def __init__(self, display):
        self.dpy = _x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.codes = {}

    def close(self):
        if self.dpy:
            _x11.XCloseDisplay(self.dpy)
            self.dpy = None

    def code(self, name):
        """(keycode, needs shift) of a key name ("a", "A", "greater", "BackSpace")."""
        if name not in self.codes:
            sym = _x11.XStringToKeysym(name.encode())
            if not sym:
                raise ValueError("no such key: %r" % name)
            code = _x11.XKeysymToKeycode(self.dpy, sym)
            if not code:
                raise ValueError("the keyboard has no key %r" % name)
            shifted = _x11.XKeycodeToKeysym(self.dpy, code, 0) != sym
            self.codes[name] = (code, shifted)
        return self.codes[name]

    def stroke(self, combination):
        """Presses and releases "ctrl+BackSpace", "alt+s", "F1", "A": the
        modifiers down, the key down and up, the modifiers up, one flush;
        returns once the server has taken them."""
        *mods, key = combination.split("+") if combination != "+" else ["plus"]
        code, shifted = self.code(key)
        held = [self.code(MODIFIERS[m.lower()])[0] for m in mods]
        if shifted and "shift" not in (m.lower() for m in mods):
            held.append(self.code("Shift_L")[0])
        for c in held:
            _xtst.XTestFakeKeyEvent(self.dpy, c, 1, 0)
        _xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        _xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        for c in reversed(held):
            _xtst.XTestFakeKeyEvent(self.dpy, c, 0, 0)
        _x11.XSync(self.dpy, 0)
