#pragma once

#include <wx/string.h>

#include "core/common/zip/ZipReader.h"

// Unpacks every entry of a zip archive below `folder`, which is created with its
// missing parents. Folder entries create their folder; files replace existing ones.
// Entries whose names are absolute, name a drive or climb out with "..", clash with
// earlier entries, are damaged or cannot be written are skipped and listed in the
// result; the rest are extracted. Any thread.
ZipExtractResult ExtractZipToFolder(const wxString& archive, const wxString& folder);
