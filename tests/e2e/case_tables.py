"""One table of cases run once per entry of another table (a window manager, a
compositor), each run a TestCase class of its own."""

import unittest


def case_per_entry(module_globals, cases, names, attribute):
    """One TestCase class in the calling module per name in `names` (a manager, a
    compositor), called Under<Name>, running the mixin `cases` with `attribute` set to the
    name: one table of cases, run once per entry."""
    for name in names:
        title = "Under" + "".join(part.capitalize() for part in name.split("-"))
        namespace = {attribute: name, "__module__": module_globals["__name__"]}
        module_globals[title] = type(title, (cases, unittest.TestCase), namespace)
