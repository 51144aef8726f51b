#!/usr/bin/python3
"""What a screen reader hears of the Qt program, asked through AT-SPI as Orca asks: the chosen
Nifterm folder is the name of a keyboard stop, the one after 「Niftermの位置」.

Run inside a display and a session bus of its own:
  tests/qt/xvfb.sh dbus-run-session -- tests/qt/screen_reader_test.py PROGRAM
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

FOLDER = "/home/user/ソフト表/a&b/nifterm/"
BUTTON = "Niftermの位置(N)"


def wait_for(what, find, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit(f"FAIL: {what} not seen within {seconds} s")


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid and app.childCount > 0:
            return app
    return None


def focused(app):
    for node in walk(app.getChildAtIndex(0)):  # the main window
        if node.getState().contains(pyatspi.STATE_FOCUSED) and node.getRole() != pyatspi.ROLE_FRAME \
                and node.getRole() != pyatspi.ROLE_DIALOG:
            return node
    return None


def main():
    home = tempfile.mkdtemp(prefix="vsm-atspi.")
    try:
        exe = os.path.join(home, "velmora")
        shutil.copy(sys.argv[1], exe)
        with open(os.path.join(home, "TALVENKO.INI"), "wb") as f:
            f.write(("NIFTERM = " + FOLDER + "\r\n").encode("cp932"))
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   LC_ALL="C.UTF-8")
        proc = subprocess.Popen([exe], env=env, cwd=home)
        try:
            app = wait_for("the program on the accessibility bus", lambda: program(proc.pid))
            nodes = list(walk(app))
            stops = [n for n in nodes if n.getState().contains(pyatspi.STATE_FOCUSABLE)]
            folder = [n for n in stops if n.name == FOLDER]
            if len(folder) != 1:
                sys.exit(f"FAIL: {len(folder)} keyboard stops named {FOLDER!r}; stops: "
                         + ", ".join(repr(n.name) for n in stops))
            named_like_button = [n for n in nodes if n.name == BUTTON]
            if len(named_like_button) != 1:
                sys.exit(f"FAIL: {len(named_like_button)} objects named {BUTTON!r}, want the button alone")
            # The keyboard: Tab from the script name's box goes round the window, and the stop
            # after the button reads the folder. A display without a window manager activates
            # no window: a click on the box gives the window, and the box, the keyboard.
            box = [n for n in stops if n.getRole() == pyatspi.ROLE_TEXT and n.name == "スクリプト名"][0]
            area = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            pyatspi.Registry.generateMouseEvent(area.x + 4, area.y + area.height // 2, "b1c")
            wait_for("the focus on the script name", lambda: box if focused(app) == box else None)
            heard = []
            for _ in range(len(stops) + 1):
                now = focused(app)
                heard.append(now.name if now is not None else None)
                pyatspi.Registry.generateKeyboardEvent(0xFF09, None, pyatspi.KEY_SYM)  # Tab
                wait_for("the focus to move", lambda: True if focused(app) != now else None)
            if BUTTON not in heard or heard[heard.index(BUTTON) + 1:][:1] != [FOLDER]:
                sys.exit(f"FAIL: Tab goes {heard}, not from {BUTTON!r} to the folder")
            stop = folder[0]
            print(f"ok: the stop after {BUTTON} reads {stop.name!r} ({stop.getRoleName()})")
        finally:
            proc.kill()
            proc.wait()
    finally:
        shutil.rmtree(home)


if __name__ == "__main__":
    main()
