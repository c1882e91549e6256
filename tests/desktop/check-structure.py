#!/usr/bin/env python3
"""The desktop host's rooms and how the code owns what GLib hands it, checked on the sources.

  check-structure.py includes SRC_DESKTOP   every #include of a desktop header points down the rooms
  check-structure.py handles SRC            GLib's release calls appear only in the RAII header

Each offence is one line, file:line and what is wrong; the exit status is 1 when there is any.
"""
import pathlib
import re
import sys

# The rooms each room may include from; the top level (DesktopHost and its like) may include all.
ALLOWED = {
    "base": set(),
    "placement": {"base"},
    "scheduling": {"base"},
    "session": {"base"},
    "display": {"base", "placement"},
    "windows": {"base", "placement", "scheduling", "session", "display"},
}
TOP = "top"
INCLUDE = re.compile(r'^\s*#\s*include\s*"desktop/([^"]+)"')
HANDLES_HEADER = pathlib.PurePosixPath("utility/glib/GlibHandles.hpp")
# g_signal_connect with its _after, _swapped and _data forms.
RELEASES = re.compile(r"\b(g_object_unref|g_error_free|g_clear_error|g_source_remove|g_signal_connect\w*)\b")


def room_of(relative: pathlib.PurePosixPath) -> str:
    """The room a path under src/desktop lies in: its first folder, or the top level."""
    return relative.parts[0] if len(relative.parts) > 1 else TOP


def sources(root: pathlib.Path):
    for path in sorted(root.rglob("*")):
        if path.suffix in (".hpp", ".cpp") and path.is_file():
            yield path, pathlib.PurePosixPath(path.relative_to(root).as_posix())


def check_includes(root: pathlib.Path) -> list[str]:
    offences = []
    for path, relative in sources(root):
        room = room_of(relative)
        if room != TOP and room not in ALLOWED:
            offences.append(f"{path}: in no room; add its folder to the rooms")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = room_of(pathlib.PurePosixPath(match.group(1)))
            if room == TOP or target == room or target in ALLOWED[room]:
                continue
            offences.append(f"{path}:{number}: {room} includes desktop/{match.group(1)} from {target}")
    return offences


def check_handles(root: pathlib.Path) -> list[str]:
    offences = []
    for path, relative in sources(root):
        if relative == HANDLES_HEADER:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            code = line.split("//", 1)[0]
            for match in RELEASES.finditer(code):
                offences.append(f"{path}:{number}: {match.group(1)} outside {HANDLES_HEADER}")
    return offences


def main() -> int:
    checks = {"includes": check_includes, "handles": check_handles}
    if len(sys.argv) != 3 or sys.argv[1] not in checks:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    offences = checks[sys.argv[1]](pathlib.Path(sys.argv[2]))
    for offence in offences:
        print(offence)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
