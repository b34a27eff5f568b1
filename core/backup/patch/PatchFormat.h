#pragma once

#include <cstdint>
#include <optional>

#include <wx/string.h>

// Names and sizes shared by the change list, the block patches and their readers.
// Relative paths stored in these documents ("stored form") use '\' between
// components; on disk the same paths use '/'.

constexpr std::uint64_t kPatchBlockSize = 1048576;  // blocks are aligned at offset 0

inline const wxString kInfoFileName = ".harbellinfo";
inline const wxString kNewFilesFolderName = ".newfiles";
inline const wxString kPatchFolderName = ".patchdata";
inline const wxString kPatchInfoExtension = ".hbpinf";
constexpr int kBlockDataLetters = 10;  // block data file: rel + 10 letters
constexpr int kTailDataLetters = 18;   // appended-bytes file: rel + 18 letters

enum class PatchType { Constant = 0, ReductionEqual, ReductionNotEqual, IncreaseEqual, IncreaseNotEqual };

wxString PatchTypeName(PatchType type);
std::optional<PatchType> PatchTypeFromName(const wxString& name);  // exact, case counts

// '/' -> '\' and back; nothing else changes.
wxString ToStoredPath(const wxString& nativeRelative);
wxString FromStoredPath(const wxString& stored);

// ".patchdata\" + rel + ".hbpinf" and ".newfiles\" + rel, in stored form, for a native rel.
wxString PatchInfoStoredPath(const wxString& nativeRelative);
wxString NewFileStoredPath(const wxString& nativeRelative);
