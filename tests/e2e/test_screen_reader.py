#!/usr/bin/python3
"""The running program as a screen reader sees it over AT-SPI.

Run by tests/e2e/screen-reader.sh, which gives it a virtual display, a private session bus
and an accessibility bus. Starts the program, prints the accessibility tree after start-up,
then goes through every row's menu commands as a screen-reader user would (through the
menu items' actions) and after each one reads every readout, both sliders and every menu
item. Then it moves the focus with the Tab key over every reading, changes the signal
while a reading has the focus and sees the focused object's name follow. Exits non-zero
on anything a screen reader would get wrong.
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

# Readings as a screen reader gets them: "<instrument>: <reading>", the reading as the
# readout shows it, or "žádná data" while the input delivers nothing.
NO_DATA = "žádná data"
VOLTS = re.compile(r"^\d+\.\d\d V$")
YELLOW = re.compile(r"^\d+(\.\d)? (mV|V)$")
HERTZ = re.compile(r"^\d+ Hz$")

# Needle meter rows: the menu title (the picture's description), the readout whose text
# the needle reads, and the instrument named in both.
ROWS = {
    "yellow": ("volba VOLTMETRU ( levý kanál-žlutý )", "Panel3", "žlutý voltmetr"),
    "blue": ("volba VOLTMETRU ( pravý kanál-modrý )", "Panel2", "modrý voltmetr"),
    "source": ("volba ZDROJE", "Panel10", "voltmetr zdroje"),
}
INSTRUMENTS = {"Panel3": "žlutý voltmetr", "Panel2": "modrý voltmetr", "Panel10": "voltmetr zdroje",
               "Panel6": "voltmetr zdroje", "Panel5": "měřič frekvence"}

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
SLIDER_DESCRIPTIONS = {"amplituda": re.compile(r"^\d+,\d\d V$"), "frekvence": HERTZ}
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


def has(node, state):
    return node.get_state_set().contains(state)


def reading_of(name, instrument):
    """The reading part of a reading's name, or None if the name is not the instrument's."""
    prefix = instrument + ": "
    return name[len(prefix):] if name.startswith(prefix) else None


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
            elif role == Atspi.Role.IMAGE and node.get_description():
                self.images[node.get_description()] = node
            elif role == Atspi.Role.TEXT:
                self.edit = node
            elif role == Atspi.Role.MENU_ITEM and node.get_parent().get_role() == Atspi.Role.MENU_BAR:
                self.menus[words(node.get_name())] = node
        # The window's own labels in the order the window makes them: the caption strip,
        # the three unit boxes, then the readouts (hidden ones have no size or place to
        # tell them by).
        # The readouts are the instruments' displays, like the needle pictures (images
        # without a description), in the order the window makes them.
        client = self.sliders["amplituda"].get_parent()
        own = [client.get_child_at_index(i) for i in range(client.get_child_count())]
        own = [n for n in own if n.get_role() == Atspi.Role.IMAGE and not n.get_description()]
        own = [n for n in own if any(n.get_name().startswith(i) for i in INSTRUMENTS.values())]
        self.readouts = dict(zip(READOUT_ORDER, own))

    def items(self, title):
        """The items of one menu, as (name, node)."""
        menu = self.menus[title]
        found = []
        for node, _ in walk(menu):
            if node is not menu and node.get_role() == Atspi.Role.MENU_ITEM:
                found.append((words(node.get_name()), node))
        return found


STATES = [("showing", S.SHOWING), ("focusable", S.FOCUSABLE), ("focused", S.FOCUSED),
          ("sensitive", S.SENSITIVE), ("enabled", S.ENABLED)]


def print_tree(app):
    for node, depth in walk(app):
        states = ", ".join(word for word, state in STATES if has(node, state)) or "-"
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
        text = reading_of(panel.get_name(), INSTRUMENTS[name])
        check(text is not None and (text == NO_DATA or READOUT_PATTERNS[name].match(text)),
              f"{when}: {name} is named \"{panel.get_name()}\"")
        check(showing(panel) == (name in shown), f"{when}: {name} showing {showing(panel)}")
        check(has(panel, S.FOCUSABLE), f"{when}: {name} can take the focus")
    for row, (title, readout, instrument) in ROWS.items():
        image = window.images.get(title)
        check(image is not None, f"{when}: needle row \"{title}\" found")
        if image is None:
            continue
        # the readout may be a refresh pass ahead of the picture
        wait_until(lambda: image.get_name() == window.readouts[readout].get_name() if needle_rows[row] else True, 2)
        name = image.get_name()
        expected = window.readouts[readout].get_name() if needle_rows[row] else instrument
        check(name == expected, f"{when}: row \"{title}\" is named \"{name}\", expected \"{expected}\"")
        check(has(image, S.FOCUSABLE) == needle_rows[row], f"{when}: row \"{title}\" focusable")
        check(has(image, S.SENSITIVE) and has(image, S.ENABLED), f"{when}: row \"{title}\" sensitive and enabled")
    for name in ("amplituda", "frekvence"):
        slider = window.sliders.get(name)
        check(slider is not None, f"{when}: slider \"{name}\" found (sliders: {list(window.sliders)})")
        if slider is not None:
            # heard by what it sets, never by its position in steps; moved by its actions
            check("Value" not in slider.get_interfaces(), f"{when}: slider \"{name}\" offers no value in steps")
            check({"increase", "decrease"} <= set(action_names(slider)),
                  f"{when}: slider \"{name}\" actions {action_names(slider)}")
            check(SLIDER_DESCRIPTIONS[name].match(slider.get_description()),
                  f"{when}: slider \"{name}\" described as \"{slider.get_description()}\"")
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


XK_TAB = 0xFF09


def press_tab():
    Atspi.generate_keyboard_event(XK_TAB, None, Atspi.KeySynthType.PRESSRELEASE | Atspi.KeySynthType.SYM)


def focused(app):
    for node, _ in walk(app):
        if has(node, S.FOCUSED) and node.get_role() != Atspi.Role.FRAME:
            return node
    return None


def tab_round(app, presses=14):
    """Presses Tab `presses` times; returns every object that got the focus, in order."""
    seen = []
    for _ in range(presses):
        before = focused(app)
        press_tab()
        wait_until(lambda: focused(app) is not None and focused(app) != before, 2)
        node = focused(app)
        if node is not None:
            seen.append(node)
    return seen


def focus_by_tab(app, wanted, presses=14):
    """Tabs until `wanted(node)` holds for the focused object; returns it or None."""
    for _ in range(presses):
        node = focused(app)
        if node is not None and wanted(node):
            return node
        before = node
        press_tab()
        wait_until(lambda: focused(app) is not None and focused(app) != before, 2)
    node = focused(app)
    return node if node is not None and wanted(node) else None


def action_names(node):
    return [node.get_action_name(i).lower() for i in range(node.get_n_actions())]


def act(node, action):
    """Runs one of the node's actions by name ("increase": a slider a tenth up)."""
    node.do_action(action_names(node).index(action))


def run_command(window, title, item):
    dict(window.items(title))[item].do_action(0)


def follows_while_focused(app, window, description, change, when):
    """Focuses the needle row with this description by Tab, changes the signal, and sees
    the focused row's name follow (at most one change a second)."""
    image = focus_by_tab(app, lambda n: n.get_description() == description)
    check(image is not None, f"{when}: Tab reaches the needle row \"{description}\"")
    if image is None:
        return
    before = image.get_name()
    names = []

    def on_name(event):
        if event.source == image:
            names.append((time.monotonic(), event.source.get_name()))

    listener = Atspi.EventListener.new(on_name)
    listener.register("object:property-change:accessible-name")
    try:
        change()
        wait_until(lambda: image.get_name() != before, 6)
        pump(2.5)  # let it settle: the newest reading must come through
    finally:
        listener.deregister("object:property-change:accessible-name")
    after = image.get_name()
    print(f"{when}: focused \"{before}\" -> \"{after}\"; changes " +
          ", ".join(f"{t - names[0][0]:.2f} s \"{n}\"" for t, n in names) if names else f"{when}: no change")
    check(after != before, f"{when}: the focused row's name followed the signal (still \"{after}\")")
    check(has(image, S.FOCUSED), f"{when}: the row kept the focus")
    gaps = [b[0] - a[0] for a, b in zip(names, names[1:])]
    check(all(g > 0.8 for g in gaps), f"{when}: name changes at least about a second apart ({gaps})")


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
        check(set(window.menus) == {"návod", *(t for t, _, _ in ROWS.values())}, f"menu titles {list(window.menus)}")
        for name, described in {"amplituda": "0,18 V", "frekvence": "50 Hz"}.items():
            slider = window.sliders.get(name)
            check(slider is not None and slider.get_description() == described,
                  f"slider \"{name}\" at {described}")
        edit = getattr(window, "edit", None)
        check(edit is not None and edit.get_name() == "nastavení amplitudy" and not has(edit, S.FOCUSABLE),
              "the amplitude label box is named and passed by the keyboard")
        # No window manager runs here to give the window the keyboard: it is given it as
        # a window manager gives it when the user picks the window.
        windows = subprocess.run(["xdotool", "search", "--pid", str(program.pid)], capture_output=True,
                                 text=True).stdout.split()
        for window_id in windows:
            subprocess.run(["xdotool", "windowfocus", window_id], capture_output=True)
        wait_until(lambda: focused(app) is not None, 3)
        first = focused(app)
        check(first is not None and showing(first) and first.get_name() != "",
              f"the first focus is on something seen and named ({first.get_name() if first else None})")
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
            wait_until(lambda: has(window.images[ROWS[row][0]], S.FOCUSABLE) == needle, 5)
            read_everything(window, shown, needle_rows, when)
            print(f"{when}: shown {sorted(shown) or 'none'};",
                  ", ".join(f"{p} \"{n.get_name()}\"" for p, n in window.readouts.items()))

        print("== a changed reading is announced")
        # The source row is a needle meter again (the last command): its picture's name and
        # the hidden readout's both follow the amplitude slider at once while unfocused.
        window.sliders["amplituda"].grab_focus()
        wait_until(lambda: has(window.sliders["amplituda"], S.FOCUSED), 2)
        changes.clear()
        act(window.sliders["amplituda"], "increase")  # 3000 -> 6277
        said = "voltmetr zdroje: 0.36 V"
        wait_until(lambda: sum(t.endswith("accessible-name") and n == said for t, n, _ in changes) >= 2, 5)
        for kind, name, description in changes:
            print(f"announced: {kind} name \"{name}\" description \"{description}\"")
        check(any(t.endswith("accessible-name") and n == said and d == "" for t, n, d in changes),
              f"the source readout's new reading is announced as the name \"{said}\"")
        check(any(t.endswith("accessible-name") and n == said and d == ROWS["source"][0] for t, n, d in changes),
              f"the source needle row's new reading is announced as the name \"{said}\"")
        check(window.sliders["amplituda"].get_description() == "0,36 V",
              f"the amplitude slider describes its value as \"{window.sliders['amplituda'].get_description()}\"")

        print("== every reading by keyboard")
        seen = tab_round(app)
        names = [n.get_description() if n.get_role() == Atspi.Role.IMAGE else n.get_name() for n in seen]
        print("Tab visits:", " | ".join(f"[{n.get_role_name()}] \"{n.get_name()}\"" for n in seen))
        for title, _, _ in ROWS.values():
            check(title in names, f"Tab reaches the needle row \"{title}\"")
        for name in ("amplituda", "frekvence"):
            check(name in names, f"Tab reaches the slider \"{name}\"")
        for node in seen:
            check(showing(node) and node.get_name() != "", f"the focused \"{node.get_name()}\" is seen and named")
        run_command(window, ROWS["yellow"][0], "digitální střídavý voltmetr")
        run_command(window, "volba ZDROJE", "digitální voltmetr střídavého zdroje a digitální měřič frekvence")
        pump(1)
        seen = tab_round(app)
        print("Tab visits:", " | ".join(f"[{n.get_role_name()}] \"{n.get_name()}\"" for n in seen))
        for panel in ("Panel3", "Panel6", "Panel5"):
            check(any(n.get_name() == window.readouts[panel].get_name() and n.get_role() == Atspi.Role.IMAGE
                      for n in seen), f"Tab reaches the digital readout {panel} (\"{INSTRUMENTS[panel]}\")")
        run_command(window, ROWS["yellow"][0], "ručkový střídavý voltmetr")
        run_command(window, "volba ZDROJE", "ručkový voltmetr střídavého zdroje")
        pump(1)

        print("== a focused reading follows the signal")
        amplitude = window.sliders["amplituda"]
        follows_while_focused(app, window, ROWS["source"][0],
                              lambda: [act(amplitude, "increase") or pump(0.15) for _ in range(4)],
                              "source row")
        if reading_of(window.readouts["Panel3"].get_name(), "žlutý voltmetr") != NO_DATA:
            # The line output comes back to the line input on the test sound server.
            follows_while_focused(app, window, ROWS["yellow"][0], lambda: [act(amplitude, "decrease") for _ in range(4)],
                                  "yellow row (its input is the generator's own output)")
        else:
            print("yellow row: its input delivers nothing here; the source row stands for it")
        print("== the tool windows open")
        # Their code is a module of the program's own, loaded by the first of them.
        def top_level(title):
            children = (app.get_child_at_index(i) for i in range(app.get_child_count()))
            return next((c for c in children if c is not None and c.get_name() == title), None)

        for item in ("frekvenční charakteristika…", "průběh měření…", "osciloskop…"):
            run_command(window, "návod", item)
            title = item.rstrip("…")
            wait_until(lambda: top_level(title) is not None, 5)
            shown = top_level(title)
            check(shown is not None and showing(shown), f"\"návod\" > \"{item}\" shows the window \"{title}\"")
        print("== accessibility tree at the end")
        print_tree(app)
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
