#!/usr/bin/env python3
"""Link launcher of the sanitized build: runs the link it is given, then the
one-definition-rule check over every object of this build that went into it.

Objects are compiled with -ffat-lto-objects, so beside their machine code they
carry their types in GCC's link-time form. lto-dump merges those types as a
link-time-optimised link would and fails on two different classes of one name,
without generating any code; the link itself uses the machine code.

    check-odr.py BINARY_DIR LINK-COMMAND...
"""
import os
import re
import subprocess
import sys

LTO_MARK = b".gnu.lto_"


def archive_members(path, wanted):
    """Offsets of the members named in `wanted` of an ar archive that carry link-time types."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"!<arch>\n"):
        return []
    members = []
    long_names = b""
    pos = 8
    while pos + 60 <= len(data):
        header = data[pos:pos + 60]
        name = header[:16].rstrip()
        size = int(header[48:58])
        body = pos + 60
        if name == b"//":
            long_names = data[body:body + size]
        elif name not in (b"/", b"/SYM64/"):
            if name.startswith(b"/") and name[1:].isdigit():  # a name of more than 15 bytes
                start = int(name[1:])
                name = long_names[start:long_names.index(b"/\n", start)]
            name = name.rstrip(b"/").decode()
            if name in wanted and LTO_MARK in data[body:body + size]:
                members.append(f"{path}@0x{body:x}")
        pos = body + size + (size & 1)
    return members


def has_lto(path):
    with open(path, "rb") as f:
        return LTO_MARK in f.read()


def link_output(args):
    for i, arg in enumerate(args[:-1]):
        if arg == "-o":
            return args[i + 1]
    return None


def main():
    binary_dir = os.path.realpath(sys.argv[1])
    command = sys.argv[2:]
    output = link_output(command)
    # Static libraries are archived, not linked: their objects are checked in each link.
    if output is None or output.endswith(".a"):
        return subprocess.run(command).returncode

    # The linker's trace names the archive members it took: only those are checked.
    result = subprocess.run(command + ["-Wl,--trace"], stdout=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.stdout.write(result.stdout)
        return result.returncode
    # A member of a thin archive is traced by its own path.
    taken = {}
    traced_objects = []
    for line in result.stdout.splitlines():
        line = line.strip()
        match = re.fullmatch(r"(.+\.a)\((.+)\)", line)
        if match:
            taken.setdefault(os.path.realpath(match.group(1)), set()).add(match.group(2))
        elif line.endswith(".o"):
            traced_objects.append(line)

    inputs = []
    seen = set()
    for arg in command[1:]:
        if not (arg.endswith(".o") or arg.endswith(".a")) or arg == output:
            continue
        path = os.path.realpath(arg)
        if path in seen or not path.startswith(binary_dir + os.sep) or not os.path.isfile(path):
            continue
        seen.add(path)
        if arg.endswith(".a"):
            inputs.extend(archive_members(path, taken.get(path, set())))
        elif has_lto(path):
            inputs.append(path)
    for obj in traced_objects:
        path = os.path.realpath(obj)
        if path in seen or not path.startswith(binary_dir + os.sep) or not os.path.isfile(path):
            continue
        seen.add(path)
        if has_lto(path):
            inputs.append(path)
    if not inputs:
        return 0

    check = subprocess.run(["lto-dump", "-Werror=odr", "-Werror=lto-type-mismatch", "-list", *inputs],
                           stdout=subprocess.DEVNULL)
    if check.returncode != 0:
        print(f"{output}: the one-definition-rule check failed (see above)", file=sys.stderr)
        os.remove(output)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
