"""The real program under valgrind's memcheck, used the same number of times in every way
(keys, drags, each menu command, prompts typed, pasted and cancelled, renames), then closed
from its menu. Memory lost once per use shows as a loss record of at least that many blocks;
the libraries lose a few blocks once, at start-up, which stay below that."""

import dataclasses
import os
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import backends
from line_model import LineModel
from program import Program
from screen import Screen
from user_actions import User
from x_session import Session

WIDTH, HEIGHT = 1024, 768
USES = 10  # how often each action runs
LOST = {"Leak_DefinitelyLost", "Leak_IndirectlyLost"}
MISUSE = ("Invalid", "Mismatched", "Overlap")  # reads, writes and frees of bad memory


def under_memcheck(report_dir):
    """The program's command, run by valgrind; one report per process (%p), since a
    library may fork a helper."""
    return dataclasses.replace(
        backends.BACKEND,
        exit_timeout=120.0,
        command=lambda program: [
            "valgrind",
            "--tool=memcheck",
            "--leak-check=full",
            "--num-callers=30",
            "--show-leak-kinds=definite,indirect",
            "--xml=yes",
            f"--xml-file={os.path.join(report_dir, 'memcheck.%p.xml')}",
            program,
        ],
    )


def use_every_way(user):
    """Each kind of use once."""
    for key, modifiers in (
        ("Down", ()),
        ("Up", ("Shift_L",)),
        ("Right", ("Control_L",)),
        ("Left", ("Alt_L",)),
        ("a", ()),
        ("Escape", ("Shift_L",)),
    ):
        user.press(key, modifiers)
    user.drag(user.model.position + 40, 500, 30)
    for command in ("end", "centre", "start", "nothing"):
        user.menu(command)
    user.menu("typed", "300", typed=True)
    user.menu("typed", " $64 ")
    user.menu("typed", None)
    user.menu("rename", "Имя " * 70)  # more than the field holds
    user.menu("rename", "a\x01b")
    user.menu("rename", None)


def describe(error):
    what = error.find("xwhat")
    frames = [f.findtext("fn") or f.findtext("obj") or "?" for f in error.find("stack")]
    text = what.findtext("text") if what is not None else error.findtext("what")
    return f"{text}\n    " + "\n    ".join(frames[:12])


class Memcheck(unittest.TestCase):
    def test_nothing_is_lost_per_use_and_no_bad_memory_is_touched(self):
        session = Session(WIDTH, HEIGHT).start()
        self.addCleanup(session.stop)
        screen = Screen(session)
        reports = tempfile.TemporaryDirectory(prefix="guideline-memcheck-")
        self.addCleanup(reports.cleanup)
        backend = backends.BACKEND
        backends.BACKEND = under_memcheck(reports.name)
        self.addCleanup(setattr, backends, "BACKEND", backend)

        program = Program(session, screen, "0", "200", "Leaks")
        self.addCleanup(program.stop)
        program.wait_ready()
        user = User(program, LineModel(False, (WIDTH, HEIGHT), 200, "Leaks"), timeout=20.0)
        for use in range(USES):
            with self.subTest(use=use):
                use_every_way(user)
                self.assertEqual(user.settled(), user.expected())
        user.menu("close")
        self.assertEqual(program.wait_exit(), 0)

        report = os.path.join(reports.name, f"memcheck.{program.proc.pid}.xml")
        root = ElementTree.parse(report).getroot()
        self.assertEqual([s.findtext("state") for s in root.iter("status")][-1], "FINISHED")
        errors = list(root.iter("error"))
        per_use = [
            describe(e)
            for e in errors
            if e.findtext("kind") in LOST and int(e.find("xwhat").findtext("leakedblocks")) >= USES
        ]
        self.assertEqual(per_use, [], "memory lost on every use")
        misuse = [describe(e) for e in errors if e.findtext("kind").startswith(MISUSE)]
        self.assertEqual(misuse, [], "bad memory touched")


if __name__ == "__main__":
    unittest.main()
