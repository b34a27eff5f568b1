#include "interface/art/ListEntryMarks.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "interface/art/DrawnMark.h"

wxBitmap ListEntryMark(ListEntryCommand command, int size)
{
    // One-colour glyphs in the theme's ink, as the other tools' pictures are, drawn on the
    // 16-unit grid of the icon theme's symbolic set and centred as those are (a 24 px glyph
    // in a 32 px picture): a list of three bulleted entries, and below on the right the
    // command: a minus (the chosen entry) or a cross (every entry) cut out of a disc.
    return DrawnMark(size, [command, size](wxGraphicsContext& gc) {
        const double glyph = size <= 24 ? 16 : size <= 32 ? 24 : std::floor(size * 2.0 / 3.0 / 16.0) * 16;
        const double unit = glyph / 16.0;
        const double left = (size - glyph) / 2.0;
        const double top = (size - glyph) / 2.0;
        const wxColour ink(0x2e, 0x34, 0x36);
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(ink));
        for (int entry = 0; entry < 3; ++entry) {
            const double y = top + (1 + entry * 4) * unit;
            const double length = entry < 2 ? 11 : 3;  // the last entry leaves room for the command
            gc.DrawRectangle(left, y, 2 * unit, 2 * unit);
            gc.DrawRoundedRectangle(left + 4 * unit, y, length * unit, 2 * unit, unit);
        }
        // The command: a disc with the minus or cross cut out of it, clear of the entries
        // by a ring of the ground.
        const double centreX = left + 12 * unit, centreY = top + 12 * unit, radius = 4 * unit;
        gc.SetCompositionMode(wxCOMPOSITION_CLEAR);
        gc.DrawEllipse(centreX - radius - unit, centreY - radius - unit, 2 * (radius + unit), 2 * (radius + unit));
        gc.SetCompositionMode(wxCOMPOSITION_OVER);
        gc.DrawEllipse(centreX - radius, centreY - radius, 2 * radius, 2 * radius);
        gc.SetCompositionMode(wxCOMPOSITION_CLEAR);
        gc.SetPen(wxPen(ink, std::max(1, static_cast<int>(1.5 * unit + 0.5)), wxPENSTYLE_SOLID));
        const double arm = 2 * unit;
        if (command == ListEntryCommand::RemoveOne) {
            gc.StrokeLine(centreX - arm, centreY, centreX + arm, centreY);
        } else {
            const double half = arm * 0.8;
            gc.StrokeLine(centreX - half, centreY - half, centreX + half, centreY + half);
            gc.StrokeLine(centreX - half, centreY + half, centreX + half, centreY - half);
        }
        gc.SetCompositionMode(wxCOMPOSITION_OVER);
    });
}
