#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/string.h>

#include "core/backup/RunLog.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "core/jobs/Job.h"
#include "tests/support/TestSupport.h"

// Checks shared by the full and mirror backup tests: the outside tools' verdict on an
// archive, and the backup information file as Python's ElementTree reads it.

inline wxString Wx(const fs::path& path)
{
    return FromFsPath(path);
}

inline wxString WxFolder(const fs::path& path)
{
    return FromFsPath(path) + "/";
}

// unzip -t, 7z t and Python's zipfile.testzip() all accept the archive.
inline void ExpectToolsAccept(const fs::path& archive)
{
    const ToolResult unzip = RunTool({"unzip", "-t", "-q", archive.string()});
    EXPECT_EQ(unzip.exitCode, 0) << "unzip -t: " << unzip.output;
    if (HaveTool("7z")) {
        const ToolResult seven = RunTool({"7z", "t", "-bd", archive.string()});
        EXPECT_EQ(seven.exitCode, 0) << "7z t: " << seven.output;
        EXPECT_EQ(seven.output.find("Warnings"), std::string::npos) << "7z t: " << seven.output;
    }
    const ToolResult python = RunTool({Python(), "-c",
                                       "import sys, zipfile\n"
                                       "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                                       "    bad = z.testzip()\n"
                                       "    sys.exit(0 if bad is None else 'bad entry: ' + bad)\n",
                                       archive.string()});
    EXPECT_EQ(python.exitCode, 0) << "python testzip: " << python.output;
}

// The entry names of an archive in archive order, as Python reads them.
inline std::vector<std::string> EntryNames(const fs::path& archive)
{
    const ToolResult python = RunTool({Python(), "-c",
                                       "import sys, zipfile\n"
                                       "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                                       "    for i in z.infolist():\n"
                                       "        print(i.filename)\n",
                                       archive.string()});
    EXPECT_EQ(python.exitCode, 0) << python.output;
    std::vector<std::string> names;
    std::istringstream lines(python.output);
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

// What ElementTree finds in an information file: the root's children in order (one
// line each: "tag attr=value ..." with the attributes in document order, the
// BackupSource and DateTime children indented below their parent), with each File
// line ending in " crc=ok" when its checksum equals zlib.crc32 and its size the length
// of the bytes found at `dataRoot` (a folder: the file below it; a zip: the entry).
// The name of a File marked names="escaped" is unescaped part by part first.
inline std::vector<std::string> InfoLines(const std::string& infoXml, const fs::path& dataRoot)
{
    const fs::path xmlPath = fs::path(dataRoot.string() + ".info-check.xml");
    WriteFile(xmlPath, infoXml);
    const ToolResult python = RunTool({Python(), "-c",
                                       "import sys, os, zlib, zipfile\n"
                                       "import xml.etree.ElementTree as ET\n"
                                       "root = ET.parse(sys.argv[1]).getroot()\n"
                                       "data = sys.argv[2]\n"
                                       "z = zipfile.ZipFile(data) if zipfile.is_zipfile(data) else None\n"
                                       "def unescape(part):\n"
                                       "    out, i = bytearray(), 0\n"
                                       "    while i < len(part):\n"
                                       "        h = part[i + 1:i + 3]\n"
                                       "        if part[i] == 0x25 and len(h) == 2 and all(c in b'0123456789ABCDEFabcdef' for c in h):\n"
                                       "            v = int(h, 16)\n"
                                       "            if v in (0x25, 0x5c, 0x7f) or 0 < v < 0x20 or v >= 0x80:\n"
                                       "                out.append(v)\n"
                                       "                i += 3\n"
                                       "                continue\n"
                                       "        out.append(part[i])\n"
                                       "        i += 1\n"
                                       "    return bytes(out)\n"
                                       "def measure(name, escaped):\n"
                                       "    parts = name.encode('utf-8').replace(b'/', b'\\\\').split(b'\\\\')\n"
                                       "    rel = b'/'.join(unescape(p) if escaped else p for p in parts)\n"
                                       "    if z:\n"
                                       "        try:\n"
                                       "            f = z.open(rel.decode('utf-8'))\n"
                                       "        except (UnicodeDecodeError, KeyError):\n"
                                       "            f = z.open(rel.decode('cp437'))\n"
                                       "    else:\n"
                                       "        f = open(os.path.join(data.encode(), rel), 'rb')\n"
                                       "    crc, size = 0, 0\n"
                                       "    with f:\n"
                                       "        while True:\n"
                                       "            b = f.read(1 << 20)\n"
                                       "            if not b: return crc, size\n"
                                       "            crc, size = zlib.crc32(b, crc), size + len(b)\n"
                                       "def show(e):\n"
                                       "    return ' '.join([e.tag] + ['%s=%s' % kv for kv in e.attrib.items()])\n"
                                       "print('ROOT ' + root.tag)\n"
                                       "for e in root:\n"
                                       "    line = show(e)\n"
                                       "    if e.tag == 'File':\n"
                                       "        crc, size = measure(e.get('name'), e.get('names') == 'escaped')\n"
                                       "        ok = e.get('checksum') == '%08x' % crc\n"
                                       "        ok = ok and (e.get('size') is None or int(e.get('size')) == size)\n"
                                       "        line += ' crc=' + ('ok' if ok else 'BAD')\n"
                                       "    print(line)\n"
                                       "    for c in e:\n"
                                       "        print('  ' + show(c))\n",
                                       xmlPath.string(), dataRoot.string()});
    fs::remove(xmlPath);
    EXPECT_EQ(python.exitCode, 0) << python.output;
    std::vector<std::string> lines;
    std::istringstream stream(python.output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The information entry of a zip archive, read with ZipReader.
inline std::string ReadInfoEntry(const fs::path& archive)
{
    ZipReader reader;
    EXPECT_TRUE(reader.Open(Wx(archive)).Ok());
    const auto index = reader.Find(".harbellinfo");
    if (!index) {
        ADD_FAILURE() << "no .harbellinfo in " << archive;
        return {};
    }
    const fs::path out = archive.string() + ".extracted-info";
    {
        fs::create_directories(out);
        EXPECT_TRUE(reader.ExtractEntryToFolder(*index, WxFolder(out)).Ok());
    }
    std::string xml = ReadFile(out / ".harbellinfo");
    fs::remove_all(out);
    return xml;
}

// Lines of the job's current backup run.
inline std::vector<std::string> RunLines(const wxString& jobTitle)
{
    std::vector<std::string> out;
    const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Backup, jobTitle);
    for (const wxString& line : lists.Lines)
        out.push_back(line.utf8_string());
    return out;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line == text)
            return true;
    return false;
}

inline int CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    int count = 0;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            ++count;
    return count;
}
