#include "core/common/PlatformHelpers.h"

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "platform/NetworkStatus.h"
#include "platform/ProgramFolder.h"

namespace {

wxString ResourcePath(const wxString& sizeFolder, const wxString& name)
{
    return WithTrailingSeparator(FromFsBytes(GetProgramFilesFolder())) + WithTrailingSeparator(sizeFolder) + "resources" +
           kPathSeparator + name;
}

}  // namespace

bool EnablePrivilege(const wxString&)
{
    return true;
}

bool IsNetworkConnected()
{
    return NetworkStatus::Get().IsConnected();
}

wxString GetIconSizeFolder(int size)
{
    switch (size) {
    case 16:
    case 24:
    case 32:
    case 48:
    case 72:
    case 256:
    case 300:
        return wxString::Format("%dx%d", size, size);
    default:
        return wxString();
    }
}

wxString GetResourceBitmapPath(const wxString& name, int size)
{
    return ResourcePath(GetIconSizeFolder(size), name);
}

wxString GetScaledResourceBitmapPath(const wxString& name)
{
    return ResourcePath(GetIconSizeFolder(256), name);
}
