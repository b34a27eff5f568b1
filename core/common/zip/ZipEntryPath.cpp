#include "core/common/zip/ZipEntryPath.h"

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

std::optional<ZipEntryPath> SplitEntryPath(std::string_view rawName)
{
    if (rawName.empty())
        return std::nullopt;
    std::string name(rawName);
    for (char& c : name) {
        if (c == '\0')
            return std::nullopt;
        if (c == '\\')
            c = '/';
    }
    ZipEntryPath path;
    if (name.back() == '/') {
        path.isFolder = true;
        name.pop_back();
    }
    if (name.empty() || name.front() == '/')
        return std::nullopt;

    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return std::nullopt;
        path.parts.push_back(std::move(part));
        start = end + 1;
    }
    const std::string& first = path.parts.front();
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (first.size() >= 2 && isLetter(first[0]) && first[1] == ':')
        return std::nullopt;
    return path;
}
