#!/usr/bin/env python3
"""Drives the desktop window like a user for scripts/soak.sh, through the X
server alone: XTest clicks and wheel turns at the main window's fixed widget
positions, and the screen's pixels to see the Run and Stop buttons. The program
under test has no hook for it.

    soak_driver.py PID WINDOW SECONDS

PID is the application's process (its resident memory is sampled), WINDOW the
X id of its main window, already programmed with a program that runs until
stopped. Prints the growth of the resident memory after the warm-up and the
time from each of 20 Stop clicks to the buttons showing idle.
"""
import ctypes
import random
import statistics
import sys
import time

# The main window's fixed layout (desktop/main_window.cpp, desktop/panels/port_panel.cpp).
RUN = (20, 470, 70, 20)
STOP = (95, 470, 70, 20)
PANELS = [(10, 10), (400, 10), (10, 200), (400, 200)]  # Port A to D
MODE_SELECTOR = (5, 110, 195, 20)  # inside a panel
REDISPLAY = (185, 135, 20, 20)  # the "X" button, inside a panel

STOPS = 20
ACTION_PERIOD = 0.1  # a view switch or an "X" click every 100 ms
IDLE_TIMEOUT = 5.0


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """The X display: clicks, wheel turns and pixels, in window coordinates."""

    def __init__(self, window):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XTranslateCoordinates.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong)]
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_int, ctypes.c_ulong]
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                    ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("soak_driver: cannot open the X display")
        self.root = self.x11.XDefaultRootWindow(self.display)
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x11.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x),
                                       ctypes.byref(y), ctypes.byref(child))
        self.origin = (x.value, y.value)

    def press(self, x, y, button):
        """Moves the pointer to (x, y) of the window and presses and releases a
        button (1 left, 4 and 5 the wheel); returns when the server has them."""
        self.xtest.XTestFakeMotionEvent(self.display, -1, self.origin[0] + x,
                                        self.origin[1] + y, 0)
        self.xtest.XTestFakeButtonEvent(self.display, button, 1, 0)
        self.xtest.XTestFakeButtonEvent(self.display, button, 0, 0)
        self.x11.XSync(self.display, 0)

    def click(self, rect, button=1):
        x, y, w, h = rect
        self.press(x + w // 2, y + h // 2, button)

    def darkest(self, rect):
        """The lowest brightness (0 to 765) inside a widget, a 4-pixel frame
        left out: black for a button's enabled text, grey for a disabled one."""
        x, y, w, h = rect
        x, y, w, h = x + 4, y + 4, w - 8, h - 8
        image = self.x11.XGetImage(self.display, self.root, self.origin[0] + x,
                                   self.origin[1] + y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            sys.exit("soak_driver: cannot read the screen")
        img = image.contents
        if img.bits_per_pixel != 32:
            sys.exit("soak_driver: needs a 24-bit screen")
        data = ctypes.string_at(img.data, img.bytes_per_line * h)
        self.x11.XDestroyImage(image)
        darkest = 765
        for row in range(h):
            line = data[row * img.bytes_per_line: row * img.bytes_per_line + 4 * w]
            for i in range(0, 4 * w, 4):
                darkest = min(darkest, line[i] + line[i + 1] + line[i + 2])
        return darkest


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    sys.exit("soak_driver: the application has ended")


def within(rect, x, y):
    return (rect[0] + x, rect[1] + y, rect[2], rect[3])


class Buttons:
    """Tells running from idle by the Run and Stop buttons' text: enabled text
    is darker than disabled text. Calibrated on both states."""

    def __init__(self, screen):
        self.screen = screen
        idle = (screen.darkest(RUN), screen.darkest(STOP))
        screen.click(RUN)
        deadline = time.monotonic() + IDLE_TIMEOUT
        while (screen.darkest(RUN), screen.darkest(STOP)) == idle:
            if time.monotonic() > deadline:
                sys.exit("soak_driver: the buttons did not change after Run")
            time.sleep(0.01)
        time.sleep(0.2)
        running = (screen.darkest(RUN), screen.darkest(STOP))
        if not (idle[0] < running[0] and running[1] < idle[1]):
            sys.exit(f"soak_driver: cannot tell the button states apart: idle {idle}, "
                     f"running {running}")
        self.run_limit = (idle[0] + running[0]) / 2
        self.stop_limit = (idle[1] + running[1]) / 2

    def idle(self):
        return (self.screen.darkest(RUN) < self.run_limit and
                self.screen.darkest(STOP) > self.stop_limit)

    def running(self):
        return (self.screen.darkest(RUN) > self.run_limit and
                self.screen.darkest(STOP) < self.stop_limit)

    def wait(self, state):
        deadline = time.monotonic() + IDLE_TIMEOUT
        while not state():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.001)  # leaves the shared cores to the application
        return True


def main():
    pid, window, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    screen = Screen(window)
    buttons = Buttons(screen)  # leaves the program running
    start = time.monotonic()
    warm_up = min(60.0, seconds / 5)
    rss_start = resident_kib(pid)
    rss_warm = None
    rss_peak = rss_start
    stop_times = []
    next_stop = 0
    actions = 0
    rng = random.Random(1)
    while True:
        now = time.monotonic() - start
        rss = resident_kib(pid)
        rss_peak = max(rss_peak, rss)
        if rss_warm is None and now >= warm_up:
            rss_warm = rss
        if now >= seconds and next_stop == STOPS:
            break
        if next_stop < STOPS and now >= (next_stop + 0.5) * seconds / STOPS:
            screen.click(STOP)
            clicked = time.monotonic()
            if not buttons.wait(buttons.idle):
                sys.exit(f"soak_driver: the buttons did not show idle {IDLE_TIMEOUT} s after Stop")
            stop_times.append((time.monotonic() - clicked) * 1000)
            time.sleep(0.2)
            screen.click(RUN)
            if not buttons.wait(buttons.running):
                sys.exit("soak_driver: the buttons did not show running after Run")
            next_stop += 1
            continue
        panel = PANELS[rng.randrange(len(PANELS))]
        if rng.random() < 0.7:
            screen.click(within(MODE_SELECTOR, *panel), rng.choice((4, 5)))  # next or previous view
        else:
            screen.click(within(REDISPLAY, *panel))
        actions += 1
        time.sleep(ACTION_PERIOD)
    rss_end = resident_kib(pid)
    screen.click(STOP)
    print(f"soak: {seconds:.0f} s, {actions} view switches and X clicks, {len(stop_times)} stops")
    print(f"soak: resident memory {rss_start / 1024:.1f} MB at the start, "
          f"{rss_warm / 1024:.1f} MB after {warm_up:.0f} s of warm-up, "
          f"{rss_end / 1024:.1f} MB at the end, {rss_peak / 1024:.1f} MB at most")
    growth = (rss_end - rss_warm) / 1024
    print(f"soak: growth after warm-up {growth:.2f} MB (target <= 2 MB)")
    print(f"soak: Stop to idle buttons: median {statistics.median(stop_times):.1f} ms, "
          f"worst {max(stop_times):.1f} ms (target median <= 50 ms)")
    print("soak: each stop in ms: " + " ".join(f"{t:.0f}" for t in stop_times))


if __name__ == "__main__":
    main()
