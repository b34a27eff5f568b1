#include "interface/art/ServiceMarks.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "interface/art/DrawnMark.h"

namespace {

struct Mark {
    wxColour colour;
    const char* initial;
};

Mark MarkOf(StorageService service)
{
    switch (service) {
    case StorageService::Dropbox: return {wxColour(0x2f, 0x6f, 0xe4), "D"};
    case StorageService::PCloud: return {wxColour(0x13, 0x9c, 0xae), "p"};
    case StorageService::GoogleDrive: return {wxColour(0x2e, 0x9b, 0x50), "G"};
    case StorageService::OneDrive: return {wxColour(0x1f, 0x4e, 0x8c), "O"};
    default: return {wxColour(0x5a, 0x67, 0x78), ""};
    }
}

void DrawCloud(wxGraphicsContext& gc, double s, const Mark& mark)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(mark.colour));
    // Three puffs over a rounded base, as wide as the picture.
    const auto circle = [&](double x, double y, double r) { gc.DrawEllipse((x - r) * s, (y - r) * s, 2 * r * s, 2 * r * s); };
    circle(0.54, 0.42, 0.25);
    circle(0.28, 0.56, 0.17);
    circle(0.78, 0.58, 0.15);
    gc.DrawRoundedRectangle(0.06 * s, 0.52 * s, 0.88 * s, 0.26 * s, 0.13 * s);
    wxFont font(wxFontInfo(0.32 * s).Family(wxFONTFAMILY_SWISS).Bold());
    gc.SetFont(font, *wxWHITE);
    double width = 0, height = 0;
    gc.GetTextExtent(mark.initial, &width, &height);
    gc.DrawText(mark.initial, 0.52 * s - width / 2, 0.55 * s - height / 2);
}

void DrawServer(wxGraphicsContext& gc, double s, const Mark& mark)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(mark.colour));
    gc.DrawRoundedRectangle(0.24 * s, 0.10 * s, 0.52 * s, 0.80 * s, 0.06 * s);
    // Three bays, each with its light.
    for (int bay = 0; bay < 3; ++bay) {
        const double top = (0.18 + bay * 0.24) * s;
        gc.SetBrush(wxBrush(wxColour(0xe8, 0xec, 0xf0)));
        gc.DrawRoundedRectangle(0.31 * s, top, 0.38 * s, 0.14 * s, 0.03 * s);
        gc.SetBrush(wxBrush(wxColour(0x4c, 0xaf, 0x50)));
        gc.DrawEllipse(0.58 * s, top + 0.045 * s, 0.05 * s, 0.05 * s);
    }
}

}  // namespace

wxBitmap ServiceMark(StorageService service, int size)
{
    return DrawnMark(size, [service, size](wxGraphicsContext& gc) {
        const Mark mark = MarkOf(service);
        if (service == StorageService::FTP)
            DrawServer(gc, size, mark);
        else
            DrawCloud(gc, size, mark);
    });
}

wxBitmap AccountStatusMark(bool connected, int size)
{
    return DrawnMark(size, [connected, size](wxGraphicsContext& gc) {
        const double s = size;
        const double line = std::max(1.5, s / 8);
        if (connected) {
            gc.SetPen(*wxTRANSPARENT_PEN);
            gc.SetBrush(wxBrush(wxColour(0x2e, 0x9b, 0x50)));
            gc.DrawEllipse(0.06 * s, 0.06 * s, 0.88 * s, 0.88 * s);
            gc.SetPen(wxPen(*wxWHITE, line));
            wxGraphicsPath tick = gc.CreatePath();
            tick.MoveToPoint(0.28 * s, 0.52 * s);
            tick.AddLineToPoint(0.44 * s, 0.68 * s);
            tick.AddLineToPoint(0.72 * s, 0.36 * s);
            gc.StrokePath(tick);
        } else {
            // A small solid dot, like a status light that is off: a ring would read as an
            // unticked radio button.
            gc.SetPen(*wxTRANSPARENT_PEN);
            gc.SetBrush(wxBrush(wxColour(0x9a, 0x99, 0x96)));
            gc.DrawEllipse(0.25 * s, 0.25 * s, 0.5 * s, 0.5 * s);
        }
    });
}
