#include "core/backup/patch/StoredPathJoin.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<std::string>> SplitStored(const wxString& stored)
{
    const std::string text = stored.utf8_string();
    if (text.empty())
        return std::nullopt;
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\\' || text[i] == '/') {
            if (part.empty() || part == "." || part == "..")
                return std::nullopt;
            parts.push_back(part);
            part.clear();
        } else if (text[i] == '\0') {
            return std::nullopt;
        } else {
            part += text[i];
        }
    }
    return parts;
}

}  // namespace

std::optional<fs::path> JoinStoredPath(const fs::path& root, const wxString& stored)
{
    // A text that does not convert to UTF-8 comes back empty and is refused too.
    const auto parts = SplitStored(stored);
    if (!parts)
        return std::nullopt;
    fs::path joined = root;
    for (const auto& part : *parts)
        joined /= part;
    return joined;
}

PatchStatus ResolveUnderRoot(const fs::path& root, const wxString& stored, fs::path& out)
{
    const auto parts = SplitStored(stored);
    if (!parts)
        return PatchStatus::Failure(PatchError::UnsafePath, "unsafe relative path \"" + stored + "\"");
    fs::path joined = root;
    for (size_t i = 0; i < parts->size(); ++i) {
        joined /= (*parts)[i];
        if (i + 1 == parts->size())
            break;
        struct stat info {};
        if (lstat(joined.c_str(), &info) != 0)
            continue;  // missing folders are created below the checked part
        if (!S_ISDIR(info.st_mode))
            return PatchStatus::Failure(PatchError::UnsafePath,
                                        "\"" + stored + "\" passes through a link or a file");
    }
    out = joined;
    return {};
}
