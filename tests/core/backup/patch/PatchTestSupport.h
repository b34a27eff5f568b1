#pragma once

#include <cstddef>
#include <fstream>
#include <map>
#include <string>

#include "core/backup/patch/BlockPatchWriter.h"
#include "core/common/Utf8.h"
#include "platform/RandomSource.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

// Letters a, b, c, ... in turn, so that data file names are the same on every run.
class CountingRandom final : public RandomSource {
public:
    void Fill(void* buffer, std::size_t size) override
    {
        auto* bytes = static_cast<unsigned char*>(buffer);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(m_next++ % 26);
    }

private:
    unsigned m_next = 0;
};

constexpr std::size_t kMiB = 1048576;

inline std::string Overwritten(std::string text, std::size_t at, const std::string& with)
{
    text.replace(at, with.size(), with);
    return text;
}

// Moves a made patch's files to where their entry names put them below root, as an
// unpacked archive holds them.
inline void PlaceAsStored(const CreatedPatch& made, const fs::path& root)
{
    const auto place = [&](const wxString& entry, const wxString& file) {
        const fs::path target = root / ToFsPath(entry);
        fs::create_directories(target.parent_path());
        fs::rename(ToFsPath(file), target);
    };
    place(made.patchInfoEntry, made.patchInfoFile);
    if (!made.dataFile.empty())
        place(made.dataEntry, made.dataFile);
}

inline std::string PatchScript()
{
    return ProjectSourceDir() + "/tests/core/backup/patch/apply_patch.py";
}

inline std::string GoldenFolder()
{
    return ProjectSourceDir() + "/tests/core/backup/patch/golden/";
}

// Every entry below root (links not followed) with the bytes of each file, read in
// one piece: quicker than ReadTree for trees that hold multi-MiB files.
inline std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        if (it->is_symlink()) {
            entries[rel] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            entries[rel + "/"] = "";
        } else {
            std::string bytes(fs::file_size(it->path()), '\0');
            std::ifstream(it->path(), std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            entries[rel] = bytes;
        }
    }
    return entries;
}
