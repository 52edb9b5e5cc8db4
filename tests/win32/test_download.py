"""The Windows download as a user gets it: small and stripped, an icon for every view,
its version in the language of its texts, and the Windows version it needs said alike
in its PE header, its manifest and the README."""

import os
import re
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

EXE = os.environ.get("GUIDELINE_WIN32_EXE", "")
VERSION = os.environ.get("GUIDELINE_VERSION", "")
README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")
OBJDUMP = "i686-w64-mingw32-objdump"
MAX_BYTES = 400 * 1024
RUSSIAN = 0x0419
UNICODE_CODE_PAGE = 1200

# Each Windows version's name in the README and its id in a manifest's supportedOS.
WINDOWS = [
    ((6, 0), "Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"),
    ((6, 1), "7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),
    ((6, 2), "8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),
    ((6, 3), "8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),
    ((10, 0), "10", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
]
# Calls that Windows XP does not have, and the first version that does.
NEWER_CALLS = {
    "GetTickCount64": (6, 0),
    "InitializeConditionVariable": (6, 0),
    "InitOnceExecuteOnce": (6, 0),
    "SetProcessDPIAware": (6, 0),
    "ChangeWindowMessageFilterEx": (6, 1),
    "GetSystemTimePreciseAsFileTime": (6, 2),
    "SetProcessDpiAwareness": (6, 3),
    "GetDpiForWindow": (10, 0),
    "GetSystemMetricsForDpi": (10, 0),
    "SetProcessDpiAwarenessContext": (10, 0),
    "SetThreadDpiAwarenessContext": (10, 0),
}
# The icon's images: (side, how it is stored).
ICON_IMAGES = [(16, "bitmap"), (24, "bitmap"), (32, "bitmap"), (48, "bitmap"), (256, "png")]
CYRILLIC = re.compile("[\u0400-\u04ff]")


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def resource(type_id):
    return run("wrestool", "-x", "--raw", "-t", str(type_id), EXE)


def version_node(data, pos=0):
    """A node of a version resource at `pos`: (key, value bytes, children, its end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, pos)
    key_end = pos + 6
    while data[key_end : key_end + 2] != b"\0\0":
        key_end += 2
    key = data[pos + 6 : key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_end = value_at + value_length * (2 if kind == 1 else 1)
    children, child_at, end = [], (value_end + 3) & ~3, pos + length
    while child_at < end:
        child = version_node(data, child_at)
        children.append(child)
        child_at = (child[3] + 3) & ~3
    return key, data[value_at:value_end], children, end


def child(node, key):
    found = [c for c in node[2] if c[0] == key]
    if len(found) != 1:
        raise AssertionError(f"{node[0]} holds {len(found)} {key!r}, not one")
    return found[0]


class WindowsDownload(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(EXE):
            raise AssertionError(
                f"{EXE!r} is missing: cmake --preset win32 && cmake --build --preset win32"
            )
        cls.headers = run(OBJDUMP, "-h", "-p", EXE).decode()

    def header_field(self, name):
        match = re.search(rf"^{name}\s+(\S+)", self.headers, re.MULTILINE)
        self.assertIsNotNone(match, f"objdump -p shows no {name}")
        return int(match.group(1), 16 if name == "Subsystem" else 10)

    def header_version(self, kind):
        return self.header_field(f"Major{kind}Version"), self.header_field(f"Minor{kind}Version")

    def test_is_small_and_carries_no_debug_sections(self):
        sections = re.findall(r"^\s*\d+\s+(\.\S+)", self.headers, re.MULTILINE)
        self.assertIn(".text", sections)
        self.assertEqual([s for s in sections if s.startswith(".debug")], [])
        self.assertLessEqual(os.path.getsize(EXE), MAX_BYTES)

    def test_needs_the_windows_that_its_calls_need_and_says_so_everywhere(self):
        self.assertEqual(self.header_field("Subsystem"), 2, "a GUI program")
        subsystem = self.header_version("Subsystem")
        self.assertEqual(self.header_version("OSystem"), subsystem)
        imports = set(re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\w+)$", self.headers, re.MULTILINE))
        self.assertIn("CreateWindowExW", imports)
        for call in imports & NEWER_CALLS.keys():
            with self.subTest(call=call):
                self.assertGreaterEqual(subsystem, NEWER_CALLS[call])

        oldest = [(v, name) for v, name, _ in WINDOWS if v == subsystem]
        self.assertEqual(len(oldest), 1, f"{subsystem} is no Windows version of the table")
        with open(README, encoding="utf-8") as f:
            said = re.search(rf"Windows {re.escape(oldest[0][1])} or later", f.read())
        self.assertIsNotNone(said, f"README.md does not say Windows {oldest[0][1]} or later")

        manifest = ElementTree.fromstring(resource(24))
        namespace = "{urn:schemas-microsoft-com:compatibility.v1}"
        supported = {e.get("Id") for e in manifest.iter(namespace + "supportedOS")}
        self.assertEqual(supported, {guid for v, _, guid in WINDOWS if v >= subsystem})

    def test_icon_has_every_size_the_shell_shows(self):
        with tempfile.NamedTemporaryFile(suffix=".ico") as icon:
            # icotool reads a PNG image only from a file it can seek in, not from a pipe.
            icon.write(run("wrestool", "-x", "-t", "14", EXE))
            icon.flush()
            listing = run("icotool", "-l", icon.name).decode()
            icon.seek(0)
            data = icon.read()
        sides = [int(w) for w in re.findall(r"--width=(\d+)", listing)]
        depths = set(re.findall(r"--bit-depth=(\d+)", listing))
        self.assertEqual(sides, [side for side, _ in ICON_IMAGES])
        self.assertEqual(depths, {"32"})
        count = struct.unpack_from("<H", data, 4)[0]
        self.assertEqual(count, len(ICON_IMAGES))
        for i, (side, stored) in enumerate(ICON_IMAGES):
            with self.subTest(side=side):
                offset = struct.unpack_from("<I", data, 6 + 16 * i + 12)[0]
                is_png = data[offset : offset + 8] == b"\x89PNG\r\n\x1a\n"
                self.assertEqual("png" if is_png else "bitmap", stored)

    def test_version_is_in_russian_with_the_product_and_its_holder(self):
        languages = re.findall(r"--type=16 .*--language=(\d+)", run("wrestool", "-l", EXE).decode())
        self.assertEqual(languages, [str(RUSSIAN)])
        info = version_node(resource(16))
        self.assertEqual(info[0], "VS_VERSION_INFO")
        file_version = struct.unpack_from("<HHHH", info[1], 8)
        self.assertEqual(
            ".".join(str(n) for n in (file_version[1], file_version[0], file_version[3])),
            VERSION,
        )
        translation = child(child(info, "VarFileInfo"), "Translation")[1]
        self.assertEqual(struct.unpack("<HH", translation), (RUSSIAN, UNICODE_CODE_PAGE))
        table = child(child(info, "StringFileInfo"), f"{RUSSIAN:04X}{UNICODE_CODE_PAGE:04X}")
        strings = {k: v.decode("utf-16-le").rstrip("\0") for k, v, _, _ in table[2]}
        cases = [
            ("ProductName", "guideline", False),
            ("FileVersion", VERSION, False),
            ("ProductVersion", VERSION, False),
            ("FileDescription", None, True),
            ("CompanyName", None, True),
            ("LegalCopyright", None, True),
        ]
        for key, value, russian in cases:
            with self.subTest(key=key):
                self.assertTrue(strings.get(key), f"no {key}")
                if value is not None:
                    self.assertEqual(strings[key], value)
                if russian:
                    self.assertRegex(strings[key], CYRILLIC)


if __name__ == "__main__":
    unittest.main()
