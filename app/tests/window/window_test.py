#!/usr/bin/python3
"""The real window under Xvfb: its sizes, the bridge, the page's limits, localStorage across
a restart, closing with WM_DELETE_WINDOW, and start-up without a display.

Usage (under an X server without window manager, as xvfb-run gives):
    window_test.py <zephane> <probe program> <output folder>
The probe is the same program showing the page of app/tests/window/page instead of ui/.
Screenshots go to the output folder.
"""

import os
import re
import subprocess
import sys
import tempfile
import time
import json

from Xlib import XK, X, Xatom, display, protocol
from Xlib.error import XError
from Xlib.ext import xtest

START_TIMEOUT = 90
# How long a step in a dialog may take before the test fails on it: the machine may be busy.
DIALOG_TIMEOUT = 60


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def user_environment(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config", XDG_RUNTIME_DIR=f"{home}/run",
               GSETTINGS_BACKEND="keyfile")
    os.makedirs(f"{home}/run", mode=0o700, exist_ok=True)
    # The file dialogs open on the working folder, not on the recent files: a path typed
    # there goes to their search first, and loses its first characters as the view changes.
    os.makedirs(f"{home}/config/glib-2.0/settings", exist_ok=True)
    with open(f"{home}/config/glib-2.0/settings/keyfile", "w", encoding="utf-8") as file:
        file.write("[org/gtk/settings/file-chooser]\nstartup-mode='cwd'\n")
    return env


def wait_for(what, probe, timeout=START_TIMEOUT, process=None, trouble=None, seen=None):
    """Waits until probe() gives a value, and gives it. Fails at once when the program ends
    or when trouble() names what went wrong, and at the deadline with seen(), what showed."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise Failure(f"{what}: the program ended with status {process.returncode}: "
                          f"{process.stderr.read()}")
        wrong = trouble() if trouble else None
        if wrong:
            raise Failure(f"{what}: {wrong}")
        time.sleep(0.1)
    shown = f"; it showed {seen()!r}" if seen else ""
    raise Failure(f"{what}: nothing after {timeout} s{shown}")


class Screen:
    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root
        # A window of the test's own, never shown, to which selections are sent.
        self.reader = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)

    def viewable_windows(self):
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state == X.IsViewable:
                    yield window
            except Exception:
                continue

    # A window may be destroyed between the listing and the questions asked of it (the
    # previous program's, as it ends): it is skipped.
    def main_window(self):
        for window in self.viewable_windows():
            try:
                if window.get_wm_name() == "Zephane" and window.get_geometry().width > 10:
                    return window
            except XError:
                continue
        return None

    def shown(self, window):
        """Whether the window is still on screen: a dialog gone, though the program may
        already show the next one."""
        return any(shown.id == window.id for shown in self.viewable_windows())

    def dialog_of(self, main):
        for window in self.viewable_windows():
            try:
                transient = window.get_wm_transient_for()
            except XError:
                continue
            if transient is not None and transient.id == main.id:
                return window
        return None

    def click(self, window, x, y):
        """A click of the first button at (x, y) of the window, as the pointer makes one."""
        origin = window.translate_coords(self.root, 0, 0)
        xtest.fake_input(self.display, X.MotionNotify, x=x - origin.x, y=y - origin.y)
        xtest.fake_input(self.display, X.ButtonPress, 1)
        xtest.fake_input(self.display, X.ButtonRelease, 1)
        self.display.sync()

    def key(self, name, modifier=None):
        """A key pressed and released, with a modifier key held ("Shift_L", "Control_L")."""
        keycode = lambda keysym: self.display.keysym_to_keycode(XK.string_to_keysym(keysym))
        if modifier:
            xtest.fake_input(self.display, X.KeyPress, keycode(modifier))
        xtest.fake_input(self.display, X.KeyPress, keycode(name))
        xtest.fake_input(self.display, X.KeyRelease, keycode(name))
        if modifier:
            xtest.fake_input(self.display, X.KeyRelease, keycode(modifier))
        self.display.sync()

    def type(self, text):
        names = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", " ": "space"}
        for char in text:
            shifted = char.isupper() or char == "_"
            self.key(names.get(char, char), "Shift_L" if shifted else None)

    def focus(self, window):
        """Gives the window the keyboard, as a window manager does when one is mapped;
        whether the X server says it has it."""
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.display.sync()
        return self.display.get_input_focus().focus.id == window.id

    def selected_text(self, timeout=5):
        """The text selected on the screen (the PRIMARY selection), or None when none is, or
        when its owner does not answer within the timeout."""
        target = self.display.intern_atom("UTF8_STRING")
        holder = self.display.intern_atom("ZEPHANE_SELECTION")
        self.reader.convert_selection(Xatom.PRIMARY, target, holder, X.CurrentTime)
        self.display.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.display.pending_events():
                event = self.display.next_event()
                if event.type != X.SelectionNotify:
                    continue
                if event.property == X.NONE:
                    return None
                value = self.reader.get_full_property(holder, X.AnyPropertyType)
                return value.value.decode("utf-8") if value else None
            time.sleep(0.02)
        return None

    def close(self, window):
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.display.flush()


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, check=True, **kwargs).stdout


def screenshot(path):
    run(["import", "-window", "root", path])


def screenshot_once_drawn(path, process, window=None):
    """A screenshot of the screen taken once the window (by default the whole screen) has
    drawn more than a blank surface."""
    def drawn():
        if window is not None:
            run(["import", "-window", hex(window.id), path])
            if int(run(["identify", "-format", "%k", path])) <= 64:
                return False
        screenshot(path)
        return int(run(["identify", "-format", "%k", path])) > 64
    wait_for("the window drawn", drawn, process=process)


def type_in_open_dialog(screen, main, path, process, trouble=None):
    """A path typed as a person types it once the program's open dialog is up: the dialog
    given the keyboard, its location field asked for (Ctrl+L), the path typed. Gives the
    dialog once its field holds the path: Return then chooses it. The dialogs open on the
    working folder (user_environment)."""
    dialog = wait_for("the open dialog", lambda: screen.dialog_of(main), process=process,
                      trouble=trouble)
    wait_for("the open dialog focused", lambda: screen.focus(dialog), DIALOG_TIMEOUT, process)
    screen.key("l", "Control_L")
    screen.type(path)
    # The whole field selected, its text is the screen's selection.
    screen.key("a", "Control_L")
    seen = []
    wait_for("the open dialog holding the typed path",
             lambda: seen.append(screen.selected_text()) or seen[-1] == path,
             DIALOG_TIMEOUT, process, trouble, seen=lambda: seen[-1])
    return dialog


def choose_in_open_dialog(screen, main, path, process, trouble=None):
    """The file chosen in the open dialog as a person does: its path typed, then Return."""
    type_in_open_dialog(screen, main, path, process, trouble)
    screen.key("Return")
    wait_for("the open dialog closed", lambda: screen.dialog_of(main) is None, DIALOG_TIMEOUT,
             process, trouble)


def check_sizes(window):
    info = run(["xwininfo", "-id", hex(window.id)])
    width = int(re.search(r"Width: (\d+)", info).group(1))
    height = int(re.search(r"Height: (\d+)", info).group(1))
    check((width, height) == (1320, 860), f"the window is {width}x{height}, not 1320x860")
    hints = run(["xprop", "-id", hex(window.id), "WM_NORMAL_HINTS"])
    check("program specified minimum size: 980 by 620" in hints,
          f"the minimum size is not 980x620: {hints}")
    check("maximum size" not in hints, f"the window has a maximum size: {hints}")


def close_and_wait(screen, window, process):
    screen.close(window)
    try:
        status = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        raise Failure("the program did not end after WM_DELETE_WINDOW")
    if status != 0:
        raise Failure(f"closing the window ended the program with status {status}: "
                      f"{process.stderr.read()}")


def state_file(home):
    return os.path.join(home, "data", "fr.zephane.Zephane", "etat.json")


def probe_results(home):
    try:
        with open(state_file(home), encoding="utf-8") as file:
            version = json.load(file)["cgu"] or ""
    except (OSError, ValueError, KeyError):
        return None
    if not version.startswith("resultats;"):
        return None
    return dict(item.split("=", 1) for item in version.split(";")[1:])


# Every program started, so that a failed run leaves none behind.
STARTED = []


def start(program, home, cwd=None):
    process = subprocess.Popen([program], env=user_environment(home), cwd=cwd,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               start_new_session=True)
    STARTED.append(process)
    return process


def end_started_programs():
    for process in STARTED:
        if process.poll() is None:
            os.killpg(process.pid, 9)
            process.wait()


def run_as_main(name, main):
    """Runs a window test's main: its failure is printed under `name` and exits with 1, and
    the programs it started never outlive it."""
    try:
        main()
    except Failure as failure:
        print(f"{name}: {failure}", file=sys.stderr)
        sys.exit(1)
    finally:
        end_started_programs()


def test_program_window(screen, program, home, output):
    process = start(program, home)
    window = wait_for("the window", screen.main_window, process=process)
    check_sizes(window)
    screenshot_once_drawn(os.path.join(output, "zephane.png"), process)
    # WebKit shuts its script engine down some seconds after the page's last call: the
    # program must live through it.
    time.sleep(15)
    if process.poll() is not None:
        raise Failure(f"the program ended with status {process.returncode}: "
                      f"{process.stderr.read()}")
    close_and_wait(screen, window, process)
    errors = process.stderr.read()
    check("Moteur PDF" not in errors, f"the PDF engine did not load: {errors}")


def save_as_proposed(screen, main, process, name, key="Return"):
    """The program's save dialog, once it is up and its name field holds the proposed name,
    answered with a key; gives the dialog."""
    dialog = wait_for(f"the save dialog for {name}", lambda: screen.dialog_of(main),
                      DIALOG_TIMEOUT, process)
    wait_for("the save dialog focused", lambda: screen.focus(dialog), DIALOG_TIMEOUT, process)
    # The dialog selects the name without its extension once its field has the keyboard.
    seen = []
    wait_for("the save dialog holding the proposed name",
             lambda: seen.append(screen.selected_text()) or seen[-1] == name,
             DIALOG_TIMEOUT, process, seen=lambda: seen[-1])
    screen.key(key)
    return dialog


def test_save_dialogs(screen, main, process, home):
    """A new name is answered, a file that exists is replaced only once its question is
    answered, and Escape answers nothing."""
    # The page asks for the next dialog as soon as one answers: each is waited gone by itself.
    dialog = save_as_proposed(screen, main, process, "nouveau")
    wait_for("the save dialog closed", lambda: not screen.shown(dialog), DIALOG_TIMEOUT, process)
    open(os.path.join(home, "existant.txt"), "w", encoding="utf-8").close()
    dialog = save_as_proposed(screen, main, process, "existant")
    question = wait_for("the question before replacing a file",
                        lambda: screen.dialog_of(dialog), DIALOG_TIMEOUT, process)
    check(screen.dialog_of(main) is not None, "the save dialog answered before its question")
    wait_for("the question focused", lambda: screen.focus(question), DIALOG_TIMEOUT, process)
    screen.key("Return")
    wait_for("the save dialog closed", lambda: not screen.shown(dialog), DIALOG_TIMEOUT, process)
    save_as_proposed(screen, main, process, "annule", "Escape")


def test_probe_page(screen, probe, home, output, first_run):
    process = start(probe, home, cwd=home)
    window = wait_for("the probe window", screen.main_window, process=process)
    dialog = wait_for("the confirm dialog", lambda: screen.dialog_of(window), process=process)
    if first_run:
        screenshot_once_drawn(os.path.join(output, "probe-confirm.png"), process, dialog)
    screen.close(dialog)
    if first_run:
        wait_for("the confirm dialog closed", lambda: not screen.shown(dialog), DIALOG_TIMEOUT,
                 process)
        test_save_dialogs(screen, window, process, home)
    results = wait_for("the probe's results", lambda: probe_results(home), process=process)
    close_and_wait(screen, window, process)
    errors = process.stderr.read()
    check("Moteur PDF : bibliothèque introuvable dans l'application" in errors,
          f"standard error does not say the engine is missing: {errors!r}")
    return results


def test_page_rules(results, expected):
    for name, value in expected.items():
        check(results.get(name) == value,
              f"{name}: expected {value!r}, got {results.get(name)!r} in {results}")


def test_without_display(program, home):
    env = user_environment(home)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    done = subprocess.run([program], env=env, capture_output=True, text=True, timeout=60)
    check(done.returncode == 101, f"without a display the status is {done.returncode}")
    check(done.stderr.startswith("Erreur au lancement de Zephane: "),
          f"without a display standard error says {done.stderr!r}")


def main():
    program, probe, output = sys.argv[1:4]
    os.makedirs(output, exist_ok=True)
    screen = Screen()
    with tempfile.TemporaryDirectory() as home:
        test_program_window(screen, program, home, output)
    with tempfile.TemporaryDirectory() as home:
        first = test_probe_page(screen, probe, home, output, first_run=True)
        test_page_rules(first, {
            "profils": "19",
            "inconnue": "refuse:Commande inconnue : « inconnue »",
            "titre": "refuse",
            "fermeture": "refuse",
            "script_en_ligne": "bloque",
            "style_en_ligne": "rgb(1, 2, 3)",
            "image_data": "4x3",
            "stockage": "vide",
            "confirm_asynchrone": "true",
            "confirm": "false",
            "navigation": "zephane://app/index.html",
            "enregistrer_nouveau": os.path.join(home, "nouveau.txt"),
            "enregistrer_existant": os.path.join(home, "existant.txt"),
            "enregistrer_annule": "null",
        })
        second = test_probe_page(screen, probe, home, output, first_run=False)
        test_page_rules(second, {"stockage": "conserve"})
    with tempfile.TemporaryDirectory() as home:
        test_without_display(program, home)
    print("window test: passed")


if __name__ == "__main__":
    run_as_main("window test", main)
