"""Independent block-patch applier for the tests, written from the format alone.

usage: apply_patch.py TARGET PATCH_INFO DATA_FOLDER
Rebuilds TARGET in place and prints the patch type and the element order, with
repeated elements named once, for example "Constant PatchData,BinaryPatchData,PatchType".
"""
import os
import sys
import xml.etree.ElementTree as ET

TYPES = {"Constant", "ReductionEqual", "ReductionNotEqual", "IncreaseEqual", "IncreaseNotEqual"}


def main():
    target, info_path, data_folder = sys.argv[1:4]
    root = ET.parse(info_path).getroot()
    assert root.tag == "PatchInfo", root.tag
    order = []
    for child in root:
        if not order or order[-1] != child.tag:
            order.append(child.tag)
    kind = next(c.get("option") for c in root if c.tag == "PatchType" and c.get("option") in TYPES)
    finals = [int(c.get("option")) for c in root if c.tag == "FinalFileSize"]
    blocks = [(int(c.get("pos")), int(c.get("size"))) for c in root if c.tag == "PatchData"]
    datas = [c.get("option") for c in root if c.tag == "BinaryPatchData"]
    data = b""
    if datas:
        with open(os.path.join(data_folder, *datas[-1].split("\\")), "rb") as f:
            data = f.read()

    with open(target, "r+b") as f:
        current = os.fstat(f.fileno()).st_size
        if kind == "IncreaseNotEqual":
            f.truncate(finals[-1])
        if kind in ("Constant", "ReductionNotEqual", "IncreaseNotEqual"):
            offset = 0
            for pos, size in blocks:
                assert offset + size <= len(data), "short data"
                f.seek(pos)
                f.write(data[offset:offset + size])
                offset += size
            assert offset == len(data), "data left over"
        if kind in ("ReductionEqual", "ReductionNotEqual"):
            f.truncate(finals[-1])
        if kind == "IncreaseEqual":
            assert current + len(data) == finals[-1], "wrong size"
            f.seek(current)
            f.write(data)
    print(kind, ",".join(order))


main()
