"""The backends the program under test can run on, and the one this run uses.

The only part that knows which program runs is BACKENDS below; the cases use the
methods of Program and Session and stay the same for every backend. An entry gives:
  command(program) -> the argv that starts the program (a prefix such as "wine" goes here)
  window_pid(proc) -> the process id that the program's windows carry in _NET_WM_PID
  env              -> extra environment for the program
  exit_timeout     -> seconds the program may take to end after it was closed
CTest chooses the entry with GUIDELINE_E2E_BACKEND and the program with
GUIDELINE_E2E_PROGRAM.
"""

import os
import subprocess
from dataclasses import dataclass, field
from typing import Callable

import wine_runner


@dataclass
class Backend:
    command: Callable[[str], list]
    window_pid: Callable[[subprocess.Popen], int] = lambda proc: proc.pid
    env: dict = field(default_factory=dict)
    exit_timeout: float = 5.0
    # Runs before each start, with the session's environment and the program's path.
    prepare: Callable[[dict, str], None] = lambda env, program: None
    # A window wholly off the screen: X holds it there, or (Wine) it is unmapped. Wine
    # therefore keeps a sliver of the line on screen, since an unmapped window cannot
    # hold the keyboard focus: LINE_SLIVER pixels at the bottom or right edge, one at
    # the top or left edge.
    unmaps_off_screen: bool = False
    # A drag runs in the window manager's move loop (Wine), whose frames leave the line's
    # axis until the program pins it back; otherwise no frame ever leaves it.
    window_manager_drags: bool = False
    # An open menu grabs the keyboard (guideline-dialogs' Qt popups do), so a test can tell
    # when the menu is ready for its keys; a slow program (valgrind) may map it well before
    # that.
    menus_grab_keyboard: bool = False
    # Under Wine the X input focus can stay on the bubble while the keys reach the line
    # (the line's focus passes through it): there the bubble's X focus is the line's.
    bubble_focus_keys_the_line: bool = False
    # The line and the bubble are unmanaged, and a managed, invisible 1 x 1 application
    # window carries the taskbar entry and the window manager's focus, which it hands on
    # to the line (the Linux program); otherwise the line itself is managed (Wine).
    application_window: bool = False
    # The bubble's translucency is in its own ARGB pixels (a compositor blends them), not
    # in _NET_WM_WINDOW_OPACITY.
    bubble_alpha: bool = False
    # The system colours come from the X resources Guideline.infoBackground,
    # Guideline.windowText and Guideline.buttonFace where they are set.
    xresource_colours: bool = False


BACKENDS = {
    "x11": Backend(
        command=lambda program: [program],
        menus_grab_keyboard=True,
        application_window=True,
        bubble_alpha=True,
        xresource_colours=True,
    ),
    "wine": Backend(
        command=wine_runner.command,
        env=wine_runner.PREFIX.env(),
        prepare=wine_runner.PREFIX.prepare,
        exit_timeout=15.0,
        unmaps_off_screen=True,
        window_manager_drags=True,
        bubble_focus_keys_the_line=True,
    ),
}

BACKEND = BACKENDS[os.environ.get("GUIDELINE_E2E_BACKEND", "x11")]
PROGRAM = os.environ.get("GUIDELINE_E2E_PROGRAM", "")

LINE_SLIVER = 2
