#!/usr/bin/python3
"""Opening a large document in the real window, as a person does, against the host's answer.

Usage, under an X server without window manager (xvfb-run -a ...):
    window_open_bench.py <zephane_window_bench> <run_zephane> [rounds]

The program is the window with the interface and bench/window/opening.js. For each document
and round, a fresh program is started; the benchmark clicks "Ouvrir des documents…", types
the document's path in the open dialog and presses Return, then watches the window until
the page reports the sheet or the first page shown with its marks. `run_zephane ouvrir` of
the same file with the interface's default terms gives the host's own answer time, in a
process of its own, alternately.

The clock starts at the dialog's answer, when the page has the chosen path, as a person's
starts once the dialog is gone. Printed, as medians of the rounds:
  - the page's share: the time from the host's answer in the page (its first part: the first
    screen of a long answer, or the whole of a short one) to the document shown with its
    marks (goal 0.3 s at any size); beside it, the time from the dialog's answer to that
    first part (the host's answer in the window), the host's own answer time alone and the
    time shown less it, which swings by half a second either way as the host in the window
    shares the processors with the web process, and when the whole answer was in the page
    and all of it drawn (the review panel);
  - how long after Return the dialog answers the page, and how long it stays on screen
    (goal 0.1 s);
  - the longest stretch without a new frame of the window from the dialog's answer until the
    document shows, as the screen shows it while the busy indicator turns, and of the page's
    own frames from the dialog's answer until all of it is drawn (goal 0.1 s for both);
  - the web process's CPU time over that span against the program's (goal 1.0).
A PDF of 3 pages, whose answer is small, is measured beside without goals. Not a test:
nothing here passes or fails.
"""

import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X
from Xlib.ext import damage

HERE = os.path.dirname(os.path.abspath(__file__))
# The window test's screen: its windows, the pointer and the keys.
sys.path.insert(0, os.path.join(HERE, "../../app/tests/window"))
import window_test  # noqa: E402
DOCUMENTS = [("workbook, 20,000 rows", "clients.xlsx"),
             ("CSV, 20,000 lines", "personnes.csv"),
             ("PDF, 300 pages", "trois-cents-pages.pdf")]
FLOOR_DOCUMENT = ("PDF, 3 pages (no goal)", "trois-pages.pdf")
SHARE_GOAL = 0.3
DIALOG_GOAL = 0.1
STRETCH_GOAL = 0.1
CPU_GOAL = 1.0
TIMEOUT = 600
TICKS = os.sysconf("SC_CLK_TCK")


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


def page_report(home, process, wanted):
    """The page's report `wanted` as a dict once it is there, else None."""
    report = report_of(home)
    if report and report[0].startswith("erreur"):
        sys.exit(f"the page failed: {report[0]}")
    if process.poll() is not None:
        sys.exit(f"the program ended with status {process.returncode}")
    if report and report[0] == wanted:
        return dict(item.split("=", 1) for item in report[1:])
    return None


def wait_for(what, probe, seconds=TIMEOUT):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.005)
    sys.exit(f"{what}: nothing after {seconds} s")


class Screen(window_test.Screen):
    """The window test's screen, which also reports what is drawn into a window."""

    def __init__(self):
        super().__init__()
        self.display.damage_query_version()


class Watch:
    """The window's frames, as drawings reach the screen, and when the dialog goes."""

    def __init__(self, screen, main, dialog):
        self.screen = screen
        self.dialog = dialog
        self.damage = main.damage_create(damage.DamageReportNonEmpty)
        dialog.change_attributes(event_mask=X.StructureNotifyMask)
        screen.display.sync()
        self.frames = []
        self.dialog_gone = None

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
            elif event.type in (X.UnmapNotify, X.DestroyNotify) and self.dialog_gone is None:
                if event.window.id == self.dialog.id:
                    self.dialog_gone = now

    def longest_stretch(self, start, end):
        times = [start, *[t for t in self.frames if start < t < end], end]
        return max(b - a for a, b in zip(times, times[1:]))

    def end(self):
        self.screen.display.damage_destroy(self.damage)
        self.screen.display.sync()


def window_round(program, document, folders, screen):
    """One program opening the document through its open dialog."""
    home, work = folders
    state = os.path.join(home, "data", "fr.zephane.Zephane", "etat.json")
    if os.path.exists(state):
        os.remove(state)
    process = subprocess.Popen([program], cwd=work, env=environment(home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ready = wait_for("the page ready", lambda: page_report(home, process, "pret"))
        main = wait_for("the window", screen.main_window)
        web = web_processes(process.pid)
        screen.click(main, int(ready["x"]), int(ready["y"]))
        dialog = wait_for("the open dialog", lambda: screen.dialog_of(main))
        # The dialog's list is filled and its focus given before a person types.
        time.sleep(0.5)
        watch = Watch(screen, main, dialog)
        screen.key("l", "Control_L")
        time.sleep(0.3)
        screen.type(document)
        time.sleep(0.3)
        program_before = cpu_seconds(process.pid)
        web_before = sum(cpu_seconds(pid) for pid in web)
        pressed = time.time()
        screen.key("Return")
        times = None
        while times is None:
            watch.drain(0.005)
            times = page_report(home, process, "fait")
        program_cpu = cpu_seconds(process.pid) - program_before
        web_cpu = sum(cpu_seconds(pid) for pid in web) - web_before
        watch.drain(0)
        chosen = int(times["dialogue"]) / 1000
        shown = int(times["affiche"]) / 1000
        done = int(times["fini"]) / 1000
        result = {
            "shown": shown - chosen,
            "share": shown - int(times["premier"]) / 1000,
            "host in window": int(times["premier"]) / 1000 - chosen,
            "answer": int(times["reponse"]) / 1000 - chosen,
            "chosen": chosen - pressed,
            "dialog": (watch.dialog_gone or done) - pressed,
            "done": done - chosen,
            "stretch": watch.longest_stretch(chosen, shown),
            "page stretch": int(times["trame"]) / 1000,
            "cpu": web_cpu / program_cpu,
        }
        watch.end()
        screen.close(main)
        process.wait(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return result


# What the interface sends with every opening unless the user chose otherwise.
INTERFACE_TERMS = ["doctype\x1fauto", "profil\x1fauto"]


def host_answer(run_zephane, document):
    done = subprocess.run([run_zephane, "ouvrir", document, *INTERFACE_TERMS],
                          capture_output=True, text=True, check=True)
    values = dict(line.split() for line in done.stdout.splitlines())
    return float(values["open_wall"])


def measure(program, run_zephane, document, folders, screen, rounds):
    rows = []
    for _ in range(rounds):
        row = window_round(program, document, folders, screen)
        row["host"] = host_answer(run_zephane, document)
        row["share alone"] = row["shown"] - row["host"]
        rows.append(row)
    return {key: statistics.median(row[key] for row in rows) for key in rows[0]}, rows


COLUMNS = [("shown", "shown"), ("host in window", "1st part"), ("share", "page's share"),
           ("host", "host alone"), ("share alone", "shown - alone"), ("answer", "whole answer"),
           ("chosen", "dialog answers"), ("dialog", "dialog stays"),
           ("stretch", "screen still"), ("page stretch", "page's frames"), ("done", "all drawn"),
           ("cpu", "web / program")]
GOALS = {"share": SHARE_GOAL, "dialog": DIALOG_GOAL, "stretch": STRETCH_GOAL,
         "page stretch": STRETCH_GOAL, "cpu": CPU_GOAL}


def main():
    program, run_zephane = (os.path.abspath(path) for path in sys.argv[1:3])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    screen = Screen()
    results = []
    with tempfile.TemporaryDirectory() as folder:
        documents = os.path.join(folder, "documents")
        home, work = os.path.join(folder, "home"), os.path.join(folder, "work")
        for path in (documents, home, work):
            os.makedirs(path)
        subprocess.run(["node", os.path.join(HERE, "documents.js"), documents], check=True)
        for label, name in [*DOCUMENTS, FLOOR_DOCUMENT]:
            medians, rows = measure(program, run_zephane, os.path.join(documents, name),
                                    (home, work), screen, rounds)
            results.append((label, medians))
            shares = ", ".join(f"{row['share']:.2f}" for row in rows)
            alone = ", ".join(f"{row['share alone']:.2f}" for row in rows)
            print(f"{label}: page's share in each round {shares} s; shown less the host alone "
                  f"{alone} s", flush=True)
    print(f"{'document':<24}" + "".join(f"{title:>15}" for _, title in COLUMNS)
          + "   (seconds, but the CPU ratio)")
    met = True
    for label, medians in results:
        cells = []
        for key, _ in COLUMNS:
            goal = GOALS.get(key)
            missed = goal is not None and medians[key] > goal and label != FLOOR_DOCUMENT[0]
            met &= not missed
            cells.append(f"{medians[key]:.2f}{' MISSED' if missed else ''}")
        print(f"{label:<24}" + "".join(f"{cell:>15}" for cell in cells))
    print(f"goals: the page's share <= {SHARE_GOAL} s, the dialog <= {DIALOG_GOAL} s after "
          f"Return, no stretch over {STRETCH_GOAL} s without a new frame (on the screen until "
          f"the document shows, in the page until all of it is drawn), web CPU / program CPU "
          f"<= {CPU_GOAL}; medians of {rounds}: "
          f"{'every goal met' if met else 'some goals missed'}")


if __name__ == "__main__":
    main()
