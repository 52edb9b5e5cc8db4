"""Pixels read back from the screen, as a user sees them."""

from Xlib import X


class ScreenPixels:
    """The pixels part of Screen (screen.py)."""

    def pixels(self, x, y, width, height):
        """Rows of (r, g, b) read back from the screen."""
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
