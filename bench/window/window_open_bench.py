#!/usr/bin/python3
"""Opening a large document in the real window, against the host's own answer.

Usage, under an X server (xvfb-run -a ...):
    window_open_bench.py <zephane_window_bench> <run_zephane> [rounds]

The program is the window with the interface and bench/window/opening.js, which opens the
one document put in the program's working folder and reports when the sheet or the first
page showed. For each document, rounds alternate a fresh program and `run_zephane
ouvrir` of the same file with the interface's default terms (the host's answer from the
call to its JSON, in a process of its own).
Printed, as medians: the time from the open call to the document shown divided by the
host's answer time (goal 1.5), and the CPU time the web process used meanwhile divided by
the program's (goal 1.0). A PDF of 3 pages, whose answer is small, is measured beside
without goals: the time from its answer in the page to its first page shown is what the
window needs to draw any first page, set against the room the goal leaves the 300-page PDF
after its host's answer. Not a test: nothing here passes or fails.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

HERE = os.path.dirname(os.path.abspath(__file__))
DOCUMENTS = [("workbook, 20,000 rows", "clients.xlsx"),
             ("CSV, 20,000 lines", "personnes.csv"),
             ("PDF, 300 pages", "trois-cents-pages.pdf")]
FLOOR_DOCUMENT = ("PDF, 3 pages (no goal)", "trois-pages.pdf")
SHOWN_GOAL = 1.5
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


def wait_for_report(home, process, wanted):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        report = report_of(home)
        if report and report[0].startswith("erreur"):
            sys.exit(f"the page failed: {report[0]}")
        if report and report[0] == wanted:
            return dict(item.split("=", 1) for item in report[1:])
        if process.poll() is not None:
            sys.exit(f"the program ended with status {process.returncode}")
        time.sleep(0.005)
    sys.exit(f"no report '{wanted}' after {TIMEOUT} s")


def close_windows(screen):
    protocols = screen.intern_atom("WM_PROTOCOLS")
    delete = screen.intern_atom("WM_DELETE_WINDOW")
    for window in screen.screen().root.query_tree().children:
        try:
            if window.get_wm_name() != "Zephane":
                continue
        except Exception:
            continue
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
    screen.flush()


def window_round(program, document, folders, screen):
    """One program opening the document: shown (s), web process CPU, program CPU."""
    home, work = folders
    state = os.path.join(home, "data", "fr.zephane.Zephane", "etat.json")
    if os.path.exists(state):
        os.remove(state)
    process = subprocess.Popen([program], cwd=work, env=environment(home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for_report(home, process, "pret")
        web = web_processes(process.pid)
        program_before = cpu_seconds(process.pid)
        web_before = sum(cpu_seconds(pid) for pid in web)
        placed = os.path.join(work, os.path.basename(document))
        os.rename(document, placed)
        try:
            times = wait_for_report(home, process, "fait")
            program_cpu = cpu_seconds(process.pid) - program_before
            web_cpu = sum(cpu_seconds(pid) for pid in web) - web_before
        finally:
            os.rename(placed, document)
        close_windows(screen)
        process.wait(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return int(times["affiche"]) / 1000, int(times["reponse"]) / 1000, web_cpu, program_cpu


# What the interface sends with every opening unless the user chose otherwise.
INTERFACE_TERMS = ["doctype\x1fauto", "profil\x1fauto"]


def host_answer(run_zephane, document):
    done = subprocess.run([run_zephane, "ouvrir", document, *INTERFACE_TERMS],
                          capture_output=True, text=True, check=True)
    values = dict(line.split() for line in done.stdout.splitlines())
    return float(values["open_wall"])


def main():
    program, run_zephane = (os.path.abspath(path) for path in sys.argv[1:3])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    screen = display.Display()
    results = []
    with tempfile.TemporaryDirectory() as folder:
        staging = os.path.join(folder, "documents")
        home, work = os.path.join(folder, "home"), os.path.join(folder, "work")
        for path in (staging, home, work):
            os.makedirs(path)
        subprocess.run(["node", os.path.join(HERE, "documents.js"), staging], check=True)
        for label, name in [*DOCUMENTS, FLOOR_DOCUMENT]:
            document = os.path.join(staging, name)
            shown, answered, ratios_shown, ratios_cpu, hosts = [], [], [], [], []
            for _ in range(rounds):
                seconds, answer, web_cpu, program_cpu = window_round(
                    program, document, (home, work), screen)
                host = host_answer(run_zephane, document)
                shown.append(seconds)
                answered.append(answer)
                hosts.append(host)
                ratios_shown.append(seconds / host)
                ratios_cpu.append(web_cpu / program_cpu)
            results.append((label, statistics.median(shown), statistics.median(answered),
                            statistics.median(hosts), statistics.median(ratios_shown),
                            statistics.median(ratios_cpu)))
    print(f"{'document':<24}{'shown (s)':>10}{'answer in page (s)':>20}{'host (s)':>10}"
          f"{'shown / host':>14}{'web CPU / program CPU':>23}")
    met = True
    for label, shown, answered, host, ratio, cpu in results:
        if label != FLOOR_DOCUMENT[0]:
            met &= ratio <= SHOWN_GOAL and cpu <= CPU_GOAL
        print(f"{label:<24}{shown:>10.2f}{answered:>20.2f}{host:>10.2f}"
              f"{ratio:>14.2f}{cpu:>23.2f}")
    floor, long_pdf = results[-1], results[-2]
    print(f"a first page drawn once its answer is in the page: {floor[1] - floor[2]:.2f} s "
          f"(PDF of 3 pages); the shown goal leaves the PDF of 300 pages "
          f"{(SHOWN_GOAL - 1) * long_pdf[3]:.2f} s after its host's answer")
    print(f"goals: shown / host <= {SHOWN_GOAL}, web CPU / program CPU <= {CPU_GOAL}, "
          f"medians of {rounds}: {'every goal met' if met else 'some goals missed'}")


if __name__ == "__main__":
    main()
