"""Pixels read back from the screen, as a user sees them."""

import unittest

from Xlib import X


class ScreenPixels:
    """The pixels part of Screen (screen.py)."""

    def reads_pixels(self):
        """False where nothing can read the screen back: XWayland holds no picture of it,
        and some compositors give no client a copy of theirs."""
        return getattr(self.session, "unreadable_screen", None) is None

    def require_pixels(self):
        if not self.reads_pixels():
            raise unittest.SkipTest(self.session.unreadable_screen)

    def pixels(self, x, y, width, height):
        """Rows of (r, g, b) read back from the screen: from the X server, or from the
        compositor that shows XWayland's windows; a case that needs them where neither
        can be read is skipped, saying why."""
        screenshot = getattr(self.session, "screenshot", None)
        if screenshot is not None:
            return screenshot(x, y, width, height)
        self.require_pixels()
        image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        return [
            [
                (
                    data[(row * width + col) * 4 + 2],
                    data[(row * width + col) * 4 + 1],
                    data[(row * width + col) * 4],
                )
                for col in range(width)
            ]
            for row in range(height)
        ]

    def pixel(self, x, y):
        return self.pixels(x, y, 1, 1)[0][0]
