#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "tests/support/TestSupport.h"

// Overwrites `count` bytes in the middle of the stored (compressed) data of the first
// entry whose name ends with `suffix`, on disk, each byte changed (half the data of a
// smaller entry). The entry's name.
inline std::string DamageEntryData(const fs::path& archive, const std::string& suffix, std::size_t count = 64)
{
    ZipReader reader;
    EXPECT_TRUE(reader.Open(FromFsPath(archive)).Ok()) << archive;
    for (const ZipEntry& entry : reader.Entries()) {
        const std::string name = entry.name.utf8_string();
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // Small entries lose half their data.
        count = std::min<std::size_t>(count, static_cast<std::size_t>(entry.compressedSize / 2));
        EXPECT_GE(count, 1u) << name;
        reader.Close();
        std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
        unsigned char header[30];
        file.seekg(static_cast<std::streamoff>(entry.localHeaderOffset));
        file.read(reinterpret_cast<char*>(header), sizeof header);
        const std::uint64_t nameLength = header[26] | header[27] << 8;
        const std::uint64_t extraLength = header[28] | header[29] << 8;
        const std::uint64_t at =
            entry.localHeaderOffset + 30 + nameLength + extraLength + entry.compressedSize / 2 - count / 2;
        std::string bytes(count, '\0');
        file.seekg(static_cast<std::streamoff>(at));
        file.read(bytes.data(), static_cast<std::streamsize>(count));
        for (char& c : bytes)
            c = static_cast<char>(c ^ 0xa5);
        file.seekp(static_cast<std::streamoff>(at));
        file.write(bytes.data(), static_cast<std::streamsize>(count));
        EXPECT_TRUE(file.good()) << archive;
        return name;
    }
    ADD_FAILURE() << "no entry ending in " << suffix << " in " << archive;
    return std::string();
}
