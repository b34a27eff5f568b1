#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/backup/patch/PatchInfo.h"
#include "core/backup/patch/PatchStatus.h"
#include "core/backup/patch/PatchFileIo.h"

// Turns the parent's version of one file, already at the target path, into the
// version a block patch describes. Everything that can be known in advance is
// checked before the first byte is written: the patch information (numbers, the
// data path, block ranges), the target (present, a regular file, of a size the
// patch fits) and the data file (present, exactly as long as the patch needs), and
// that the target's disk can hold what the file grows by (zero bytes that no block
// carries included: a restored file is meant to be whole, not a sparse stand-in). So
// a damaged or hostile patch leaves the target untouched; only an I/O error while
// writing (or a result checksum that does not match) can leave it changed, and
// then the status says so (targetChanged) and the caller must discard the file,
// which can always be rebuilt from the parent backup.
// One applier serves one file on one thread; it touches no window and writes no line.
//
// The data may also come as a stream (an archive entry read in order): its size is
// known before the first byte is written, so every check above still comes first, and
// its bytes go straight to their places in the target. A stream found damaged on its way
// (the entry's CRC-32 is checked at its end) leaves targetChanged.
struct PatchDataStream {
    std::optional<std::uint64_t> size;  // nothing: the backup holds no data file
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    // Passes the data in order to the sink (false from it stops the reading).
    std::function<PatchStatus(const Sink& sink)> read;
};

class PatchApplier {
public:
    // patchInfoPath: full path of the ".hbpinf" file; patchDataFolder: the folder the
    // BinaryPatchData path is relative to (the unpacked archive), ending with a separator.
    PatchApplier(const wxString& targetPath, const wxString& patchInfoPath, const wxString& patchDataFolder);

    // Optional CRC-32 texts (eight lower-case hexadecimal digits): the target before
    // patching must have the first (else WrongTargetChecksum, nothing written), the
    // result must have the second (else WrongTargetChecksum with targetChanged).
    void ExpectTargetChecksum(const wxString& checksum) { m_TargetChecksum = checksum; }
    void ExpectResultChecksum(const wxString& checksum) { m_ResultChecksum = checksum; }

    PatchStatus ApplyPatch();
    // The same with the patch information already read and the data streamed;
    // patchInfoPath and patchDataFolder only name the patch in failures.
    PatchStatus ApplyPatch(PatchInfo info, const PatchDataStream& data);

private:
    PatchStatus Apply();
    PatchStatus ApplyConstantPatch();
    PatchStatus ApplyReductionEqualPatch();
    PatchStatus ApplyReductionNotEqualPatch();
    PatchStatus ApplyIncreaseEqualPatch();
    PatchStatus ApplyIncreaseNotEqualPatch();

    PatchStatus CheckBlockData();
    PatchStatus WriteBlocks();
    // The data in order, each piece of it to its place in the target.
    PatchStatus WriteData(const std::vector<PatchBlock>& pieces);
    PatchStatus StreamData(const std::vector<PatchBlock>& pieces);
    PatchStatus Resize(std::uint64_t size);
    PatchStatus Copy(std::uint64_t from, std::uint64_t to, std::uint64_t size);
    // Writes `size` bytes at `to`, each whole aligned block of zeros left as a hole.
    PatchStatus Put(const char* data, std::size_t size, std::uint64_t to);
    PatchStatus OpenData();
    PatchStatus CheckRoomToGrow(std::uint64_t finalSize);
    char* Buffer();

    wxString m_TargetPath;
    wxString m_PatchInfoPath;
    wxString m_PatchDataFolder;
    std::uint64_t m_BufferSize;
    std::unique_ptr<char[]> m_Buffer;
    wxString m_TargetChecksum;
    wxString m_ResultChecksum;

    // Valid during ApplyPatch.
    PatchInfo m_Info;
    UniqueFd m_Target;
    UniqueFd m_Data;
    const PatchDataStream* m_Stream = nullptr;
    std::uint64_t m_TargetSize = 0;
    std::uint64_t m_DataSize = 0;
    std::uint64_t m_FileEnd = 0;  // the target's size as written so far
    bool m_Changed = false;
};
