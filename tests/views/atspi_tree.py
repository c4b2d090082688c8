#!/usr/bin/python3
"""Reads the accessibility tree of one running application over AT-SPI, as a screen reader does.

  atspi_tree.py PID

Prints one JSON line: the showing nodes of the application's windows, each with its unique id
(the last part of its AT-SPI path), role, name, description, states and action names. Then, for
each id read from standard input (one a line), runs the node's "Press" (else "Toggle") action and
prints a JSON line saying whether it could.
"""
import json
import sys
import time

import pyatspi


def application(pid, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return None, []
    return action, [action.getName(i) for i in range(action.nActions)]


def walk(node, found, held):
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING):
        return
    identifier = node.path.rsplit("/", 1)[-1]
    action, names = actions_of(node)
    found.append({
        "id": identifier,
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "states": [pyatspi.stateToString(s) for s in states.getStates()],
        "actions": names,
    })
    held[identifier] = (action, names)
    for child in node:
        if child is not None:
            walk(child, found, held)


def main():
    app = application(int(sys.argv[1]))
    if app is None:
        print(json.dumps({"error": "the application never showed on the accessibility bus"}))
        return 1
    found, held = [], {}
    for window in app:
        if window is not None:
            walk(window, found, held)
    print(json.dumps({"nodes": found}), flush=True)

    for line in sys.stdin:
        identifier = line.strip()
        action, names = held.get(identifier, (None, []))
        chosen = next((n for n in ("Press", "Toggle") if n in names), None)
        try:
            done = bool(chosen) and bool(action.doAction(names.index(chosen)))
        except Exception:
            done = False  # gone with a page an earlier press closed
        print(json.dumps({"id": identifier, "pressed": done}), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
