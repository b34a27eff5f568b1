#include "core/backup/patch/PatchFormat.h"

#include <wx/xml/xml.h>

#include "core/common/NameEscape.h"
#include "core/common/Utf8.h"

namespace {

const wxString kTypeNames[] = {"Constant", "ReductionEqual", "ReductionNotEqual", "IncreaseEqual",
                               "IncreaseNotEqual"};

bool IsPlain(const wxString& text)
{
    for (const wxUniChar c : text) {
        const auto value = c.GetValue();
        if (value < 0x20 || value >= 0x7F || value == '%' || value == '\\')
            return false;
    }
    return true;
}

// Each part of `bytes` (split at every byte in `separators`) through `convert`, joined
// with `joint`, or with the separators as they stood when `joint` is 0.
template <class Convert>
std::string EachPart(std::string_view bytes, std::string_view separators, char joint, Convert convert)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t end = bytes.find_first_of(separators, start);
        out += convert(bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        out += joint != 0 ? joint : bytes[end];
        start = end + 1;
    }
    return out;
}

wxString Replaced(wxString text, wxChar from, wxChar to)
{
    for (auto it = text.begin(); it != text.end(); ++it) {
        if (*it == from)
            *it = to;
    }
    return text;
}

wxString Utf8Text(const std::string& bytes)
{
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

}  // namespace

wxString PatchTypeName(PatchType type)
{
    return kTypeNames[static_cast<int>(type)];
}

std::optional<PatchType> PatchTypeFromName(const wxString& name)
{
    for (int i = 0; i < 5; ++i) {
        if (name == kTypeNames[i])
            return static_cast<PatchType>(i);
    }
    return std::nullopt;
}

wxString ToStoredPath(const wxString& nativeRelative)
{
    if (IsPlain(nativeRelative))
        return Replaced(nativeRelative, '/', '\\');
    return Utf8Text(EachPart(ToFsBytes(nativeRelative), "/", '\\', EscapeNameBytes));
}

wxString FromStoredPath(const wxString& stored)
{
    if (stored.find('%') == wxString::npos)
        return Replaced(stored, '\\', '/');
    const wxScopedCharBuffer utf8 = stored.utf8_str();
    return FromFsBytes(EachPart(std::string_view(utf8.data(), utf8.length()), "/\\", '/', UnescapeNameBytes));
}

wxString FromLegacyStoredPath(const wxString& legacy)
{
    if (IsPlain(legacy))
        return legacy;
    return Utf8Text(EachPart(ToFsBytes(legacy), "/\\", 0, EscapeNameBytes));
}

wxString PatchInfoStoredPath(const wxString& nativeRelative)
{
    return kPatchFolderName + "\\" + ToStoredPath(nativeRelative) + kPatchInfoExtension;
}

wxString NewFileStoredPath(const wxString& nativeRelative)
{
    return kNewFilesFolderName + "\\" + ToStoredPath(nativeRelative);
}

wxString ReadStoredPath(const wxXmlNode& element, const wxString& attribute)
{
    const wxString written = element.GetAttribute(attribute, wxString());
    if (element.GetAttribute(kEscapedNamesAttribute, wxString()) == kEscapedNamesValue)
        return written;
    return FromLegacyStoredPath(written);
}

void MarkEscapedPaths(wxXmlNode& element)
{
    for (const wxXmlAttribute* attribute = element.GetAttributes(); attribute; attribute = attribute->GetNext()) {
        if (attribute->GetValue().find('%') != wxString::npos) {
            element.AddAttribute(kEscapedNamesAttribute, kEscapedNamesValue);
            return;
        }
    }
}
