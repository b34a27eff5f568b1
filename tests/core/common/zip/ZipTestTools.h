#pragma once

#include <string>
#include <vector>

#include <wx/datetime.h>

#include "core/common/zip/ZipStatus.h"
#include "tests/support/TestSupport.h"

// Fixed entry time so archives are byte-for-byte reproducible.
wxDateTime FixedTime();

// Runs python3 with a script; argv[1..] are `args`. Returns the tool result.
ToolResult RunPython(const std::string& script, const std::vector<std::string>& args = {});

// unzip -t, python's zipfile.testzip() and 7z t all accept the archive. Without 7z
// the calling test is marked skipped (after the other checks ran).
void ExpectToolsAccept(const fs::path& archive);

// Names, sizes and CRCs that python's zipfile reads from the central directory,
// one "name\tsize\tcrc" line per entry (crc as 8 lower-case hex digits).
std::string PythonListing(const fs::path& archive);

// Writes `content` to `path` (parents created) and returns its CRC-32 as zlib computes it.
uint32_t Crc(const std::string& content);

// Every regular file, folder and link below `root` that is not below `allowed`.
std::vector<std::string> PathsOutside(const fs::path& root, const fs::path& allowed);

std::string CodeName(const ZipStatus& status);
