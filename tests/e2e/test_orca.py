#!/usr/bin/python3
"""What a blind user hears: the program read by the real Orca, its speech in a file.

Run by tests/e2e/orca.sh inside an Orca session (ORCA_SPOKEN: the file, one line
"EPOCH TEXT" per text spoken). For each reading of the window (needle rows and digital
readouts, the frequency readout) it moves the focus there, changes the signal while the
focus stays, and looks for the new reading in what Orca said, within 2 s of the reading's
change. Then the sliders (their volts and hertz), the calibration dialog (a refusal and a
result said as they appear, its readings reached by Tab), the trend window's statistics,
a sweep point walked in the sweep window's table, the generator window opened from the
menu by the keyboard (each control's name and value), the scope opened from the keyboard
(its controls and a measurement readout), the talking meter (`--measure
--speak`, Czech words through speech-dispatcher), and the spectrum window opened from the
menu by keyboard (its controls and readouts heard as Tab reaches them).
Prints what was said for each; exits non-zero on anything a blind user would miss.
"""
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM = sys.argv[1]
SPOKEN = os.environ["ORCA_SPOKEN"]
S = Atspi.StateType
SPOKEN_WITHIN = 2.0

failures = []


def check(ok, what):
    print(("ok:   " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def pump(seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def said():
    """Everything spoken so far, as (epoch, text); a text over lines is joined."""
    out = []
    with open(SPOKEN, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^(\d+\.\d+) (.*)$", line)
            if m:
                out.append([float(m.group(1)), m.group(2)])
            elif out:
                out[-1][1] += " " + line
    return [(t, text) for t, text in out]


def wait_said(since, wanted, seconds):
    """The first text spoken after index `since` for which wanted(text) holds, or None."""
    end = time.monotonic() + seconds
    while True:
        for t, text in said()[since:]:
            if wanted(text):
                return t, text
        if time.monotonic() >= end:
            return None
        pump(0.05)


def heard_after(keys, wanted, doing, what):
    """Presses `keys` and checks that Orca then says a text holding `wanted` (`what`)."""
    mark = len(said())
    key(*keys)
    hit = wait_said(mark, lambda t: wanted in t, SPOKEN_WITHIN)
    print(f"  {doing}: Orca said {[t for _, t in said()[mark:]]}")
    check(hit is not None, what)


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def has(node, state):
    return node.get_state_set().contains(state)


def find(root, wanted, seconds=5):
    end = time.monotonic() + seconds
    while True:
        for node in walk(root):
            try:
                if wanted(node):
                    return node
            except GLib.Error:
                pass
        if time.monotonic() >= end:
            return None
        pump(0.2)


def action_names(node):
    return [node.get_action_name(i).lower() for i in range(node.get_n_actions())]


def act(node, action):
    node.do_action(action_names(node).index(action))


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=False)


def focus(node):
    node.grab_focus()
    end = time.monotonic() + 3
    while not has(node, S.FOCUSED) and time.monotonic() < end:
        pump(0.05)
    return has(node, S.FOCUSED)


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


def menu_item(app, title, item):
    def is_item(n):
        return n.get_role() == Atspi.Role.MENU_ITEM and " ".join(n.get_name().replace("&", "").split()) == item

    menu = find(app, lambda n: n.get_role() == Atspi.Role.MENU_ITEM and
                " ".join(n.get_name().replace("&", "").split()) == title)
    return find(menu, is_item) if menu else None


def command(app, title, item):
    node = menu_item(app, title, item)
    check(node is not None, f"menu \"{title}\" > \"{item}\" found")
    if node is not None:
        node.do_action(0)
        pump(0.8)


def pactl(*args):
    subprocess.run(["pactl", *args], check=False, capture_output=True)


def czech_decimal(whole, fraction):
    """A decimal number as the talking meter hands it to the voice: "celá" in the form
    the whole part asks for, a last 1 or 2 as the word that agrees with it."""
    last, teens = whole % 10, whole % 100 // 10 == 1
    said = str(whole)
    if not teens and last in (1, 2):
        said = (f"{whole - last} " if whole > last else "") + ("jedna" if last == 1 else "dvě")
    form = "celá" if whole == 0 or (not teens and last == 1) else "celé" if not teens and 2 <= last <= 4 else "celých"
    return f"{said} {form} {fraction}"


def follows(app, name_prefix, role, change, away, when):
    """Focuses the reading (named "<instrument>: ..."), changes the signal, and looks for
    its new reading in what Orca says within SPOKEN_WITHIN s of the change."""
    node = find(app, lambda n: n.get_role() == role and n.get_name().startswith(name_prefix + ":")
                and has(n, S.SHOWING) and has(n, S.FOCUSABLE))
    check(node is not None, f"{when}: the reading \"{name_prefix}\" is found")
    if node is None:
        return
    focus(away)
    pump(0.5)
    mark = len(said())
    check(focus(node), f"{when}: the reading takes the focus")
    hit = wait_said(mark, lambda t: t.startswith(name_prefix + ":"), 3)
    print(f"  on focus Orca said: {' | '.join(t for _, t in said()[mark:])!r}")
    check(hit is not None, f"{when}: Orca says the focused reading")
    pump(1.2)
    before = node.get_name()
    mark = len(said())
    change()
    names, changed_at = [], None
    end = time.monotonic() + 6
    while time.monotonic() < end:
        name = node.get_name()
        if name != before and (not names or names[-1] != name):
            names.append(name)
            changed_at = changed_at or time.time()
        if changed_at and time.time() > changed_at + SPOKEN_WITHIN + 0.5:
            break
        pump(0.05)
    check(changed_at is not None, f"{when}: the reading changed ({before!r} -> {names})")
    if changed_at is None:
        return
    spoken = [(t, text) for t, text in said()[mark:]]
    print(f"  after the change Orca said: {[(round(t - changed_at, 2), x) for t, x in spoken]}")
    heard = [(t, x) for t, x in spoken if x.rstrip(".") in names and t <= changed_at + SPOKEN_WITHIN]
    check(bool(heard), f"{when}: the new reading is spoken within {SPOKEN_WITHIN} s "
                       f"(\"{before}\" -> {names[:3]})")
    check(has(node, S.FOCUSED), f"{when}: the reading kept the focus")
    gaps = [b[0] - a[0] for a, b in zip(spoken, spoken[1:]) if a[1].startswith(name_prefix)]
    check(all(g > 0.8 for g in gaps), f"{when}: at most one reading a second ({[round(g, 2) for g in gaps]})")


def focused_in(app):
    return next((n for n in walk(app) if has(n, S.FOCUSED)), None)


def sweep_point(app):
    """A short sweep run from the keyboard: Start leaves the focus on the table of points,
    and walking it speaks the cursor point: its frequency, ratio, phase and validity."""
    command(app, "návod", "frekvenční charakteristika…")
    pump(1.5)
    for window_id in subprocess.run(["xdotool", "search", "--name", "^frekvenční charakteristika$"],
                                    capture_output=True, text=True).stdout.split():
        subprocess.run(["xdotool", "windowfocus", window_id], capture_output=True)
    pump(0.5)
    points = find(app, lambda n: n.get_role() == Atspi.Role.TEXT and n.get_name() == "bodů")
    start = find(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name().replace("&", "") == "Start")
    check(points is not None and start is not None, "the sweep's point count and Start are found")
    if points is None or start is None:
        return
    focus(points)
    key("ctrl+a", "3")
    focus(start)
    pump(0.5)
    started = len(said())
    key("space")
    pump(1)
    table = focused_in(app)
    check(table is not None and table.get_role() == Atspi.Role.TABLE and table.get_name() == "body charakteristiky",
          f"Start leaves the focus on the named table of points ({table.get_name() if table else None!r})")
    done = find(app, lambda n: n.get_name().startswith("hotovo"), 30)  # a notice, said as it comes
    check(done is not None, "the sweep finishes")
    outcome = wait_said(started, lambda t: "hotovo: 3 body" in t, SPOKEN_WITHIN)
    print(f"  during the sweep Orca said {[t for _, t in said()[started:]]}")
    check(outcome is not None, "the sweep's outcome is said as it appears")
    if done is None or table is None:
        return
    for step in ("Down", "Down"):
        mark = len(said())
        key(step)
        cursor = find(app, lambda n: n.get_role() == Atspi.Role.LABEL and re.match(r"^\d+ Hz: ", n.get_name()), 2)
        check(cursor is not None, f"{step}: the cursor shows a point")
        if cursor is None:
            return
        # "159 Hz: žlutý 0.1 V, modrý 0.1 V, poměr 0.00 dB, fáze 0.0°"
        shown = re.match(r"^(\d+) Hz: .*poměr (\S+) dB, fáze (\S+)°", cursor.get_name())
        wanted = [f"{shown[1]} Hz", f"poměr {shown[2]} dB", f"fáze {shown[3]}°", "platný"] if shown else []
        pressed = time.time()
        pump(SPOKEN_WITHIN)
        heard = [x.rstrip(".") for t, x in said()[mark:] if t <= pressed + SPOKEN_WITHIN]
        print(f"  {step} in the table: the cursor shows {cursor.get_name()!r}; Orca said {heard}")
        check(bool(wanted) and all(w in heard for w in wanted), f"{step}: Orca says the cursor point {wanted}")


def generator_window(app):
    """The generator window opened from the keyboard alone (the menu's access key, the
    arrows, Return); Tab walks its controls and Orca says each one's name and value."""
    title = find(app, lambda n: n.get_role() == Atspi.Role.MENU_ITEM and n.get_name().replace("&", "") == "návod")
    # the keys go to the main window (other windows may have been opened before)
    for window_id in subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.get_process_id()),
                                     "--name", "KAVOLT"], capture_output=True, text=True).stdout.split():
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], capture_output=True, timeout=5)
    pump(0.5)
    binding = title.get_key_binding(0) if title is not None and title.get_n_actions() > 0 else ""
    check(binding.startswith("Alt+"), f"the menu \"návod\" has an access key ({binding!r})")
    if not binding.startswith("Alt+"):
        return
    key("alt+" + binding[len("Alt+"):].lower())
    pump(0.8)
    item = menu_item(app, "návod", "generátor…")
    for _ in range(20):
        if item is None or has(item, S.FOCUSED) or has(item, S.SELECTED):
            break
        key("Down")
        pump(0.3)
    check(item is not None and (has(item, S.FOCUSED) or has(item, S.SELECTED)), "the arrows reach \"generátor…\"")
    mark = len(said())
    key("Return")

    def the_window(n):  # a top-level window of the program's (a plain widget: no frame role)
        return n.get_parent() == app and n.get_name() == "generátor" and has(n, S.SHOWING)

    window = find(app, the_window, 5)
    check(window is not None, "Return opens the window \"generátor\"")
    if window is None:
        return
    pump(1)
    for window_id in subprocess.run(["xdotool", "search", "--name", "^generátor$"],
                                    capture_output=True, text=True).stdout.split():
        subprocess.run(["xdotool", "windowfocus", window_id], capture_output=True)
    pump(1)
    print(f"  on opening Orca said {[t for _, t in said()[mark:]]}")
    # name, what Orca must say with it (the control's value), one Tab after the other
    controls = [("průběh", "sinus"), ("kmitočet", "1000 Hz"), ("kmitočet posuvníkem", "1000 Hz"),
                ("úroveň", " V"), ("úroveň jako", "efektivní hodnota"), ("hraje", "efektivně")]
    first = focused_in(app)
    check(first is not None and first.get_role() == Atspi.Role.COMBO_BOX and first.get_name() == "sinus",
          f"the window opens with the focus on the waveform ({first.get_name() if first else None!r})")
    for number, (name, value) in enumerate(controls):
        if number > 0:
            mark = len(said())
            key("Tab")
        hit = wait_said(mark, lambda t, name=name, value=value: (name in t or t.startswith(value.strip()))
                        and value in " ".join(x for _, x in said()[mark:]), SPOKEN_WITHIN)
        spoken = [t for _, t in said()[mark:]]
        print(f"  \"{name}\": Orca said {spoken}")
        check(hit is not None and any(name in t for t in spoken) and any(value in t for t in spoken),
              f"Orca says \"{name}\" and its value (\"{value.strip()}\")")
    # a new frequency typed is heard on the slider too
    key("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab")
    pump(0.5)
    heard_after(("ctrl+a", "4", "4", "0", "Tab"), "440 Hz", "typed 440, Tab to the slider",
                "the slider is heard at the typed frequency \"440 Hz\"")
    key("shift+Tab", "shift+Tab")
    pump(0.8)
    heard_after(("Down",), "obdélník", "Down on the waveform", "a new waveform chosen is heard (\"obdélník\")")
    key("Escape")  # closes the window: the sliders' sine plays again
    gone = find(app, the_window, 1)
    check(gone is None, "Escape closes the generator window")


def scope_by_keyboard(app, pid):
    """The scope opened from the keyboard: "návod" by its access key, then up from its
    last item to "osciloskop…". Orca says the window and its first control, the yellow channel's
    measurement readout (the window's text, with the engine's frequency of the looped-back
    sine the frequency slider sets), then, as Tab walks on, each control by its name, and
    by its state or value where it has one."""
    print("== the scope, opened from the keyboard")
    slider = find(app, lambda n: n.get_role() == Atspi.Role.SLIDER and n.get_name() == "frekvence")
    playing = int(slider.get_description().split()[0]) if slider else 50  # "246 Hz": what the generator plays
    # the main window, not a tool window opened before
    for window_id in subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name",
                                     "zvukové kartě KAVOLT"], capture_output=True, text=True).stdout.split():
        subprocess.run(["xdotool", "windowfocus", window_id], capture_output=True)
    pump(0.5)
    key("alt+n")
    pump(0.8)
    # from the bottom up to it (the tools after it come and go): each item is heard
    hit = None
    for _ in range(4):
        mark = len(said())
        key("Up")
        hit = wait_said(mark, lambda t: t.startswith("osciloskop"), 1)
        if hit is not None:
            break
    check(hit is not None, "Up in the menu reaches \"osciloskop…\", and Orca says it")
    mark = len(said())
    key("Return")
    # a plain top-level QWidget: Qt gives it the role "filler"
    window = find(app, lambda n: n.get_name() == "osciloskop" and n.get_parent() == app, 5)
    check(window is not None, "Return opens the scope")
    if window is None:
        return
    # Qt reports focus changes only in the window that has the X input focus (no window manager).
    for window_id in subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^osciloskop$"],
                                    capture_output=True, text=True).stdout.split():
        subprocess.run(["xdotool", "windowfocus", window_id], capture_output=True)
    # The readout has the focus first; it says "žádná data" until the first capture buffer
    # has been measured, then its numbers.
    readout = r"^žlutý: \S+ m?V špička-špička, \S+ m?V efektivně, .* f (\S+) Hz, perioda \S+ ms"
    reading = wait_said(mark, lambda t: re.search(readout, t) is not None, 4)
    opened = [t for _, t in said()[mark:]]
    print(f"  on opening Orca said {opened}")
    check(any(t.rstrip(".") == "osciloskop" for t in opened), "Orca says the scope window as it opens")
    spoken = reading[1] if reading else ""
    frequency = re.search(readout, spoken)
    check(frequency is not None and abs(float(frequency[1]) / playing - 1) < 1e-4,
          f"Orca says the yellow readout, the looped-back {playing} Hz with its volts ({spoken!r})")
    shown = find(window, lambda n: n.get_role() == Atspi.Role.LABEL and n.get_name().startswith("žlutý: "), 2)
    check(shown is not None and spoken.startswith(shown.get_name().split(", střední")[0]),
          "what Orca says is the readout the window shows")
    heard = []
    for _ in range(12):
        mark = len(said())
        key("Tab")
        pump(0.8)
        heard.append(" | ".join(t for _, t in said()[mark:]))
    print(f"  Tab by Tab Orca said {heard}")
    for wanted, what in ((r"^fáze žlutého vůči modrému: \S+°, časový rozdíl \S+ ms", "the phase readout"),
                         (r"^Stop push button", "Run/Stop"),
                         (r"^žlutý check box checked", "the yellow channel's switch, on"),
                         (r"^žlutý V/díl combo box", "the yellow scale"),
                         (r"^žlutý posun 0\.0 díl spin button", "the yellow trace's position and its value"),
                         (r"^čas/díl combo box", "the time base")):
        check(any(re.search(wanted, h) for h in heard), f"Tab reaches {what}, and Orca says it")
    # a list is heard with its choice, and a new choice as it is made
    check(any(re.search(r"^žlutý V/díl combo box.*500 mV/díl", h) for h in heard),
          "Orca says the yellow scale with its choice (\"500 mV/díl\")")
    at = next((i for i, h in enumerate(heard) if h.startswith("čas/díl combo box")), None)
    if at is None:
        return
    key(*["shift+Tab"] * (len(heard) - 1 - at))  # back to the time base ("2 ms/díl" is its alone)
    pump(0.8)
    heard_after(("Down",), "2 ms/díl", "Down on the time base", "a new time base chosen is heard (\"2 ms/díl\")")
    key("Up")


def spectrum_window(app, pid):
    """The spectrum window opened by keyboard from the main window's menu ("návod" by its
    Alt letter, Down to "spektrum…", Enter); Tab walks its controls, each heard by its name,
    to the yellow channel's peak and distortion readouts, heard as they show."""
    key("Escape")  # a dialog left open (the talking meter's) closes
    pump(0.5)
    # Back to the main window, other tool windows open or not: the X input focus to the
    # window whose title names the program (a search by name matches the others too).
    for window_id in subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                                    capture_output=True, text=True).stdout.split():
        title = subprocess.run(["xdotool", "getwindowname", window_id], capture_output=True, text=True).stdout
        if "KAVOLT" in title:
            subprocess.run(["xdotool", "windowfocus", window_id], capture_output=True)
    pump(0.5)
    key("alt+n")
    pump(0.8)
    reached = False
    for _ in range(40):  # the menu's title keeps the focused state beside the item's
        reached = any(n.get_role() == Atspi.Role.MENU_ITEM and has(n, S.FOCUSED) and has(n, S.SHOWING)
                      and n.get_name() == "spektrum…" for n in walk(app))
        if reached:
            break
        key("Down")
        pump(0.2)
    check(reached, "the menu's item \"spektrum…\" is reached by Down")
    key("Return")
    pump(1.5)
    for window_id in subprocess.run(["xdotool", "search", "--name", "^spektrum$"],
                                    capture_output=True, text=True).stdout.split():
        subprocess.run(["xdotool", "windowfocus", window_id], capture_output=True)
    pump(1)
    check(find(app, lambda n: n.get_name().startswith("graf spektra"), 3) is not None, "the spectrum window opens")
    mark = len(said())
    heard = []
    for _ in range(25):
        key("Tab")
        pump(0.6)
        heard = [t for _, t in said()[mark:]]
        if any(t.startswith("žlutý: největší špička") for t in heard):
            break
    print(f"  Tab through the spectrum window: Orca said {heard}")
    for name in ("okno", "úrovně", "osa kmitočtu", "průměrování", "držet špičky", "Vynulovat", "graf spektra: "):
        check(any(name in t for t in heard), f"the spectrum's control \"{name}\" is heard by its name")
    # the generator's tone, looped back: the frequency slider says which ("148 Hz")
    slider = find(app, lambda n: n.get_role() == Atspi.Role.SLIDER and n.get_name() == "frekvence")
    playing = re.match(r"^(\d+) Hz", slider.get_description()) if slider is not None else None
    peak = next((t for t in heard if t.startswith("žlutý: největší špička")), "")
    shown = re.match(r"^žlutý: největší špička (\d+\.\d{3}) Hz, (-?\d+\.\d\d) dBV", peak)
    check(shown is not None and playing is not None and abs(float(shown[1]) - int(playing[1])) < 0.5,
          f"the yellow peak is heard with its frequency and level ({peak!r}, {playing[0] if playing else None})")
    mark = len(said())
    key("Tab")
    hit = wait_said(mark, lambda t: re.match(r"^žlutý: základní \d+\.\d{3} Hz; THD \d+\.\d{4} %", t) is not None, 2)
    print(f"  Tab to the distortion: Orca said {[t for _, t in said()[mark:]]}")
    check(hit is not None, "the yellow distortion (fundamental, THD, ...) is heard")


def main():
    Atspi.init()
    # the program's own speech (the talking meter) goes to the session's server too
    program = subprocess.Popen([PROGRAM], env=dict(os.environ, SPEECHD_ADDRESS=os.environ["ORCA_SPEECHD_ADDRESS"]))
    try:
        app = find_app(program.pid, 20)
        check(app is not None, "the program appears on the accessibility bus")
        if app is None:
            return 1
        pump(2)
        for window_id in subprocess.run(["xdotool", "search", "--pid", str(program.pid)], capture_output=True,
                                        text=True).stdout.split():
            subprocess.run(["xdotool", "windowfocus", window_id], capture_output=True)
        pump(1)
        amplitude = find(app, lambda n: n.get_role() == Atspi.Role.SLIDER and n.get_name() == "amplituda")
        frequency = find(app, lambda n: n.get_role() == Atspi.Role.SLIDER and n.get_name() == "frekvence")
        check(amplitude is not None and frequency is not None, "both sliders found")
        IMAGE, LABEL = Atspi.Role.IMAGE, Atspi.Role.LABEL

        def loop_volume(percent):
            return lambda: pactl("set-sink-volume", "kavolt_loop", f"{percent}%")

        def slide(node, action, times=1):
            return lambda: [act(node, action) or pump(0.1) for _ in range(times)]

        print("== a focused reading is spoken when it changes")
        follows(app, "žlutý voltmetr", IMAGE, loop_volume(60), frequency, "yellow needle row")
        follows(app, "modrý voltmetr", IMAGE, loop_volume(100), frequency, "blue needle row")
        follows(app, "voltmetr zdroje", IMAGE, slide(amplitude, "increase"), frequency, "source needle row")
        command(app, "volba VOLTMETRU ( levý kanál-žlutý )", "digitální střídavý voltmetr")
        command(app, "volba VOLTMETRU ( pravý kanál-modrý )", "digitální střídavý voltmetr")
        command(app, "volba ZDROJE", "digitální voltmetr střídavého zdroje a digitální měřič frekvence")
        DISPLAY = IMAGE  # a digital readout is its instrument's display, as the needle picture
        follows(app, "žlutý voltmetr", DISPLAY, loop_volume(60), frequency, "yellow digital readout")
        follows(app, "modrý voltmetr", DISPLAY, loop_volume(100), frequency, "blue digital readout")
        follows(app, "voltmetr zdroje", DISPLAY, slide(amplitude, "decrease"), frequency, "source digital readout")
        follows(app, "měřič frekvence", DISPLAY, slide(frequency, "increase"), amplitude, "frequency readout")
        command(app, "volba ZDROJE", "digitální voltmetr střídavého zdroje")
        follows(app, "voltmetr zdroje", DISPLAY, slide(amplitude, "increase"), frequency, "source readout alone")
        # the input stops delivering: "žádná data", never the last reading as if current
        # (a suspended source stops delivering on PulseAudio; PipeWire's goes on)
        server = subprocess.run(["pactl", "info"], capture_output=True, text=True).stdout
        if "PipeWire" in server:
            print("the input cannot be stopped on this server (PipeWire): \"žádná data\" is heard on PulseAudio")
        else:
            follows(app, "žlutý voltmetr", DISPLAY, lambda: pactl("suspend-source", "kavolt_loop_in", "1"),
                    frequency, "yellow readout, the input stopped")
            check(any(t == "žlutý voltmetr: žádná data" for _, t in said()), "no data is spoken as \"žádná data\"")
            pactl("suspend-source", "kavolt_loop_in", "0")
            pump(3)

        print("== the sliders are heard by what they set")
        for slider, wanted in ((amplitude, r"^\d+,\d\d V$"), (frequency, r"^\d+ Hz$")):
            focus(slider)
            pump(0.8)
            mark = len(said())
            key("ctrl+Right")
            hit = wait_said(mark, lambda t: re.match(wanted, t.rstrip(".")) is not None, 2)
            print(f"  Ctrl+Right on \"{slider.get_name()}\": Orca said {[t for _, t in said()[mark:]]}")
            check(hit is not None and hit[1].rstrip(".") == slider.get_description(),
                  f"the slider \"{slider.get_name()}\" speaks its new setting \"{slider.get_description()}\"")

        # before the other windows open: the keys go to the main window while it is the only one
        print("== the generator window by the keyboard")
        generator_window(app)

        print("== the calibration dialog")
        command(app, "návod", "kalibrace…")
        field = find(app, lambda n: n.get_role() == Atspi.Role.TEXT and
                     n.get_name().startswith("žlutý kanál: napětí podle multimetru"))
        check(field is not None, "the dialog's yellow field is found")
        if field is not None:
            focus(field)
            pump(0.8)
            mark = len(said())
            key("a", "b", "c", "Return")
            hit = wait_said(mark, lambda t: "„abc“ není číslo" in t, 2)
            print(f"  typed abc: Orca said {[t for _, t in said()[mark:]]}")
            check(hit is not None, "the refusal is spoken as it appears")
            check(not any("Přiveďte" in t for _, t in said()[mark:]),
                  "the refusal alone is spoken, not the dialog's texts again")
            key("ctrl+a", "BackSpace", "0", "comma", "1", "Return")
            mark = len(said())
            hit = wait_said(mark, lambda t: "kalibrován (činitel" in t, 6)
            print(f"  typed 0,1: Orca said {[t for _, t in said()[mark:]]}")
            check(hit is not None, "the calibration's result is spoken as it appears")
            mark = len(said())
            key("shift+Tab")
            hit = wait_said(mark, lambda t: t.startswith("žlutý kanál ukazuje:"), 2)
            print(f"  Shift+Tab from the field: Orca said {[t for _, t in said()[mark:]]}")
            check(hit is not None, "the dialog's reading is reached by Tab and spoken")
            key("Escape")
            pump(0.5)

        print("== the trend window's statistics")
        command(app, "návod", "průběh měření…")
        pump(1.5)
        stats = find(app, lambda n: n.get_role() == LABEL and n.get_name().startswith("žlutý: "))
        check(stats is not None and has(stats, S.FOCUSABLE), "the trend's statistics are focusable")
        if stats is not None:
            mark = len(said())
            focus(stats)
            hit = wait_said(mark, lambda t: t.startswith("žlutý: "), 2)
            print(f"  on focus Orca said: {[t for _, t in said()[mark:]]}")
            check(hit is not None, "Orca says the focused statistics")

        print("== a sweep point")
        sweep_point(app)

        scope_by_keyboard(app, program.pid)

        print("== the talking meter from the window")
        command(app, "návod", "hlasový výstup")
        choice = find(app, lambda n: n.get_role() == Atspi.Role.COMBO_BOX and n.get_name() == "vypnuto")
        check(choice is not None, "the dialog's choice of reading is found")
        if choice is not None:
            focus(choice)
            pump(0.8)
            mark = len(said())
            key("Down")  # "žlutý voltmetr"
            hit = wait_said(mark, lambda t: re.match(r"^.* cel(á|é|ých) \d milivoltu$", t) is not None, 4)
            print(f"  chose the yellow voltmeter: speech-dispatcher got {[t for _, t in said()[mark:]]}")
            check(hit is not None, "the window's talking meter says the yellow reading in Czech")
            key("Up")  # "vypnuto"

        print("== the spectrum window")
        spectrum_window(app, program.pid)
    finally:
        pactl("set-sink-volume", "kavolt_loop", "100%")  # the server as the other tests expect it
        pactl("suspend-source", "kavolt_loop_in", "0")
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()

    print("== the talking meter")
    mark = len(said())
    env = dict(os.environ, SPEECHD_ADDRESS=os.environ["ORCA_SPEECHD_ADDRESS"], LC_ALL="C.UTF-8")
    for row, unit in (("yellow", "mV"), ("blue", "V")):
        mark = len(said())
        run = subprocess.run([PROGRAM, "--measure", "--text", "--seconds", "4", "--generate", "3000,50",
                              "--speak", row], capture_output=True, text=True, env=env, timeout=30)
        column = {"yellow": "žlutý", "blue": "modrý"}[row]
        shown = re.findall(column + r" +(\d+)\.(\d+) " + unit + " ", run.stdout)
        words = {"mV": "milivoltu", "V": "voltu"}[unit]
        expected = {czech_decimal(int(a), b) + " " + words for a, b in shown}
        spoken = [t for _, t in said()[mark:]]
        print(f"  --speak {row}: shown {sorted(set(shown))[:4]}, speech-dispatcher got {spoken}")
        check(run.returncode == 0, f"--measure --speak {row} ends well ({run.stderr.strip()})")
        check(bool(spoken) and all(t in expected for t in spoken),
              f"--speak {row}: the Czech words of a reading shown ({spoken} in {sorted(expected)[:4]})")
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
