#include "core/backup/patch/PatchFormat.h"

namespace {

const wxString kTypeNames[] = {"Constant", "ReductionEqual", "ReductionNotEqual", "IncreaseEqual",
                               "IncreaseNotEqual"};

wxString Replaced(wxString text, wxChar from, wxChar to)
{
    for (auto it = text.begin(); it != text.end(); ++it) {
        if (*it == from)
            *it = to;
    }
    return text;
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
    return Replaced(nativeRelative, '/', '\\');
}

wxString FromStoredPath(const wxString& stored)
{
    return Replaced(stored, '\\', '/');
}

wxString PatchInfoStoredPath(const wxString& nativeRelative)
{
    return kPatchFolderName + "\\" + ToStoredPath(nativeRelative) + kPatchInfoExtension;
}

wxString NewFileStoredPath(const wxString& nativeRelative)
{
    return kNewFilesFolderName + "\\" + ToStoredPath(nativeRelative);
}
