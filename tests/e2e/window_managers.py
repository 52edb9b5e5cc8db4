"""The window managers a session can run, with what the cases need to know of each: how it
starts, when its shortcuts work, and which stock shortcuts it has."""

import os
import subprocess
from dataclasses import dataclass, field
from typing import Callable

HERE = os.path.dirname(os.path.abspath(__file__))


def _fluxbox(session):
    """fluxbox without a wallpaper: Debian's default style has one, which fluxbox sets with
    fbsetbg; on Xvfb that fails and pops up an xmessage box that takes the focus. That
    happens at the first start in a home without ~/.fluxbox (a fresh machine, CI), a moment
    after fluxbox is up, so it raced the first suite's line for the focus. The overlay that
    an rc file names (-rc) did not prevent it; ~/.fluxbox/overlay does, so fluxbox runs with
    a home of the session's own that holds one."""
    home = os.path.join(session._runtime_dir(), "fluxbox-home")
    os.makedirs(os.path.join(home, ".fluxbox"), exist_ok=True)
    with open(os.path.join(home, ".fluxbox", "overlay"), "w") as f:
        f.write("background: none\n")
    return ["env", f"HOME={home}", "fluxbox", "-no-slit", "-no-toolbar"]


def _edited_copy(session, source, name, old, new):
    """A copy of the distribution's configuration file `source` in the session's own
    folder, with `old` replaced by `new` (which must be there)."""
    with open(source) as f:
        text = f.read()
    if old not in text:
        raise RuntimeError(f"{source} no longer holds {old!r}")
    path = os.path.join(session._runtime_dir(), name)
    with open(path, "w") as f:
        f.write(text.replace(old, new))
    return path


def _i3(session):
    """i3 with its stock configuration; only the first-run wizard, which the file starts
    and which takes the keyboard, is left out."""
    config = _edited_copy(session, "/etc/i3/config", "i3-config", "\nexec i3-config-wizard", "\n")
    return ["i3", "-c", config]


def _bspwm(session):
    """bspwm with the example bspwmrc and sxhkdrc of its package (there is no other stock
    configuration). The bspwmrc starts sxhkd unless `pgrep` finds one, which would be
    another session's: the session starts its own instead."""
    rc = _edited_copy(
        session,
        "/usr/share/doc/bspwm/examples/bspwmrc",
        "bspwmrc",
        "pgrep -x sxhkd > /dev/null || sxhkd &",
        "",
    )
    os.chmod(rc, 0o755)
    session._spawn(["sxhkd", "-c", "/usr/share/doc/bspwm/examples/sxhkdrc"], session.desktop_env())
    return ["bspwm", "-c", rc]


def _openbox_focus_under_mouse(session):
    """openbox with the distribution's rc.xml set to focus the window under the mouse."""
    rc = _edited_copy(
        session,
        "/etc/xdg/openbox/rc.xml",
        "openbox-rc.xml",
        "<followMouse>no</followMouse>",
        "<followMouse>yes</followMouse>",
    )
    return ["openbox", "--config-file", rc]


def _client_says(command, wanted):
    """A readiness probe: `command` (the manager's own client) prints `wanted`."""

    def probe(session):
        done = subprocess.run(
            command, env=session.env(), capture_output=True, text=True, timeout=10
        )
        return wanted in done.stdout

    return probe


@dataclass
class WindowManager:
    """One window manager a session can run."""

    command: object  # its argv, or a function of the Session that gives one
    env: dict = field(default_factory=dict)
    # It keeps its settings (xfconf) or its shortcuts (kglobalaccel) behind a session bus.
    bus: bool = False
    # A key (name, *modifiers) that it grabs on the root once its own shortcuts work.
    ready_key: tuple = ()
    # Its stock shortcuts for what a user does to a window: an action of
    # test_window_manager_table.SHORTCUT_ACTIONS -> (key, *modifiers).
    shortcuts: dict = field(default_factory=dict)
    # It answers _NET_REQUEST_FRAME_EXTENTS (Screen.window_manager_sync): fluxbox lists it
    # as supported and never answers, kwin does not list it.
    answers_frame_extents: bool = True
    # True once its start-up configuration has run (its rules are in place), for a manager
    # whose configuration runs after it has set up the screen.
    configured: Callable[[object], bool] = lambda session: True
    # What shows the program's taskbar entry: "tint2", the panel that the session starts,
    # else a sentence saying why there is none (a tiling manager has no taskbar).
    taskbar: str = "tint2"
    # A compositor started after the manager (its argv), or None.
    compositor: list = None
    # Why it does not minimise a window that asks to be iconified, where it does not.
    no_minimise: str = ""
    # Another client's activation (wmctrl -a) focuses the window; herbstluftwm's focus
    # stealing prevention marks it as demanding attention instead.
    activation_focuses: bool = True
    # How long a shortcut's key is held down, as a user holds it. fluxbox, given a key let
    # go within moments of its press, sometimes kept the keyboard afterwards, until the
    # next key, which it swallowed.
    shortcut_hold: float = 0.0


ALT, SUPER, CTRL = "Alt_L", "Super_L", "Control_L"
# Where the GNOME-derived managers keep their stock bindings (the schemas' defaults).
_METACITY_KEYS = {
    "maximise": ("F10", ALT),
    "maximise-super": ("Up", SUPER),
    "tile-left": ("Left", SUPER),
    "tile-right": ("Right", SUPER),
    "move": ("F7", ALT),
    "resize": ("F8", ALT),
    "minimise": ("h", SUPER),
    "workspace": ("Right", CTRL, ALT),
    "switch": ("Tab", ALT),
}

# The EWMH window managers a session can run; openbox is the usual one, with no key
# bindings (which would swallow the line's keys). The others run as they come, with their
# stock shortcuts: their settings and caches go to the session's own HOME, so no user's
# configuration is read. mutter and kwin composite with OpenGL, which Xvfb has only in
# software.
WINDOW_MANAGERS = {
    "openbox": WindowManager(["openbox", "--config-file", os.path.join(HERE, "openbox-rc.xml")]),
    "fluxbox": WindowManager(
        _fluxbox,
        answers_frame_extents=False,
        shortcut_hold=0.2,
        ready_key=("Tab", ALT),
        shortcuts={
            "maximise": ("F10", ALT),
            "fullscreen": ("F11", ALT),
            "minimise": ("F9", ALT),
            "workspace": ("F2", CTRL),
            "switch": ("Tab", ALT),
        },
    ),
    "icewm": WindowManager(
        ["icewm", "--config", os.path.join(HERE, "icewm-preferences")],
        ready_key=("Tab", ALT),
        shortcuts={
            "maximise": ("F10", ALT),
            "move": ("F7", ALT),
            "resize": ("F8", ALT),
            "minimise": ("F9", ALT),
            "workspace": ("2", CTRL, ALT),
            "switch": ("Tab", ALT),
        },
    ),
    # The tiling managers as they come: none has a taskbar of its own but awesome, whose
    # top bar lists the windows; none answers for a panel's strut in _NET_WORKAREA.
    "i3": WindowManager(
        _i3,
        ready_key=("Return", ALT),
        shortcuts={
            "fullscreen": ("f", ALT),
            "workspace": ("2", ALT),
            "workspace-back": ("1", ALT),
            "switch": ("space", ALT),  # focus between the floating and the tiled windows
        },
        answers_frame_extents=False,
        taskbar="none: i3bar shows the workspaces and the status only",
        no_minimise="i3 has no minimised state (its scratchpad is the nearest)",
    ),
    "bspwm": WindowManager(
        _bspwm,
        ready_key=("Return", SUPER),
        configured=_client_says(["bspc", "rule", "-l"], "Screenkey"),
        shortcuts={
            "fullscreen": ("f", SUPER),
            "workspace": ("2", SUPER),
            "switch": ("c", SUPER),  # the next window of the desktop
        },
        taskbar="none: bspwm draws nothing but borders",
        no_minimise="bspwm ignores a request to iconify (it hides nodes by its own command)",
    ),
    "awesome": WindowManager(
        ["awesome", "-c", "/etc/xdg/awesome/rc.lua"],
        ready_key=("Return", SUPER),
        shortcuts={
            "fullscreen": ("f", SUPER),
            "minimise": ("n", SUPER),
            "workspace": ("2", SUPER),
            "workspace-back": ("1", SUPER),
            "switch": ("j", SUPER),  # the next window by index
        },
        taskbar="awesome's own top bar (its tasklist)",
    ),
    "herbstluftwm": WindowManager(
        ["herbstluftwm", "--autostart", "/etc/xdg/herbstluftwm/autostart"],
        ready_key=("Return", ALT),
        configured=_client_says(["herbstclient", "list_rules"], "fixedsize"),
        activation_focuses=False,
        shortcuts={
            "fullscreen": ("f", ALT),
            "workspace": ("2", ALT),
            "workspace-back": ("1", ALT),
            "switch": ("Tab", ALT),  # cycle_all
        },
        taskbar="none: herbstluftwm has no bar of its own (its example panel needs dzen2)",
    ),
    # picom with shadows and fading, the compositor most tiling setups run, over openbox set
    # to focus the window under the mouse.
    "openbox-picom": WindowManager(
        _openbox_focus_under_mouse,
        ready_key=("Tab", ALT),
        shortcuts={
            "lower": ("Escape", ALT),
            "workspace": ("Right", CTRL, ALT),
            "switch": ("Tab", ALT),
        },
        compositor=["picom", "--shadow", "--fading"],
    ),
    # openbox with the distribution's rc.xml: no maximise, tile, move or resize keys.
    "openbox-stock": WindowManager(
        ["openbox", "--config-file", "/etc/xdg/openbox/rc.xml"],
        ready_key=("Tab", ALT),
        shortcuts={
            "lower": ("Escape", ALT),
            "workspace": ("Right", CTRL, ALT),
            "switch": ("Tab", ALT),
        },
    ),
    # xfwm4 reads its settings through xfconfd, which it reaches on the session bus; without
    # one it exits ("Xfconf could not be initialized").
    "xfwm4": WindowManager(
        ["xfwm4", "--replace"],
        bus=True,
        ready_key=("Tab", ALT),
        shortcuts={
            "maximise": ("F10", ALT),
            "fullscreen": ("F11", ALT),
            "tile-left": ("KP_Left", SUPER),
            "tile-right": ("KP_Right", SUPER),
            "move": ("F7", ALT),
            "resize": ("F8", ALT),
            "minimise": ("F9", ALT),
            "workspace": ("Right", CTRL, ALT),
            "switch": ("Tab", ALT),
        },
    ),
    # marco aborts without the org.mate.peripherals-mouse schema
    # (mate-settings-daemon-common).
    "marco": WindowManager(
        ["marco", "--replace", "--sm-disable"],
        ready_key=("Tab", ALT),
        shortcuts={
            "maximise": ("F10", ALT),
            "move": ("F7", ALT),
            "resize": ("F8", ALT),
            "minimise": ("F9", ALT),
            "workspace": ("Right", CTRL, ALT),
            "switch": ("Tab", ALT),
        },
    ),
    "metacity": WindowManager(
        ["metacity", "--replace", "--sm-disable"], ready_key=("Tab", ALT), shortcuts=_METACITY_KEYS
    ),
    "mutter": WindowManager(
        ["mutter", "--x11", "--replace", "--sm-disable"],
        env={"LIBGL_ALWAYS_SOFTWARE": "1"},
        ready_key=("Tab", ALT),
        shortcuts=_METACITY_KEYS,
    ),
    # kwin's shortcuts live in kglobalaccel, which the bus starts for it. Its stock
    # bindings switch workspaces with none (Meta+Ctrl+arrows are only defaults not bound).
    "kwin": WindowManager(
        ["kwin_x11", "--replace"],
        env={"LIBGL_ALWAYS_SOFTWARE": "1"},
        bus=True,
        ready_key=("Tab", ALT),
        shortcuts={
            "maximise": ("Prior", SUPER),
            "tile-left": ("Left", SUPER),
            "tile-right": ("Right", SUPER),
            "tile-top": ("Up", SUPER),
            "minimise": ("Next", SUPER),
            "switch": ("Tab", ALT),
        },
    ),
}
PANEL_HEIGHT = 30  # tests/e2e/tint2rc: a panel along the bottom that reserves 30 px
