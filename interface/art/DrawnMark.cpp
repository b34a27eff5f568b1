#include "interface/art/DrawnMark.h"

#include <algorithm>
#include <memory>

#include <wx/image.h>

wxBitmap DrawnMark(int size, const std::function<void(wxGraphicsContext& gc)>& draw)
{
    wxImage image(size, size);
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    std::fill(alpha, alpha + size * size, 0);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            draw(*gc);
        }
    }  // the drawing reaches the image when the context goes
    return wxBitmap(image);
}
