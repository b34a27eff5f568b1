#!/usr/bin/env python3
"""Builds full-backup archives laid out as the backup writer lays them out, without its code:
one entry per file (relative name, '/' separated, UTF-8), then '.harbellinfo' with one File
record (name with '\\', CRC-32, size) per file.

  make_backup.py tree SRC ARCHIVE   every file below SRC, in sorted order
  make_backup.py spec SPEC ARCHIVE  SPEC lines "kind<TAB>name<TAB>hex data":
                                      entry   a deflated entry, name stored exactly as given
                                      fat-entry  the same, made on MS-DOS/Windows ('\\' separates)
                                      stored  the same, stored
                                      record  a File record for that content (no entry)
                                      info    the information file as the next entry
"""
import os
import sys
import zipfile
import zlib
from xml.sax.saxutils import quoteattr

STAMP = (2024, 1, 1, 0, 0, 0)


def info_xml(records):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<BackupInfo>',
             '  <JobName Title="My Docs"/>', '  <BackupType Type="Full"/>',
             '  <DateTime>', '    <BackupCreatedOn Date="2024-01-01T00:00:00"/>', '  </DateTime>']
    for name, data in records:
        lines.append('  <File name=%s checksum="%08x" size="%d"/>'
                     % (quoteattr(name), zlib.crc32(data) & 0xffffffff, len(data)))
    lines.append('</BackupInfo>')
    return ('\n'.join(lines) + '\n').encode('utf-8')


def add(z, name, data, method=zipfile.ZIP_DEFLATED, system=3):
    info = zipfile.ZipInfo(name, STAMP)
    info.create_system = system
    info.compress_type = method
    z.writestr(info, data)


def tree(src, archive):
    files = []
    for folder, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            files.append((os.path.relpath(path, src), path))
    with zipfile.ZipFile(archive, 'w') as z:
        records = []
        for rel, path in files:
            with open(path, 'rb') as f:
                data = f.read()
            add(z, rel.replace(os.sep, '/'), data)
            records.append((rel.replace(os.sep, '\\'), data))
        add(z, '.harbellinfo', info_xml(records))


def spec(spec_file, archive):
    records = []
    with zipfile.ZipFile(archive, 'w') as z:
        for line in open(spec_file, encoding='utf-8').read().split('\n'):
            if not line:
                continue
            kind, name, data = line.split('\t')
            data = bytes.fromhex(data)
            if kind == 'entry':
                add(z, name, data)
            elif kind == 'fat-entry':
                add(z, name, data, system=0)
            elif kind == 'stored':
                add(z, name, data, zipfile.ZIP_STORED)
            elif kind == 'record':
                records.append((name, data))
            elif kind == 'info':
                add(z, '.harbellinfo', info_xml(records))
            else:
                raise SystemExit('unknown kind ' + kind)


if __name__ == '__main__':
    {'tree': tree, 'spec': spec}[sys.argv[1]](sys.argv[2], sys.argv[3])
