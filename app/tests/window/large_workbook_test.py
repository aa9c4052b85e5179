#!/usr/bin/python3
"""A workbook of 20,000 rows in the real window under Xvfb, opened as a person opens it: a
click on "Ouvrir des documents…", its path typed in the open dialog, Return. An error the
page shows ends the test at once. The sheet shows
before the rest of its answer is read, a click on a detection changes the count of
detections to treat, and at the window's smallest size the sheet's pager stays in view.

Usage (under an X server without window manager, as xvfb-run gives):
    large_workbook_test.py <program> <output folder>
The program is the window with the interface and app/tests/window/large_workbook.js, which
reports what the page shows. The screenshots go to the output folder.
"""

import json
import os
import re
import sys
import tempfile

import openpyxl

from window_test import (Failure, Screen, check, choose_in_open_dialog, run_as_main, screenshot,
                         start, state_file, wait_for)

ROWS = 20000
# The sanitized build reads 15 MB of cells slowly, the more so on a busy machine.
OPENING_TIMEOUT = 900
EVENTS_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../ui/events.js")


def write_workbook(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(["Référence", "Contact", "Portable"])
    for n in range(1, ROWS + 1):
        phone = f"{n:08d}"
        sheet.append([f"Client {n}", f"client.martin{n}@exemple.fr",
                      f"06 {phone[0:2]} {phone[2:4]} {phone[4:6]} {phone[6:8]}"])
    book.save(path)


def accept_terms(home):
    """The terms of use accepted, as after a first start."""
    with open(EVENTS_SCRIPT, encoding="utf-8") as script:
        version = re.search(r"const CGU_VERSION = '([^']+)'", script.read()).group(1)
    os.makedirs(os.path.dirname(state_file(home)), exist_ok=True)
    with open(state_file(home), "w", encoding="utf-8") as file:
        json.dump({"derniere_verification": None, "cgu": version, "cgu_acceptees_le": None}, file)


def page_reports(home):
    """The page's last report, as the parts of the accepted terms' version, or None."""
    try:
        with open(state_file(home), encoding="utf-8") as file:
            version = json.load(file)["cgu"] or ""
    except (OSError, ValueError, KeyError):
        return None
    parts = version.split(";")
    return parts if parts[0] == "essai" and len(parts) >= 2 else None


def page_error(home):
    """What the page failed on, an error it showed among them, or None."""
    parts = page_reports(home)
    return f"the page failed: {parts[1]}" if parts and parts[1].startswith("erreur=") else None


def page_report(home, step):
    error = page_error(home)
    if error:
        raise Failure(error)
    parts = page_reports(home)
    return dict(item.split("=", 1) for item in parts[2:]) if parts and parts[1] == step else None


def main():
    program, output = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(output, exist_ok=True)
    screen = Screen()
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as work:
        write_workbook(os.path.join(work, "clients.xlsx"))
        accept_terms(home)
        process = start(program, home, cwd=work)
        window = wait_for("the window", screen.main_window, process=process)
        ready = wait_for("the page ready", lambda: page_report(home, "pret"), process=process)
        screen.click(window, int(ready["x"]), int(ready["y"]))
        choose_in_open_dialog(screen, window, os.path.join(work, "clients.xlsx"), process,
                              lambda: page_error(home))
        opened = wait_for("the sheet shown", lambda: page_report(home, "ouvert"),
                          timeout=OPENING_TIMEOUT, process=process)
        check(opened["premier_ecran"] == "true",
              "the sheet did not show before the rest of its answer was read")
        check(opened["compte"] == f"{2 * ROWS:,}".replace(",", "\u202f"),
              f"the sheet shows {opened['compte']} detections to treat, not {2 * ROWS}")
        check(opened["lignes"].replace("\u202f", " ") == "Lignes 1 à 1 000 sur 20 001",
              f"the pager says {opened['lignes']!r}")
        screenshot(os.path.join(output, "large-workbook.png"))
        screen.click(window, int(opened["x"]), int(opened["y"]))
        clicked = wait_for("the count after the click", lambda: page_report(home, "clique"),
                           process=process)
        check(clicked["compte"] == f"{2 * ROWS - 1:,}".replace(",", "\u202f"),
              f"after the click the sheet shows {clicked['compte']} detections to treat")
        screenshot(os.path.join(output, "large-workbook-clicked.png"))
        window.configure(width=980, height=620)
        screen.display.sync()
        smaller = wait_for("the window made smaller", lambda: page_report(home, "reduit"),
                           process=process)
        check(smaller["pager"] == "true", "at 980 x 620 the sheet's pager is out of view")
        screenshot(os.path.join(output, "large-workbook-980.png"))
        screen.close(window)
        process.wait(timeout=60)
    print("large workbook window test: passed")


if __name__ == "__main__":
    run_as_main("large workbook window test", main)
