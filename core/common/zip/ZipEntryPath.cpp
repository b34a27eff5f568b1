#include "core/common/zip/ZipEntryPath.h"

#include "core/common/SafeJoin.h"
#include "core/common/Utf8.h"

std::string ZipEntryPath::Joined() const
{
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty())
            out.push_back('/');
        out += part;
    }
    return out;
}

std::optional<ZipEntryPath> SplitEntryPath(std::string_view rawName, bool backslashSeparates)
{
    if (rawName.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string name(rawName);
    if (backslashSeparates) {
        for (char& c : name)
            if (c == '\\')
                c = '/';
    }
    // SafeJoin takes '\\' for a separator too; a literal one stands aside for its checks.
    std::string checked = name;
    for (char& c : checked)
        if (c == '\\')
            c = '_';
    if (!SafeJoin(".", FromFsBytes(checked)))
        return std::nullopt;
    ZipEntryPath path;
    if (!name.empty() && name.back() == '/') {
        path.isFolder = true;
        name.pop_back();
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        // Folders are opened component by component; these must never reach openat.
        if (part.empty() || part == "." || part == "..")
            return std::nullopt;
        path.parts.push_back(std::move(part));
        start = end + 1;
    }
    return path;
}
