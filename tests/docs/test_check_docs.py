"""scripts/check-docs against small trees: a doc that names a path inside the tree that is
not there fails the check, and the paths that are no repository's pass."""

import pathlib
import subprocess
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-docs"

# The files of every tree the cases run in.
TREE = [
    "test",
    "platform/x11/keep_above.cpp",
    "platform/types.h",
    "platform/win32/wine_quirks.h",
    "platform/win32/wine_quirks.cpp",
    "tests/e2e/x_session.py",
    "values/values.h",
    "build/linux/CMakeCache.txt",
]

# (what a doc says, whether the check passes)
CASES = [
    ("`platform/x11/keep_above.cpp` keeps the line above", True),
    ("`platform/x11/made_up.cpp` keeps the line above", False),
    ("a folder: tests/e2e/, and one that is not: tests/gone/", False),
    ("the end of a sentence names platform/x11/keep_above.cpp.", True),
    ("run `./test`", True),
    ("run `./made-up`", False),
    ("a glob that matches: `platform/*.h`", True),
    ("a glob that matches nothing: `platform/*.ui`", False),
    ("both files: `platform/win32/wine_quirks.{h,cpp}`", True),
    ("one file missing: `platform/win32/wine_quirks.{h,cpp,rc}`", False),
    ("**values/** in bold", True),
    ("installed: share/man/man1/guideline.1.gz, bin/guideline, libexec/guideline/", True),
    ("outside: /usr/bin/python3, ~/.local/bin, $HOME/.guideline-wine, ../shared/x", True),
    ("built: build/linux/guideline, ./build/win32/guideline.exe", True),
    ("words with a slash: Left/Top, right/bottom, I/O", True),
]


class CheckDocs(unittest.TestCase):
    def check(self, readme, doc):
        """The check's exit status and its message, on a tree whose README.md and
        docs/notes.md say `readme` and `doc`."""
        with tempfile.TemporaryDirectory() as tree:
            root = pathlib.Path(tree)
            for name in TREE:
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).touch()
            (root / "docs").mkdir()
            (root / "README.md").write_text(readme + "\n")
            (root / "docs" / "notes.md").write_text(doc + "\n")
            done = subprocess.run([CHECK, root], capture_output=True, text=True, timeout=30)
            return done.returncode, done.stderr

    def test_cases(self):
        for text, passes in CASES:
            for readme, doc in ((text, "nothing"), ("nothing", text)):
                with self.subTest(readme=readme, doc=doc):
                    status, message = self.check(readme, doc)
                    self.assertEqual(status == 0, passes, message)
                    # A failure names the file and line of the path.
                    if not passes:
                        where = "README.md:1:" if readme == text else "docs/notes.md:1:"
                        self.assertIn(where, message)

    def test_every_missing_path_is_named(self):
        status, message = self.check(
            "first\n`platform/one.h`", "`platform/x11/two.cpp` and `platform/types.h`"
        )
        self.assertNotEqual(status, 0)
        self.assertIn("README.md:2: platform/one.h does not exist", message)
        self.assertIn("docs/notes.md:1: platform/x11/two.cpp does not exist", message)
        self.assertNotIn("types.h", message)


if __name__ == "__main__":
    unittest.main()
