#!/usr/bin/python3
"""The real window as a person uses it, with the pointer over the document, against the
host's own answers.

Usage, under an X server without window manager (xvfb-run -a ...):
    window_bench.py [--screenshots FOLDER] <zephane_window_bench> <run_zephane> [rounds] [part...]
The parts, all of them without any: workbook, CSV, PDF, floor (the PDF of 3 pages), export.
With a folder, the window is saved there as a picture after each step, once its measures
are taken and while the page waits for the next one.

The program is the window with the interface and bench/window/page_measures.js. For each
document, pointer and round a fresh program is started. The benchmark clicks "Ouvrir des
documents…", types the document's path in the open dialog and presses Return, the pointer
left where it clicked, which is over the document once it shows: resting there, or moving
over it a few pixels every 16 ms from Return on. On a sheet it then clicks a highlight, a
second one, and "Suivantes ›"; a workbook whose verification refuses its export is opened
the same way, exported through the save dialog with Return, and exported anyway with
"Exporter quand même". `run_zephane` of the same file gives the host's own answers alone,
alternately: the opening (`ouvrir`) and the sheet's second page of rows (`lignes`).

The clock starts where a person's does: at the dialog's answer for an opening, at Return
for a dialog, at the click for a click. Printed, as ranges over the rounds (lowest to
highest), each beside its goal where it has one:
  - the opening: the page's share, from the host's answer in the page (its first part: the
    first screen of a long answer, or the whole of a short one) to the document shown with
    its marks; the host's answer in the window and alone, and the time shown less the host
    alone, which swings either way as the host in the window shares the processors with the
    web process; how long the open dialog stays after Return; the longest stretch without a
    new frame until all of the answer is drawn, in the page and on the screen (every page
    frame turns a pixel of the window, as the busy indicator turns); how far the document
    moved after its first frame; the web process's CPU time against the program's;
  - on a sheet: from each click on a highlight to the frame that shows it; from a click on
    "Suivantes ›" to the next 1,000 rows shown, the host's page of rows in the window and
    alone, the window's share (shown less the host's page in the window) and the longest
    stretch without a frame;
  - the export: how long the save dialog stays after Return, then until "Masquage et
    vérification…" shows; from the click on "Exporter quand même" to "Création du
    fichier…"; the longest stretch without a frame until each answer.
A PDF of 3 pages, whose answer is small, is opened beside without goals. Not a test:
nothing here passes or fails.
"""

import argparse
import math
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X
from Xlib.ext import damage, xtest

HERE = os.path.dirname(os.path.abspath(__file__))
# The window test's screen: its windows, the pointer and the keys.
sys.path.insert(0, os.path.join(HERE, "../../app/tests/window"))
import window_test  # noqa: E402

DOCUMENTS = [("workbook", "clients.xlsx", "workbook"), ("CSV", "personnes.csv", "CSV"),
             ("PDF", "trois-cents-pages.pdf", "PDF"), ("PDF 3 p.", "trois-pages.pdf", "floor")]
EXPORTED = "export-clients.xlsx"
FLOOR = "PDF 3 p."
POINTERS = ("resting", "moving")
TIMEOUT = 900
TYPING_TRIES = 5
TICKS = os.sysconf("SC_CLK_TCK")
# What the interface sends with every opening unless the user chose otherwise.
INTERFACE_TERMS = ["doctype\x1fauto", "profil\x1fauto"]


def environment(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config", XDG_RUNTIME_DIR=f"{home}/run")
    os.makedirs(f"{home}/run", mode=0o700, exist_ok=True)
    return env


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def web_processes(pid):
    """The WebKit web processes among the program's descendants."""
    found, parents = [], {pid}
    for _ in range(3):
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", encoding="ascii") as stat:
                    text = stat.read()
            except OSError:
                continue
            name = text[text.index("(") + 1:text.rindex(")")]
            parent = int(text.rsplit(")", 1)[1].split()[1])
            if parent in parents:
                parents.add(int(entry))
                if name.startswith("WebKitWebProces"):
                    found.append(int(entry))
    return sorted(set(found))


def report_of(home):
    try:
        with open(os.path.join(home, "data", "fr.zephane.Zephane", "etat.json"),
                  encoding="utf-8") as file:
            text = file.read()
    except OSError:
        return None
    start = text.find('"mesure;')
    return text[start + 1:text.index('"', start + 1)].split(";")[1:] if start >= 0 else None


class Screen(window_test.Screen):
    """The window test's screen, which also reports what is drawn into a window."""

    def __init__(self):
        super().__init__()
        self.display.damage_query_version()


class Watch:
    """The window's frames as drawings reach the screen, when dialogs go, and the pointer:
    resting where it was left, or moving around a point a few pixels every 16 ms."""

    STEP = 0.016

    def __init__(self, screen, main, pointer):
        self.screen = screen
        self.main = main
        self.pointer = pointer
        self.damage = main.damage_create(damage.DamageReportNonEmpty)
        screen.display.sync()
        self.frames = []
        self.gone = {}
        self.centre = None
        self.steps = 0
        self.last_step = 0

    def dialog(self, dialog):
        dialog.change_attributes(event_mask=X.StructureNotifyMask)
        self.screen.display.sync()
        return dialog

    def selected_text(self):
        """The screen's selection. Reading it drops the events that come meanwhile, so the
        window's drawings are asked to be reported again."""
        text = self.screen.selected_text()
        self.screen.display.damage_subtract(self.damage, X.NONE, X.NONE)
        self.screen.display.sync()
        return text

    def move(self, x, y):
        origin = self.main.translate_coords(self.screen.root, 0, 0)
        xtest.fake_input(self.screen.display, X.MotionNotify, x=x - origin.x, y=y - origin.y)
        self.screen.display.sync()

    def click(self, x, y):
        """A click at (x, y) of the window; the time it was made."""
        self.move(x, y)
        clicked = time.time()
        xtest.fake_input(self.screen.display, X.ButtonPress, 1)
        xtest.fake_input(self.screen.display, X.ButtonRelease, 1)
        self.screen.display.sync()
        self.centre = (x, y)
        return clicked

    def wander(self, centre):
        """From now on, a moving pointer goes round `centre`."""
        self.centre = centre

    def pump(self, seconds):
        """Reads the screen's events for `seconds`, moving the pointer when it moves."""
        end = time.monotonic() + seconds
        while True:
            now = time.monotonic()
            if self.pointer == "moving" and self.centre and now - self.last_step >= self.STEP:
                self.steps += 1
                angle = self.steps * 0.35
                self.move(self.centre[0] + round(24 * math.cos(angle)),
                          self.centre[1] + round(12 * math.sin(angle)))
                self.last_step = now
            self.drain(max(0.0, min(self.STEP, end - now)))
            if time.monotonic() >= end:
                return

    def drain(self, seconds):
        display_ = self.screen.display
        ready, _, _ = select.select([display_.fileno()], [], [], seconds)
        if not ready and display_.pending_events() == 0:
            return
        while display_.pending_events() > 0:
            event = display_.next_event()
            now = time.time()
            if event.type == display_.extension_event.DamageNotify:
                self.frames.append(now)
                display_.damage_subtract(self.damage, X.NONE, X.NONE)
            elif event.type in (X.UnmapNotify, X.DestroyNotify):
                self.gone.setdefault(event.window.id, now)

    def longest_stretch(self, start, end):
        times = [start, *[t for t in self.frames if start < t < end], end]
        return max(b - a for a, b in zip(times, times[1:]))

    def end(self):
        self.screen.display.damage_destroy(self.damage)
        self.screen.display.sync()


class Round:
    """One fresh program, driven as a person drives it, with its page's reports."""

    def __init__(self, program, folders, screen, pointer, shoot):
        self.home, work = folders
        self.shoot = shoot
        state = os.path.join(self.home, "data", "fr.zephane.Zephane", "etat.json")
        if os.path.exists(state):
            os.remove(state)
        self.screen = screen
        self.process = subprocess.Popen([program], cwd=work, env=environment(self.home),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.ready = self.wait_for("the page ready", lambda: self.step(("pret",)))
        self.main = self.wait_for("the window", screen.main_window)
        self.web = web_processes(self.process.pid)
        self.watch = Watch(screen, self.main, pointer)

    def wait_for(self, what, probe, pump=False):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            value = probe()
            if value:
                return value
            if pump:
                self.watch.pump(0.005)
            else:
                time.sleep(0.005)
        sys.exit(f"{what}: nothing after {TIMEOUT} s")

    def step(self, names):
        """The page's report when it is one of `names`: its name and its values."""
        report = report_of(self.home)
        if report and report[0].startswith("erreur"):
            sys.exit(f"the page failed: {report[0]}")
        if self.process.poll() is not None:
            sys.exit(f"the program ended with status {self.process.returncode}")
        if report and report[0] in names:
            return report[0], dict(item.split("=", 1) for item in report[1:])
        return None

    def next_step(self, *names):
        return self.wait_for(f"the page's {' or '.join(names)}", lambda: self.step(names),
                             pump=True)

    def dialog(self):
        dialog = self.wait_for("a dialog", lambda: self.screen.dialog_of(self.main), pump=True)
        self.watch.dialog(dialog)
        # Its list is filled and its focus given before a person types.
        self.watch.pump(0.5)
        return dialog

    def type_path(self, path):
        """The path typed in the open dialog's location field until the field holds it: on a
        busy machine the field's completion may land among the keys."""
        for _ in range(TYPING_TRIES):
            self.screen.type(path)
            self.watch.pump(0.3)
            # The whole field selected, its text is the screen's selection, and what is
            # typed next replaces it.
            self.screen.key("a", "Control_L")
            held = self.wait_for("the open dialog's field selected", self.watch.selected_text,
                                 pump=True)
            if held == path:
                return
        sys.exit(f"the open dialog: {path} typed {TYPING_TRIES} times, never held")

    def cpu(self):
        return (cpu_seconds(self.process.pid), sum(cpu_seconds(pid) for pid in self.web))

    def open(self, document):
        """The document opened through the open dialog: the opening's measures, and the
        page's next step with its values."""
        x, y = int(self.ready[1]["x"]), int(self.ready[1]["y"])
        self.watch.click(x, y)
        dialog = self.dialog()
        self.screen.key("l", "Control_L")
        self.watch.pump(0.3)
        self.type_path(document)
        program_before, web_before = self.cpu()
        pressed = time.time()
        self.screen.key("Return")
        self.watch.wander((x, y))
        name, values = self.next_step("hl1", "exporter", "fin")
        program_after, web_after = self.cpu()
        self.watch.pump(0)
        self.shoot(self.main, "opened")
        t = {key: int(value) / 1000 for key, value in values.items() if value.isdigit()}
        chosen = t["dialogue"]
        opening = {
            "shown": t["affiche"] - chosen,
            "host in window": t["premier"] - chosen,
            "share": t["affiche"] - t["premier"],
            "dialog": self.watch.gone.get(dialog.id, t["fini"]) - pressed,
            "stretch": self.watch.longest_stretch(chosen, t["fini"]),
            "page stretch": int(values["trame"]) / 1000,
            "done": t["fini"] - chosen,
            "moved": int(values["bouge"]),
            "moved after": t["bouge_a"] - t["premiere_trame"] if "bouge_a" in t else 0.0,
            "cpu": (web_after - web_before) / (program_after - program_before),
        }
        return opening, (name, values)

    def click(self, values):
        """A click on what the page's report names, as a person makes it: the pointer goes
        there and rests a moment first."""
        x, y = int(values["x"]), int(values["y"])
        self.watch.move(x, y)
        self.watch.pump(0.3)
        return self.watch.click(x, y)

    def sheet_steps(self, values):
        clicked = self.click(values)
        _, values = self.next_step("hl2")
        results = {"first click": int(values["trame_apres"]) / 1000 - clicked}
        clicked = self.click(values)
        name, values = self.next_step("suivantes", "fin")
        results["later click"] = int(values["trame_apres"]) / 1000 - clicked
        if name == "fin":
            return results
        clicked = self.click(values)
        _, values = self.next_step("fin")
        self.shoot(self.main, "next-rows")
        t = {key: int(value) / 1000 for key, value in values.items() if value.isdigit()}
        host = t["reponse"] - t["appel"]
        results.update({
            "rows shown": t["affiche"] - clicked,
            "rows host": host,
            "rows share": t["affiche"] - clicked - host,
            "rows page stretch": t["trame"],
            "rows stretch": self.watch.longest_stretch(clicked, t["affiche"]),
        })
        return results

    def export_steps(self, values):
        self.click(values)
        dialog = self.dialog()
        pressed = time.time()
        self.screen.key("Return")
        _, values = self.next_step("force")
        self.shoot(self.main, "refused")
        t = {key: int(value) / 1000 for key, value in values.items()}
        gone = self.watch.gone.get(dialog.id, t["progression"])
        results = {
            "save dialog": gone - pressed,
            "progress": t["progression"] - gone,
            "export stretch": t["trame"],
            "export screen": self.watch.longest_stretch(pressed, t["progression"]),
        }
        clicked = self.click(values)
        _, values = self.next_step("fin")
        self.shoot(self.main, "forced")
        t = {key: int(value) / 1000 for key, value in values.items()}
        results.update({
            "forced progress": t["progression"] - clicked,
            "forced stretch": t["trame"],
            "forced screen": self.watch.longest_stretch(clicked, t["progression"]),
        })
        return results

    def close(self):
        self.watch.end()
        self.screen.close(self.main)
        try:
            self.process.wait(timeout=60)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()


def host_alone(run_zephane, task, document):
    done = subprocess.run([run_zephane, task, document, *INTERFACE_TERMS],
                          capture_output=True, text=True, check=True)
    values = dict(line.split() for line in done.stdout.splitlines())
    return float(values["open_wall" if task == "ouvrir" else "rows_wall"])


def pictures(folder, name):
    """What saves the window after a step as FOLDER/NAME-STEP.png, or nothing without a
    folder."""
    def shoot(window, step):
        if folder:
            picture = os.path.join(folder, f"{name}-{step}.png")
            subprocess.run(["import", "-window", hex(window.id), picture], check=True)
    return shoot


def round_name(path, pointer, number):
    return f"{os.path.splitext(os.path.basename(path))[0]}-{pointer}-{number}"


def measure_document(program, run_zephane, path, folders, screen, pointer, rounds, shots):
    rows = []
    for number in range(1, rounds + 1):
        shoot = pictures(shots, round_name(path, pointer, number))
        round_ = Round(program, folders, screen, pointer, shoot)
        try:
            row, (name, values) = round_.open(path)
            if name == "hl1":
                row.update(round_.sheet_steps(values))
        finally:
            round_.close()
        row["host"] = host_alone(run_zephane, "ouvrir", path)
        row["share alone"] = row["shown"] - row["host"]
        if "rows host" in row:
            row["rows alone"] = host_alone(run_zephane, "lignes", path)
        rows.append(row)
    return rows


def measure_export(program, path, folders, screen, rounds, shots):
    rows = []
    for number in range(1, rounds + 1):
        shoot = pictures(shots, round_name(path, "resting", number))
        round_ = Round(program, folders, screen, "resting", shoot)
        try:
            _, (_, values) = round_.open(path)
            rows.append(round_.export_steps(values))
        finally:
            round_.close()
    return rows


OPENING = [("shown", "shown after the dialog's answer", None),
           ("host in window", "host's answer in the window", None),
           ("share", "page's share", 0.3),
           ("host", "host alone", None),
           ("share alone", "shown less the host alone", None),
           ("dialog", "open dialog stays after Return", 0.1),
           ("stretch", "screen: longest without a frame", 0.1),
           ("page stretch", "page: longest without a frame", 0.1),
           ("done", "all of it drawn", None),
           ("moved", "moved after its first frame (px)", 0),
           ("moved after", "last move after the first frame", None),
           ("cpu", "web CPU / program CPU", 1.0)]
SHEET = [("first click", "first click on a highlight", 0.1),
         ("later click", "a later click", 0.1),
         ("rows shown", "Suivantes: next rows shown", None),
         ("rows host", "host's page of rows in the window", None),
         ("rows alone", "host's page of rows alone", 0.2),
         ("rows share", "the window's share", 0.1),
         ("rows page stretch", "page: longest without a frame", 0.1),
         ("rows stretch", "screen: longest without a frame", 0.1)]
EXPORT = [("save dialog", "save dialog stays after Return", 0.1),
          ("progress", "then until the progress shows", 0.1),
          ("export stretch", "page: longest without a frame", 0.1),
          ("export screen", "screen: longest until the progress", 0.1),
          ("forced progress", "Exporter quand même: progress", 0.1),
          ("forced stretch", "page: longest without a frame", 0.1),
          ("forced screen", "screen: longest until the progress", 0.1)]


def cell(values, goal, unit):
    """The range of a measure over the rounds, marked when some round misses its goal."""
    low, high = min(values), max(values)
    text = f"{low:.0f}-{high:.0f}" if unit == "px" else f"{low:.2f}-{high:.2f}"
    return text + (" MISSED" if goal is not None and high > goal else "")


def print_table(title, measures, columns):
    """One line per measure, one column per (label, rows) with its range over the rounds."""
    print(f"\n{title}")
    print(f"{'':<36}" + "".join(f"{label:>20}" for label, _ in columns) + "    goal")
    for key, name, goal in measures:
        cells = []
        for label, rows in columns:
            values = [row[key] for row in rows if key in row]
            no_goal = label.startswith(FLOOR)
            unit = "px" if key == "moved" else "s"
            cells.append(cell(values, None if no_goal else goal, unit) if values else "")
        if not any(cells):
            continue
        goal_text = "" if goal is None else f"<= {goal}"
        print(f"{name:<36}" + "".join(f"{text:>20}" for text in cells) + f"    {goal_text}")


def arguments():
    parser = argparse.ArgumentParser(description="The real window with the pointer over "
                                     "the document, against the host's own answers.")
    parser.add_argument("--screenshots", metavar="FOLDER",
                        help="where the window is saved after each step")
    parser.add_argument("program")
    parser.add_argument("run_zephane")
    parser.add_argument("rounds", nargs="?", type=int, default=3)
    parser.add_argument("parts", nargs="*", help="workbook, CSV, PDF, floor, export")
    options = parser.parse_args()
    unknown = set(options.parts) - {part for _, _, part in DOCUMENTS} - {"export"}
    if unknown:
        parser.error(f"unknown parts: {', '.join(sorted(unknown))}")
    return options


def main():
    options = arguments()
    program, run_zephane = os.path.abspath(options.program), os.path.abspath(options.run_zephane)
    rounds = options.rounds
    parts = set(options.parts) or {part for _, _, part in DOCUMENTS} | {"export"}
    shots = options.screenshots and os.path.abspath(options.screenshots)
    if shots:
        os.makedirs(shots, exist_ok=True)
    screen = Screen()
    load_before = os.getloadavg()
    opened, exported = [], []
    with tempfile.TemporaryDirectory() as folder:
        documents = os.path.join(folder, "documents")
        home, work = os.path.join(folder, "home"), os.path.join(folder, "work")
        for path in (documents, home, work):
            os.makedirs(path)
        subprocess.run(["node", os.path.join(HERE, "documents.js"), documents], check=True)
        for label, name, part in DOCUMENTS:
            if part not in parts:
                continue
            for pointer in POINTERS:
                rows = measure_document(program, run_zephane, os.path.join(documents, name),
                                        (home, work), screen, pointer, rounds, shots)
                opened.append((f"{label} {pointer}", rows))
                print(f"{label}, pointer {pointer}: {len(rows)} rounds", flush=True)
        if "export" in parts:
            exported.append(("workbook", measure_export(
                program, os.path.join(documents, EXPORTED), (home, work), screen, rounds,
                shots)))
    load_after = os.getloadavg()
    print_table("Opening (seconds, ranges over the rounds)", OPENING, opened)
    print_table("A sheet: clicks and the next page of rows", SHEET,
                [column for column in opened if column[1] and "first click" in column[1][0]])
    print_table("The export of the workbook, refused, then forced (pointer resting)", EXPORT,
                exported)
    print(f"\n{rounds} rounds; load average {load_before[0]:.1f} before, {load_after[0]:.1f} "
          f"after; MISSED where some round misses its goal")


if __name__ == "__main__":
    main()
