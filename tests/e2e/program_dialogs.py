"""The program's menu and prompts as a user reaches them: a right click on the bubble, keys,
and the prompt that takes the focus and gives it back to the line."""

import time

import backends
from polling import wait_until


class ProgramDialogs:
    """The menu and prompts part of Program (program.py)."""

    def others(self):
        """Viewable windows of the program besides the line and the bubble (menus, prompts);
        an invisible 1 x 1 application window is neither."""
        return [w for w in self.visible_windows() if w not in (self.line, self.bubble)]

    def open_menu(self, timeout=5.0):
        """A right click on the middle of the bubble; waits for the menu (longer under
        valgrind, where the first menu takes seconds to build)."""
        x, y, w, h = self.bubble_rect()
        self.screen.click(x + w // 2, y + h // 2, 3)
        wait_until(lambda: len(self.others()) >= 1, timeout, "the menu")
        if backends.BACKEND.menus_grab_keyboard:
            wait_until(self.screen.keyboard_grabbed, timeout, "the menu to take the keys")

    def menu_command(self, *keys, timeout=5.0):
        """Opens the menu and chooses with the keyboard; Right opens the submenu. Returns
        once the menu has closed, where its grab shows that: the program has taken every
        key, and the next click goes to the window under the pointer, not to the menu."""
        self.open_menu(timeout)
        for key in keys:
            before = len(self.others())
            self.screen.key(key)
            if key == "Right":
                wait_until(lambda: len(self.others()) > before, timeout, "the submenu")
            elif not backends.BACKEND.menus_grab_keyboard:
                # Keys reach a menu that grabs the keyboard in order. Wine's menus grab
                # nothing and show no sign of having taken a key, so a short pause between
                # keys stays there (the Wine suite's own focus work is apart).
                time.sleep(0.05)
        if backends.BACKEND.menus_grab_keyboard:
            wait_until(lambda: not self.screen.keyboard_grabbed(), timeout, "the menu to close")

    def prompt(self, caption, timeout=5.0):
        """The open prompt window with this caption, once it holds the keyboard focus, so
        that what is typed next goes into its field."""
        found = []

        def open_():
            found[:] = [w for w in self.others() if self.screen.title(w) == caption]
            return bool(found)

        wait_until(open_, timeout, f"the prompt {caption!r}")
        wait_until(
            lambda: self.screen.focus() == found[0],
            timeout,
            lambda: f"the prompt {caption!r} to take the focus; it is on "
            f"{self.screen.describe_focus()}",
        )
        return found[0]

    def prompt_closed(self, timeout=5.0):
        """Waits until the prompt has gone and the line takes the keys again
        (`takes_keys`), so that the next key goes to the line. In between the window
        manager holds the X focus itself (openbox: on the prompt's frame, then on a window
        of its own) for some milliseconds, more on a busy machine: a key typed then is
        lost."""
        wait_until(lambda: not self.others(), timeout, "the prompt to close")
        wait_until(
            self.takes_keys,
            timeout,
            lambda: "the line to take the keys back after the prompt; the focus is on "
            f"{self.screen.describe_focus()}",
        )
