#include "interface/art/ListEntryMarks.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "interface/art/DrawnMark.h"

wxBitmap ListEntryMark(ListEntryCommand command, int size)
{
    return DrawnMark(size, [command, size](wxGraphicsContext& gc) {
        const double s = size;
        // The list: a sheet with its entries as lines.
        gc.SetPen(wxPen(wxColour(0x88, 0x8a, 0x85), std::max(1, size / 24)));
        gc.SetBrush(wxBrush(wxColour(0xfa, 0xfa, 0xfa)));
        gc.DrawRoundedRectangle(0.08 * s, 0.06 * s, 0.62 * s, 0.78 * s, 0.05 * s);
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(wxColour(0x55, 0x57, 0x53)));
        for (int line = 0; line < 4; ++line)
            gc.DrawRectangle(0.17 * s, (0.18 + line * 0.14) * s, 0.44 * s, 0.06 * s);
        // The badge: a red disc with a white minus, or a white cross.
        const double centreX = 0.70 * s, centreY = 0.70 * s, radius = 0.25 * s;
        gc.SetPen(wxPen(*wxWHITE, std::max(1, size / 16)));
        gc.SetBrush(wxBrush(wxColour(0xcc, 0x00, 0x00)));
        gc.DrawEllipse(centreX - radius, centreY - radius, 2 * radius, 2 * radius);
        gc.SetPen(wxPen(*wxWHITE, std::max(2, size / 10), wxPENSTYLE_SOLID));
        const double arm = radius * 0.5;
        if (command == ListEntryCommand::RemoveOne) {
            gc.StrokeLine(centreX - arm, centreY, centreX + arm, centreY);
        } else {
            gc.StrokeLine(centreX - arm, centreY - arm, centreX + arm, centreY + arm);
            gc.StrokeLine(centreX - arm, centreY + arm, centreX + arm, centreY - arm);
        }
    });
}
