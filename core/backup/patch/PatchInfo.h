#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/PatchStatus.h"

class wxXmlDocument;

struct PatchBlock {
    std::uint64_t pos = 0;
    std::uint64_t size = 0;
    bool operator==(const PatchBlock&) const = default;
};

// The patch information file (".hbpinf") of one modified file, held in memory and
// written in one piece. Children are written in the order the type prescribes:
//   Constant           PatchData*, BinaryPatchData, PatchType
//   ReductionEqual     PatchType, FinalFileSize
//   ReductionNotEqual  PatchData*, BinaryPatchData, PatchType, FinalFileSize
//   IncreaseEqual      PatchType, FinalFileSize, BinaryPatchData
//   IncreaseNotEqual   PatchData*, BinaryPatchData, PatchType, FinalFileSize
struct PatchInfo {
    PatchType type = PatchType::Constant;
    std::optional<std::uint64_t> finalSize;  // never written for Constant
    std::vector<PatchBlock> blocks;          // ascending pos
    std::optional<wxString> dataPath;        // BinaryPatchData: stored form, relative to the archive root

    std::unique_ptr<wxXmlDocument> ToDocument() const;
    // Saved with indent 2, encoding UTF-8. Fails with StagingWriteFailed.
    PatchStatus Save(const wxString& path) const;

    // Reads and checks a patch information file that came from outside. The first
    // PatchType naming one of the five types counts; unknown elements are ignored.
    // Fails with InfoUnreadable, UnknownPatchType, MalformedInfo, BadNumber, UnsafePath
    // or BlockOutOfRange; what is checked here does not depend on the target.
    static PatchResult<PatchInfo> Load(const wxString& path);
    // The same for the file's bytes (an archive entry read into memory); `name` names it in failures.
    static PatchResult<PatchInfo> FromBytes(std::string_view bytes, const wxString& name);
    static PatchResult<PatchInfo> FromDocument(const wxXmlDocument& document);
};

// The whole of text is an unsigned decimal that fits 64 bits (no sign, no spaces).
std::optional<std::uint64_t> ParseUInt64(const wxString& text);
