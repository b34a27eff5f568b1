#pragma once

#include <optional>
#include <string>

#include <wx/string.h>

class wxXmlDocument;

// Replaces the file at `path` with `bytes`: writes a temporary file (mode 0600) in the
// same folder, fsyncs it, and renames it over the old file. On any failure the
// temporary file is removed, the old file stays as it was, a debug line is written
// and the result is false; `reason`, when given, receives the system's text ("No space
// left on device"). Any thread; concurrent writers of one path must be serialised by
// the caller.
bool WriteFileAtomically(const wxString& path, const std::string& bytes, wxString* reason = nullptr);

// The document as the toolkit writes it (UTF-8, the given indentation step), then
// WriteFileAtomically.
bool SaveXmlAtomically(const wxXmlDocument& document, const wxString& path, int indent = 2,
                       wxString* reason = nullptr);

// Loads an XML document from the file's bytes; false when the file is missing,
// unreadable, not well-formed, larger than 64 MiB or nested past kMaxXmlDepth
// (LoadXmlDocumentFile tells these apart). Toolkit log messages are suppressed.
bool LoadXmlFile(wxXmlDocument& document, const wxString& path);

// The whole file, or nothing when it cannot be read. For small files only.
std::optional<std::string> ReadSmallFile(const wxString& path, std::size_t limit = 1 << 20);
