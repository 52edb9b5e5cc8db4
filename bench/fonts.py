"""Which fonts the programs under test see: every installed one, or DejaVu only (a
fontconfig configuration that lists only DejaVu's folder)."""

import os
import subprocess

CHOICES = ("all", "dejavu")

DEJAVU_ONLY = """<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>
<cachedir>/var/cache/fontconfig</cachedir></fontconfig>
"""


def environment(choice, folder):
    """The variables that give the programs `choice`; a configuration goes into `folder`."""
    if choice == "all":
        return {}
    config = os.path.join(folder, "fonts.conf")
    with open(config, "w") as f:
        f.write(DEJAVU_ONLY)
    return {"FONTCONFIG_FILE": config}


def faces(env):
    """How many font faces fontconfig lists under `env`."""
    listed = subprocess.run(["fc-list"], env=env, capture_output=True, text=True).stdout
    return len(listed.splitlines())
