#!/usr/bin/python3
"""Start-up time of the program, as a ratio against a trivial GTK window.

Usage, under an X server (xvfb-run -a ...):
    startup_bench.py <zephane_startup_probe> <trivial_gtk_window> [rounds]

The probe is the program showing a page whose first act is a command that writes
etat.json; its time runs from launch to that file's appearance. The reference runs from
launch to the exit of a GTK window that quits when first drawn. Rounds alternate the two;
the medians and their ratio are printed. Not a test: nothing here passes or fails.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol


def environment(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config")
    return env


def close_windows(screen):
    protocols = screen.intern_atom("WM_PROTOCOLS")
    delete = screen.intern_atom("WM_DELETE_WINDOW")
    for window in screen.screen().root.query_tree().children:
        if window.get_wm_name() == "Zephane":
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(event, event_mask=X.NoEventMask)
    screen.flush()


def time_program(probe, home, screen):
    state = os.path.join(home, "data", "fr.zephane.Zephane", "etat.json")
    if os.path.exists(state):
        os.remove(state)
    start = time.monotonic()
    process = subprocess.Popen([probe], env=environment(home), stderr=subprocess.DEVNULL)
    while not os.path.exists(state):
        if process.poll() is not None:
            sys.exit(f"the probe ended with status {process.returncode} before its first answer")
        time.sleep(0.002)
    elapsed = time.monotonic() - start
    close_windows(screen)
    process.wait(timeout=30)
    return elapsed


def time_reference(reference, home):
    start = time.monotonic()
    subprocess.run([reference], env=environment(home), check=True, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def main():
    probe, reference = sys.argv[1:3]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    screen = display.Display()
    with tempfile.TemporaryDirectory() as home:
        time_program(probe, home, screen)  # warm-up: file caches, the web view's folders
        time_reference(reference, home)
        program_times, reference_times = [], []
        for _ in range(rounds):
            program_times.append(time_program(probe, home, screen))
            reference_times.append(time_reference(reference, home))
    program, reference_median = statistics.median(program_times), statistics.median(reference_times)
    print(f"zephane, launch to first answered command: {program * 1000:.0f} ms (median of {rounds})")
    print(f"trivial GTK window, launch to exit: {reference_median * 1000:.0f} ms")
    print(f"ratio: {program / reference_median:.2f}")


if __name__ == "__main__":
    main()
