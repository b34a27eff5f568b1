#include "core/common/Utf8.h"

#include <wx/strconv.h>

void UseUtf8FileNames()
{
    wxConvFileName = &wxConvUTF8;
    wxConvCurrent = &wxConvUTF8;
}
