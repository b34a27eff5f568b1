#include "core/common/zip/ZipEntryPath.h"

#include "core/common/SafeJoin.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipFormat.h"

namespace {

bool IsDrive(std::string_view part)
{
    return part.size() >= 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

// SafeJoin's decision for a UTF-8 name whose only separator is '/', made on its bytes:
// every byte SafeJoin looks at is ASCII, which UTF-8 keeps as it is.
bool IsSafeUtf8Name(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t end = name.find('/', start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty())
            return end == std::string_view::npos;  // only one trailing separator may leave it empty
        if (part == "." || part == ".." || (first && IsDrive(part)))
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

}  // namespace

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
    if (!(ZipFormat::IsValidUtf8(checked) ? IsSafeUtf8Name(checked) : SafeJoin(".", FromFsBytes(checked)).has_value()))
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
