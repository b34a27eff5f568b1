#include "core/backup/ArchiveNames.h"

#include <filesystem>

#include "core/common/Formatting.h"
#include "core/common/Utf8.h"

namespace {

bool Taken(const wxString& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(ToFsPath(path), error)) ||
           std::filesystem::exists(std::filesystem::symlink_status(ToFsPath(path + ".aes"), error));
}

}  // namespace

wxString FreeArchiveName(const wxString& folder, const wxString& prefix, const wxString& title, wxDateTime time)
{
    const auto name = [&] { return prefix + title + "_" + FormatTimestamp(time) + ".zip"; };
    // An hour of seconds is far beyond any real clash; past it the caller's own
    // existence check reports the name as taken.
    for (int tries = 0; tries < 3600 && Taken(folder + name()); ++tries)
        time += wxTimeSpan::Seconds(1);
    return name();
}
