#!/usr/bin/python3
"""Reads the ward plan's panel over the accessibility bus (AT-SPI), as a screen
reader or a desktop test tool does.

  read_plan_panel.py PID

Finds the application of process PID and in it the panel's table of rooms and
its buttons, and prints one line of JSON: the table's name and role, its rows
and the texts of its cells, and the name of every push button in the panel.
"""
import json
import sys
import time

import pyatspi


def find_application(pid, give_up):
    while time.monotonic() < give_up:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.2)
    return None


def find_panel(app):
    for index in range(app.childCount):
        frame = app.getChildAtIndex(index)
        if frame is not None and frame.name == "Ward plan":
            return frame
    return None


def walk(node):
    stack = [node]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        for index in range(node.childCount):
            stack.append(node.getChildAtIndex(index))


def main():
    pid = int(sys.argv[1])
    give_up = time.monotonic() + 60
    app = find_application(pid, give_up)
    if app is None:
        print(json.dumps({"error": "no application of process %d on the bus" % pid}), flush=True)
        return 1
    panel = None
    while panel is None and time.monotonic() < give_up:
        panel = find_panel(app)
        if panel is None:
            time.sleep(0.2)
    if panel is None:
        print(json.dumps({"error": "no window named Ward plan"}), flush=True)
        return 1
    table = None
    buttons = []
    for node in walk(panel):
        role = node.getRole()
        if role == pyatspi.ROLE_TABLE and node.name == "Rooms of the plan":
            table = node
        elif role == pyatspi.ROLE_PUSH_BUTTON:
            buttons.append(node.name)
    result = {"buttons": sorted(buttons)}
    if table is not None:
        cells = table.queryTable()
        result["table"] = {
            "name": table.name,
            "role": table.getRoleName(),
            "rows": cells.nRows,
            "columns": cells.nColumns,
            "cells": [[(cells.getAccessibleAt(r, c).name or "") for c in range(cells.nColumns)]
                      for r in range(cells.nRows)],
        }
    print(json.dumps(result), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
