#!/usr/bin/python3
"""The running program as a screen reader sees it over AT-SPI.

Run by tests/e2e/screen-reader.sh, which gives it a virtual display, a private session bus
and an accessibility bus. Starts the program, prints the accessibility tree after start-up,
then goes through every row's menu commands as a screen-reader user would (through the
menu items' actions) and after each one reads every readout, both sliders and every menu
item. Exits non-zero on the first thing a screen reader would get wrong.
"""
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM = sys.argv[1]
S = Atspi.StateType

# Readout texts as the program writes them (leading spaces belong to some captions).
VOLTS = re.compile(r"^ ?\d+\.\d\d V$")
YELLOW = re.compile(r"^\d+(\.\d)? (mV|V)$")
HERTZ = re.compile(r"^ ?\d+ Hz$")

# Needle meter rows: accessible name, and the readout whose text the needle reads.
ROWS = {
    "yellow": ("volba VOLTMETRU ( levý kanál-žlutý )", "Panel3"),
    "blue": ("volba VOLTMETRU ( pravý kanál-modrý )", "Panel2"),
    "source": ("volba ZDROJE", "Panel10"),
}

# Each row command: menu title (its words), item, readout panels shown afterwards, and
# whether the row's picture shows a needle (and so carries a reading).
COMMANDS = [
    ("volba VOLTMETRU ( levý kanál-žlutý )", "digitální střídavý voltmetr", "yellow", {"Panel3"}, False),
    ("volba VOLTMETRU ( levý kanál-žlutý )", "NEZOBRAZIT VOLTMETR", "yellow", set(), False),
    ("volba VOLTMETRU ( levý kanál-žlutý )", "ručkový střídavý voltmetr", "yellow", set(), True),
    ("volba VOLTMETRU ( pravý kanál-modrý )", "digitální střídavý voltmetr", "blue", {"Panel2"}, False),
    ("volba VOLTMETRU ( pravý kanál-modrý )", "NEZOBRAZIT VOLTMETR", "blue", set(), False),
    ("volba VOLTMETRU ( pravý kanál-modrý )", "ručkový střídavý voltmetr", "blue", set(), True),
    ("volba ZDROJE", "digitální voltmetr střídavého zdroje", "source", {"Panel10"}, False),
    ("volba ZDROJE", "digitální voltmetr střídavého zdroje a digitální měřič frekvence", "source",
     {"Panel6", "Panel5"}, False),
    ("volba ZDROJE", "NEZOBRAZIT VOLTMETR ZDROJE", "source", set(), False),
    ("volba ZDROJE", "ručkový voltmetr střídavého zdroje", "source", set(), True),
]

READOUT_ORDER = ["Panel2", "Panel3", "Panel6", "Panel5", "Panel10"]
READOUT_PATTERNS = {"Panel3": YELLOW, "Panel2": VOLTS, "Panel10": VOLTS, "Panel6": VOLTS, "Panel5": HERTZ}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def words(text):
    return " ".join(text.replace("&", "").split())


def pump(seconds):
    """Lets AT-SPI events in for a while."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def walk(node, depth=0):
    yield node, depth
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    return node.get_state_set().contains(S.SHOWING)


def find_app(pid, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                return app
        pump(0.2)
    return None


class Window:
    """What a screen reader finds in the program's window."""

    def __init__(self, app):
        self.labels, self.sliders, self.images, self.menus = [], {}, {}, {}
        for node, _ in walk(app):
            role = node.get_role()
            if role == Atspi.Role.LABEL:
                self.labels.append(node)
            elif role == Atspi.Role.SLIDER:
                self.sliders[node.get_name()] = node
            elif role == Atspi.Role.IMAGE and node.get_name():
                self.images[node.get_name()] = node
            elif role == Atspi.Role.MENU_ITEM and node.get_parent().get_role() == Atspi.Role.MENU_BAR:
                self.menus[words(node.get_name())] = node
        # The window's own labels in the order the window makes them: the caption strip,
        # the three unit boxes, then the readouts (hidden ones have no size or place to
        # tell them by).
        client = self.sliders["amplituda"].get_parent()
        own = [client.get_child_at_index(i) for i in range(client.get_child_count())]
        own = [n for n in own if n.get_role() == Atspi.Role.LABEL]
        self.readouts = dict(zip(READOUT_ORDER, own[4:9]))

    def items(self, title):
        """The items of one menu, as (name, node)."""
        menu = self.menus[title]
        found = []
        for node, _ in walk(menu):
            if node is not menu and node.get_role() == Atspi.Role.MENU_ITEM:
                found.append((words(node.get_name()), node))
        return found


def print_tree(app):
    for node, depth in walk(app):
        states = "showing" if showing(node) else "not showing"
        line = f"{'  ' * depth}[{node.get_role_name()}] \"{node.get_name()}\""
        if node.get_description():
            line += f" description \"{node.get_description()}\""
        if "Value" in node.get_interfaces():
            line += (f" value {node.get_current_value():g}"
                     f" ({node.get_minimum_value():g}..{node.get_maximum_value():g})")
        print(f"{line} ({states})")


def read_everything(window, shown, needle_rows, when):
    """Reads every readout, both sliders, the needle rows and every menu item."""
    for name, panel in window.readouts.items():
        text = panel.get_name()
        check(READOUT_PATTERNS[name].match(text), f"{when}: {name} reads \"{text}\"")
        check(showing(panel) == (name in shown), f"{when}: {name} showing {showing(panel)}")
    for row, (title, readout) in ROWS.items():
        image = window.images.get(title)
        check(image is not None, f"{when}: needle row \"{title}\" found")
        if image is None:
            continue
        reading = image.get_description()
        expected = window.readouts[readout].get_name() if needle_rows[row] else ""
        check(reading == expected, f"{when}: row \"{title}\" reads \"{reading}\", expected \"{expected}\"")
    for name, (minimum, maximum) in {"amplituda": (0, 32767), "frekvence": (20, 999)}.items():
        slider = window.sliders.get(name)
        check(slider is not None, f"{when}: slider \"{name}\" found (sliders: {list(window.sliders)})")
        if slider is not None:
            check((slider.get_minimum_value(), slider.get_maximum_value()) == (minimum, maximum),
                  f"{when}: slider \"{name}\" range")
    for title in window.menus:
        for item, _ in window.items(title):
            check(item != "", f"{when}: an item of \"{title}\" has no name")


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        pump(0.1)
    return condition()


def main():
    Atspi.init()
    changes = []

    def on_change(event):
        changes.append((event.type, event.source.get_name(), event.source.get_description()))

    listener = Atspi.EventListener.new(on_change)
    announcements = ["object:property-change:accessible-name", "object:property-change:accessible-description"]
    for kind in announcements:
        listener.register(kind)

    program = subprocess.Popen([PROGRAM])
    try:
        app = find_app(program.pid, 20)
        check(app is not None, "the program appears on the accessibility bus")
        if app is None:
            return 1
        pump(2)  # start-up and the first readings
        print("== accessibility tree after start-up")
        print_tree(app)
        window = Window(app)
        check(set(window.menus) == {"návod", *(t for t, _ in ROWS.values())}, f"menu titles {list(window.menus)}")
        for name, position in {"amplituda": 3000, "frekvence": 50}.items():
            slider = window.sliders.get(name)
            check(slider is not None and slider.get_current_value() == position,
                  f"slider \"{name}\" at {position}")
        needle_rows = {row: True for row in ROWS}
        read_everything(window, set(), needle_rows, "after start-up")

        print("== menu commands")
        for title, item, row, shown, needle in COMMANDS:
            items = dict(window.items(title))
            check(item in items, f"menu \"{title}\" has the item \"{item}\" (has {list(items)})")
            if item not in items:
                continue
            items[item].do_action(0)
            needle_rows[row] = needle
            when = f"after \"{title}\" > \"{item}\""
            wait_until(lambda: all(showing(window.readouts[p]) == (p in shown) for p in window.readouts), 5)
            # the picture's reading follows at the next refresh pass
            wait_until(lambda: (window.images[ROWS[row][0]].get_description() != "") == needle, 5)
            read_everything(window, shown, needle_rows, when)
            print(f"{when}: shown {sorted(shown) or 'none'};",
                  ", ".join(f"{p} \"{n.get_name()}\"" for p, n in window.readouts.items()))

        print("== a changed reading is announced")
        # The source row is a needle meter again (the last command): its picture's reading and
        # the hidden readout both follow the amplitude slider.
        changes.clear()
        window.sliders["amplituda"].set_current_value(6000)
        name_of, reading_of = ("accessible-name", "0.34 V"), ("accessible-description", "0.34 V")
        wait_until(lambda: any(t.endswith(name_of[0]) and n.strip() == "0.34 V" for t, n, _ in changes) and
                   any(t.endswith(reading_of[0]) and d.strip() == "0.34 V" for t, _, d in changes), 5)
        for kind, name, description in changes:
            print(f"announced: {kind} name \"{name}\" description \"{description}\"")
        check(any(t.endswith("accessible-name") and n.strip() == "0.34 V" for t, n, _ in changes),
              "the source readout's new text \"0.34 V\" is announced as a name change")
        check(any(t.endswith("accessible-description") and n == ROWS["source"][0] and d.strip() == "0.34 V"
                  for t, n, d in changes),
              "the source needle row's new reading \"0.34 V\" is announced as a description change")
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            check(False, "the program ends within 10 s of SIGTERM")
        for kind in announcements:
            listener.deregister(kind)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
