#pragma once

#include <wx/string.h>

class wxXmlDocument;

// XML documents of the backup formats: UTF-8, indent step 2. Loading reports
// nothing through the toolkit's log, so that a damaged file raises no message box
// from a worker thread; a document nested past kMaxXmlDepth reads as damaged (false),
// whatever its size.
bool LoadXmlFile(const wxString& path, wxXmlDocument& document);
bool SaveXmlFile(const wxXmlDocument& document, const wxString& path);
