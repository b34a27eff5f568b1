"""Independent rebuild of a backup chain for the tests, written from the formats alone.

usage: replay_chain.py OUT FULL_ZIP [CHANGE_ZIP ...]
Unpacks the full backup into OUT (without its information file), then replays each
differential or incremental archive in the order given: folders added, files added,
files deleted, folders deleted, then the block patches. Every patched file is checked
against its File record's CRC-32.
"""
import os
import shutil
import sys
import xml.etree.ElementTree as ET
import zipfile
import zlib

TYPES = {"Constant", "ReductionEqual", "ReductionNotEqual", "IncreaseEqual", "IncreaseNotEqual"}


def native(stored):
    parts = stored.split("\\")
    assert all(p not in ("", ".", "..") for p in parts), stored
    return os.path.join(*parts)


def patched(old, info, archive):
    """The new version of a file from its old bytes and its patch information."""
    kind = next(c.get("option") for c in info if c.tag == "PatchType" and c.get("option") in TYPES)
    finals = [int(c.get("option")) for c in info if c.tag == "FinalFileSize"]
    blocks = [(int(c.get("pos")), int(c.get("size"))) for c in info if c.tag == "PatchData"]
    datas = [c.get("option") for c in info if c.tag == "BinaryPatchData"]
    data = archive.read(datas[-1].replace("\\", "/")) if datas else b""
    new = bytearray(old)
    if kind == "IncreaseEqual":
        assert len(old) + len(data) == finals[-1]
        return bytes(new + data)
    if kind == "IncreaseNotEqual":
        new.extend(b"\0" * (finals[-1] - len(new)))
    offset = 0
    for pos, size in blocks:
        new[pos:pos + size] = data[offset:offset + size]
        offset += size
    assert offset == len(data), "data left over"
    if kind in ("ReductionEqual", "ReductionNotEqual"):
        del new[finals[-1]:]
    return bytes(new)


def replay(out, path):
    with zipfile.ZipFile(path) as archive:
        root = ET.fromstring(archive.read(".harbellinfo"))
        records = {e.get("name"): e.get("checksum") for e in root if e.tag == "File"}
        elements = lambda tag: [e for e in root if e.tag == tag]
        for e in elements("FolderForAddition"):
            os.makedirs(os.path.join(out, native(e.get("folder"))), exist_ok=True)
        for e in elements("FileForAddition"):
            target = os.path.join(out, native(e.get("destination")))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(archive.read(e.get("source").replace("\\", "/")))
        for e in elements("FileForDeletion"):
            target = os.path.join(out, native(e.get("file")))
            if os.path.lexists(target):
                os.remove(target)
        for e in elements("FolderForDeletion"):
            shutil.rmtree(os.path.join(out, native(e.get("folder"))), ignore_errors=True)
        for e in elements("FileToBePatched"):
            target = os.path.join(out, native(e.get("destination")))
            info = ET.fromstring(archive.read(e.get("patchdata").replace("\\", "/")))
            with open(target, "rb") as f:
                new = patched(f.read(), info, archive)
            assert "%08x" % zlib.crc32(new) == records[e.get("destination")], e.get("destination")
            with open(target, "wb") as f:
                f.write(new)


def main():
    out, full, changes = sys.argv[1], sys.argv[2], sys.argv[3:]
    with zipfile.ZipFile(full) as archive:
        for name in archive.namelist():
            if name != ".harbellinfo":
                archive.extract(name, out)
    for path in changes:
        replay(out, path)


main()
