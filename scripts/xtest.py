"""Small X11 helpers for the measuring scripts (ctypes over libX11 and libXtst, which
Qt's X11 platform already brings): synthetic key presses, pointer moves and the moment a
top-level window is mapped."""
import ctypes
import select
import time

_x11 = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]

_MAP_NOTIFY = 19
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class Display:
    def __init__(self, name):
        self.dpy = _x11.XOpenDisplay(name.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + name)

    def close(self):
        _x11.XCloseDisplay(self.dpy)

    def pointer_to(self, x, y):
        _xtst.XTestFakeMotionEvent(self.dpy, 0, x, y, 0)
        _x11.XSync(self.dpy, 0)

    def focus(self, window):
        """Gives a top-level window the keyboard focus (there is no window manager to do it)."""
        _x11.XSetInputFocus(self.dpy, window, 2, 0)  # RevertToParent, CurrentTime
        _x11.XSync(self.dpy, 0)

    def click(self, x, y):
        self.pointer_to(x, y)
        _xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        _xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        _x11.XSync(self.dpy, 0)

    def key(self, name):
        """Presses and releases a key; returns the monotonic time just before the press."""
        code = _x11.XKeysymToKeycode(self.dpy, _x11.XStringToKeysym(name.encode()))
        t = time.monotonic()
        _xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        _xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        _x11.XFlush(self.dpy)
        return t

    def watch_maps(self):
        """From now on, top-level windows being mapped are reported by wait_map."""
        _x11.XSelectInput(self.dpy, _x11.XDefaultRootWindow(self.dpy), _SUBSTRUCTURE_NOTIFY_MASK)
        _x11.XSync(self.dpy, 0)

    def wait_map(self, timeout):
        """The monotonic time at which the next top-level window was mapped, or None."""
        event = ctypes.create_string_buffer(192)
        end = time.monotonic() + timeout
        fd = _x11.XConnectionNumber(self.dpy)
        while True:
            while _x11.XPending(self.dpy):
                _x11.XNextEvent(self.dpy, event)
                if ctypes.c_int.from_buffer(event).value == _MAP_NOTIFY:
                    return time.monotonic()
            left = end - time.monotonic()
            if left <= 0:
                return None
            select.select([fd], [], [], left)
