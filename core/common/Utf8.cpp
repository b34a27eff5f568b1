#include "core/common/Utf8.h"

#include <wx/strconv.h>

wxMBConv& FileNameConv()
{
    static wxMBConvUTF8 conv(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conv;
}

void UseUtf8FileNames()
{
    wxConvFileName = &FileNameConv();
    wxConvCurrent = &wxConvUTF8;
}
