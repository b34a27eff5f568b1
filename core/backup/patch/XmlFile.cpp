#include "core/backup/patch/XmlFile.h"

#include <cstdio>

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "core/common/Utf8.h"

bool LoadXmlFile(const wxString& path, wxXmlDocument& document)
{
    wxLogNull quiet;
    FILE* file = std::fopen(ToFsPath(path).c_str(), "rb");
    if (!file)
        return false;
    wxFFileInputStream in(file);  // owns and closes the FILE
    if (!in.IsOk())
        return false;
    return document.Load(in, "UTF-8") && document.GetRoot() != nullptr;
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
