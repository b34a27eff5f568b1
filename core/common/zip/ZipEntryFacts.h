#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What a Unix file is besides its bytes, kept as Info-ZIP keeps it: the type and
// permission bits in the high half of the external attributes (with "version made
// by" Unix), the modification time in an extended timestamp field (0x5455). A
// symbolic link is an entry with S_IFLNK in its mode whose data is the link's target.
struct ZipEntryFacts {
    uint32_t mode = 0;             // st_mode; 0: unknown (a plain 0644 file, a 0755 folder)
    std::optional<int64_t> mtime;  // seconds since the epoch, UTC

    bool IsLink() const;
    // The bits a restore gives back: permissions and the sticky bit; set-user and
    // set-group bits are dropped, since the owner is not restored with them.
    uint32_t RestoredBits() const { return mode & 01777u; }
};

// The facts of the file system entry at `path` itself (a link is not followed);
// nothing when it cannot be read.
std::optional<ZipEntryFacts> ReadEntryFacts(const std::string& fsPath);
