#include "core/common/zip/ExtractZipToFolder.h"

#include <filesystem>

#include "core/common/Utf8.h"

ZipExtractResult ExtractZipToFolder(const wxString& archive, const wxString& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(ToFsPath(folder), ec);
    ZipReader reader;
    ZipExtractResult result;
    result.status = reader.Open(archive);
    if (!result.status)
        return result;
    return reader.ExtractAll(folder);
}
