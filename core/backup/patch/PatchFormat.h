#pragma once

#include <cstdint>
#include <optional>

#include <wx/string.h>

class wxXmlNode;

// Names and sizes shared by the change list, the block patches and their readers.
// Relative paths stored in these documents ("stored form") use '\' between
// components; on disk the same paths use '/'. Each component is in the escaped form
// of NameEscape.h, so a '\' or a byte XML cannot carry stays part of its name. A path
// whose escaped form differs from the unescaped one always holds a '%'; the element
// that holds such a path is marked names="escaped", so that paths of unmarked elements
// (all of them in older backups) are read as they were written then.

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

inline const wxString kEscapedNamesAttribute = "names";
inline const wxString kEscapedNamesValue = "escaped";

// A native relative path ('/' between parts, names in the file-name mapping) in stored
// form, and back. FromStoredPath takes '/' or '\' between parts.
wxString ToStoredPath(const wxString& nativeRelative);
wxString FromStoredPath(const wxString& stored);
// A path of an unmarked element ('\' or '/' between parts, nothing escaped) in
// today's stored form.
wxString FromLegacyStoredPath(const wxString& legacy);

// The path `attribute` of `element` in today's stored form; empty when missing.
wxString ReadStoredPath(const wxXmlNode& element, const wxString& attribute);
// Gives `element` the mark when one of its attributes holds an escaped path.
void MarkEscapedPaths(wxXmlNode& element);

// ".patchdata\" + rel + ".hbpinf" and ".newfiles\" + rel, in stored form, for a native rel.
wxString PatchInfoStoredPath(const wxString& nativeRelative);
wxString NewFileStoredPath(const wxString& nativeRelative);
