"""The session's windows as the cases read them: the clients on the screen, their
properties and places, what the window manager lists and answers, and other clients'
windows that a case needs beside the program's."""

import time

from Xlib import X, Xatom
from Xlib.ext import shape

from polling import eventually, wait_until


class ScreenWindows:
    """The windows part of Screen (screen.py)."""

    def client_windows(self):
        """Top-level client windows: unmanaged children of the root, and the windows that
        the window manager manages (those with WM_STATE), inside its frames."""

        def managed_in(window, depth):
            if window.get_full_property(self.atom("WM_STATE"), X.AnyPropertyType) is not None:
                return [window]
            if depth == 0:
                return []
            return [
                c for child in window.query_tree().children for c in managed_in(child, depth - 1)
            ]

        result = []
        for top in self.root.query_tree().children:
            try:
                # Some window managers (fluxbox) make their frames override-redirect;
                # without a window manager a client stays a plain child of the root.
                managed = managed_in(top, 2)
                if managed:
                    result.extend(managed)
                elif top.get_attributes().override_redirect or self.pid_of(top):
                    result.append(top)
            except Exception:  # the window went away meanwhile
                pass
        return result

    def pid_of(self, window):
        try:
            prop = window.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
        except Exception:  # the window went away meanwhile
            return None
        return prop.value[0] if prop else None

    def off_screen(self, window):
        try:
            x, y, width, height = self.rect(window)
        except Exception:  # the window went away meanwhile
            return False
        return (
            x >= self.session.width or y >= self.session.height or x + width <= 0 or y + height <= 0
        )

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except Exception:
            return False

    def rect(self, window):
        """The window's root position and size."""
        geometry = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return (origin.x, origin.y, geometry.width, geometry.height)

    def title(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        return None if prop is None else prop.value.decode("utf-8")

    def states(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_STATE"), Xatom.ATOM)
        return {self.x.get_atom_name(a) for a in (prop.value if prop else [])}

    def cardinal(self, window, name):
        prop = window.get_full_property(self.atom(name), Xatom.CARDINAL)
        return None if prop is None else prop.value[0]

    def taskbar_entries(self, pid):
        """The windows of process `pid` that the window manager lists for a taskbar."""
        return [
            w.id
            for w in self._client_list()
            if self.pid_of(w) == pid and "_NET_WM_STATE_SKIP_TASKBAR" not in self.states(w)
        ]

    def focus(self):
        return self.x.get_input_focus().focus

    def describe_focus(self):
        """Who holds the focus, for a failure message."""
        focus = self.focus()
        if not hasattr(focus, "id"):
            return {X.PointerRoot: "PointerRoot", X.NONE: "None"}.get(focus, str(focus))
        try:
            name = focus.get_wm_name() or self.title(focus)
            return f"{focus.id:#x} {name!r} pid {self.pid_of(focus)}"
        except Exception:  # the window went away meanwhile
            return f"{focus.id:#x} (gone)"

    def work_area(self):
        """The current desktop's work area (x, y, width, height), or None."""
        prop = self.root.get_full_property(self.atom("_NET_WORKAREA"), Xatom.CARDINAL)
        if prop is None or len(prop.value) < 4:
            return None
        desktop = self.cardinal(self.root, "_NET_CURRENT_DESKTOP") or 0
        values = list(prop.value)
        return (
            tuple(values[4 * desktop : 4 * desktop + 4])
            if len(values) >= 4 * desktop + 4
            else tuple(values[:4])
        )

    def managed_windows(self, pid):
        """The windows of process `pid` that the window manager manages (_NET_CLIENT_LIST)."""
        return [w for w in self._client_list() if self.pid_of(w) == pid]

    def managed_windows_of_class(self, wm_class):
        """The managed windows whose WM_CLASS class is `wm_class` (clients without
        _NET_WM_PID, such as the X toolkit's)."""
        return [w for w in self._client_list() if (self.wm_class(w) or (None, None))[1] == wm_class]

    def _client_list(self):
        """The windows the window manager manages, from _NET_CLIENT_LIST; wlroots' X window
        manager (sway's) lists the override-redirect windows too, which no manager manages."""
        listed = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        windows = [
            self.x.create_resource_object("window", w) for w in (listed.value if listed else [])
        ]
        managed = []
        for w in windows:
            try:
                if not w.get_attributes().override_redirect:
                    managed.append(w)
            except Exception:  # the window went away meanwhile
                pass
        return managed

    def wm_class(self, window):
        try:
            return window.get_wm_class()
        except Exception:  # the window went away meanwhile
            return None

    def window_manager_sync(self, timeout=5.0, required=True):
        """Returns once the window manager has handled every request and key sent before,
        where it answers a _NET_REQUEST_FRAME_EXTENTS for a new window of ours (in order);
        False where it does not (kwin), and the caller waits for a quiet state instead, or
        when it has not answered in time and the answer is not `required`."""
        manager = self.session.manager
        supported = self.root.get_full_property(self.atom("_NET_SUPPORTED"), Xatom.ATOM)
        if (
            manager is None
            or not manager.answers_frame_extents
            or supported is None
            or self.atom("_NET_REQUEST_FRAME_EXTENTS") not in supported.value
        ):
            return False
        extents = self.atom("_NET_FRAME_EXTENTS")
        deadline = time.monotonic() + timeout
        while True:  # a manager still starting drops requests: ask again
            window = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            try:
                self.client_message_to_root(window, "_NET_REQUEST_FRAME_EXTENTS", [])
                answered = eventually(
                    lambda: window.get_full_property(extents, Xatom.CARDINAL) is not None, True, 0.5
                )
            finally:
                window.destroy()
                self.x.sync()
            if answered:
                return True
            if time.monotonic() > deadline:
                if not required:
                    return False
                raise AssertionError("timed out waiting for the window manager's answer")

    def shape_rectangles(self, window):
        return window.shape_get_rectangles(shape.SK.Bounding).rectangles

    def frame_rect(self, window):
        """The root position and size of the window manager's frame round `window` (the
        root's child that holds it), or of the window itself where it has none."""
        return self.rect(self._top_level(window))

    def frame_outline(self, window):
        """frame_rect with the frame's own X border round it (awesome draws its client
        borders so): every pixel the manager may paint for `window`."""
        top = self._top_level(window)
        x, y, width, height = self.rect(top)
        border = top.get_geometry().border_width
        return (x - border, y - border, width + 2 * border, height + 2 * border)

    def _top_level(self, window):
        top = window
        while True:
            parent = top.query_tree().parent
            if parent.id == self.root.id:
                return top
            top = parent

    def ordinary_window(self, rgb):
        """A plain managed window over the whole screen, filled with `rgb`."""
        screen = self.x.screen()
        pixel = screen.default_colormap.alloc_color(*(c * 257 for c in rgb)).pixel
        window = self.root.create_window(
            0,
            0,
            self.session.width,
            self.session.height,
            0,
            screen.root_depth,
            X.InputOutput,
            X.CopyFromParent,
            background_pixel=pixel,
        )
        window.set_wm_name("ordinary")
        window.map()
        self.x.sync()
        wait_until(lambda: self.viewable(window), 5, "the ordinary window")
        return window

    def client_message_to_root(self, window, type_name, data):
        from Xlib.protocol import event

        message = event.ClientMessage(
            window=window, client_type=self.atom(type_name), data=(32, (data + [0] * 5)[:5])
        )
        self.root.send_event(
            message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask
        )
        self.x.sync()
