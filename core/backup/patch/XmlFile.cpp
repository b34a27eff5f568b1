#include "core/backup/patch/XmlFile.h"

#include <cstdio>

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "core/common/Utf8.h"
#include "core/common/xml/XmlLoader.h"

bool LoadXmlFile(const wxString& path, wxXmlDocument& document)
{
    // A backup records one element per file: no size limit, only the depth limit.
    return LoadXmlDocumentFile(path, document, {kMaxXmlDepth, 0}) == XmlLoadError::None;
}

bool SaveXmlFile(const wxXmlDocument& document, const wxString& path)
{
    wxLogNull quiet;
    FILE* file = std::fopen(ToFsPath(path).c_str(), "wb");
    if (!file)
        return false;
    wxFFileOutputStream out(file);
    const bool saved = document.Save(out, 2) && out.IsOk();
    return out.Close() && saved;
}
