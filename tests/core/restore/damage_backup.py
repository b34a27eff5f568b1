#!/usr/bin/env python3
"""Damages backup archives for the backup-test and snapshot tests.

  damage_backup.py flip ARCHIVE ENTRY          flips one byte in the middle of the entry's stored data
  damage_backup.py drop ARCHIVE ENTRY          rewrites the archive without the entry
  damage_backup.py garble-info ARCHIVE         replaces .harbellinfo with text that is not XML
  damage_backup.py set-parent ARCHIVE PATH     records PATH as the backup's parent
  damage_backup.py set-checksum ARCHIVE NAME CRC   records CRC as the checksum of File NAME
  damage_backup.py truncate ARCHIVE            keeps the first half of the file
"""
import re
import struct
import sys
import zipfile
from xml.sax.saxutils import quoteattr

INFO = ".harbellinfo"


def rewrite(archive, change):
    """Rewrites every entry through change(name, data) -> data or None (dropped)."""
    with zipfile.ZipFile(archive) as source:
        entries = [(info, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as target:
        for info, data in entries:
            data = change(info.filename, data)
            if data is not None:
                target.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED)


def flip(archive, entry):
    with zipfile.ZipFile(archive) as zf:
        info = zf.getinfo(entry)
    with open(archive, "r+b") as f:
        f.seek(info.header_offset)
        header = f.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        position = info.header_offset + 30 + name_length + extra_length + info.compress_size // 2
        f.seek(position)
        byte = f.read(1)
        f.seek(position)
        f.write(bytes([byte[0] ^ 0x5A]))


def set_attribute(xml, element, attribute, value, name=None):
    def replace(match):
        tag = match.group(0)
        if name is not None and 'name=%s' % quoteattr(name) not in tag:
            return tag
        return re.sub(r'%s="[^"]*"' % attribute, '%s=%s' % (attribute, quoteattr(value)), tag)
    return re.sub(r'<%s\b[^>]*>' % element, replace, xml)


def main(argv):
    command, archive = argv[1], argv[2]
    if command == "flip":
        flip(archive, argv[3])
    elif command == "drop":
        rewrite(archive, lambda name, data: None if name == argv[3] else data)
    elif command == "garble-info":
        rewrite(archive, lambda name, data: b"<BackupInfo><File name=" if name == INFO else data)
    elif command == "set-parent":
        rewrite(archive, lambda name, data: set_attribute(data.decode(), "AssociatedParentBackup", "ParentBackup",
                                                          argv[3]).encode() if name == INFO else data)
    elif command == "set-checksum":
        rewrite(archive, lambda name, data: set_attribute(data.decode(), "File", "checksum", argv[4],
                                                          argv[3]).encode() if name == INFO else data)
    elif command == "truncate":
        with open(archive, "r+b") as f:
            f.seek(0, 2)
            f.truncate(f.tell() // 2)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
