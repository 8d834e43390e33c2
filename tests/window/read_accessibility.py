#!/usr/bin/python3
"""Reads DialSet's window over the accessibility bus (AT-SPI), as a screen
reader or a desktop test tool does, while the program runs a READ.

  read_accessibility.py PID

Finds the application of process PID, finds the controls it watches, prints
"ready" and then samples them until the status line has shown a text and gone
empty again: the status texts in the order they were heard, the names of
caption buttons, where the Yellow Area hand is drawn and whether the Green
Area hand is visible. Prints one line of JSON with what it saw.
"""
import json
import sys
import time

import pyatspi

WATCHED_PREFIXES = {
    "green_redial": "Green Area, CALL Button, Redial 1:",
    "yellow_redial": "Yellow Area, CALL Button, Redial 1:",
    "yellow_light": "Yellow Area, CALL Button, Light:",
}
WATCHED_NAMES = {"yellow_hand": "Yellow Area hand", "green_hand": "Green Area hand"}


def fresh(accessible):
    # Nothing caches here without a main loop; cleared all the same, so that
    # every look is a question to the program.
    try:
        accessible.clear_cache()
    except AttributeError:
        pass
    return accessible


def find_application(pid, give_up):
    while time.monotonic() < give_up:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.2)
    return None


def find_controls(app):
    found = {}
    stack = [app]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        name = node.name or ""
        for key, prefix in WATCHED_PREFIXES.items():
            if name.startswith(prefix):
                found[key] = node
        for key, whole in WATCHED_NAMES.items():
            if name == whole:
                found[key] = node
        if node.description == "Status" and node.getRole() == pyatspi.ROLE_LABEL:
            found["status"] = node
        for index in range(node.childCount):
            stack.append(node.getChildAtIndex(index))
    return found


def shown(accessible):
    states = fresh(accessible).getState()
    return states.contains(pyatspi.STATE_VISIBLE) and states.contains(pyatspi.STATE_SHOWING)


def left_edge(accessible):
    return fresh(accessible).queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x


def main():
    pid = int(sys.argv[1])
    give_up = time.monotonic() + 90
    app = find_application(pid, give_up)
    if app is None:
        print(json.dumps({"error": "no application of process %d on the bus" % pid}), flush=True)
        return 1
    controls = find_controls(app)
    missing = [key for key in list(WATCHED_PREFIXES) + list(WATCHED_NAMES) + ["status"]
               if key not in controls]
    if missing:
        print(json.dumps({"error": "not found: " + ", ".join(missing)}), flush=True)
        return 1
    print("ready", flush=True)

    statuses = []           # every text the status line was heard to say, in order
    yellow_hand_lefts = []  # distinct left edges while the status line spoke
    green_hand_shown = []   # distinct visibilities while the status line spoke
    green_redial = None
    while time.monotonic() < give_up:
        status = fresh(controls["status"]).name
        if status and (not statuses or statuses[-1] != status):
            statuses.append(status)
        if statuses and not status:
            break
        if status:
            left = left_edge(controls["yellow_hand"])
            visible = shown(controls["green_hand"])
            redial = fresh(controls["green_redial"]).name
            # Counted only when the status line still speaks after the look:
            # the READ empties it before it shows its hands again, so these
            # were seen while the READ ran.
            if fresh(controls["status"]).name:
                if left not in yellow_hand_lefts:
                    yellow_hand_lefts.append(left)
                if visible not in green_hand_shown:
                    green_hand_shown.append(visible)
                green_redial = redial
        time.sleep(0.02)

    print(json.dumps({
        "statuses": statuses,
        "status_description": fresh(controls["status"]).description,
        "status_after": fresh(controls["status"]).name,
        "yellow_hand_lefts": yellow_hand_lefts,
        "green_hand_shown_during": green_hand_shown,
        "green_hand_shown_after": shown(controls["green_hand"]),
        "green_redial_during": green_redial,
        "yellow_redial_after": fresh(controls["yellow_redial"]).name,
        "yellow_light_after": fresh(controls["yellow_light"]).name,
        "yellow_hand_role": controls["yellow_hand"].getRoleName(),
    }), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
