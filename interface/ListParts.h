#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>
#include <wx/variant.h>

#include "core/jobs/JobCommands.h"

class wxDataViewListCtrl;
class wxMenu;

// What the cells of a column may show, for fitting the columns: the widest of `Texts`, beside
// an icon `IconWidth` pixels wide. No texts: only the header counts.
struct ColumnContent {
    std::vector<wxString> Texts;
    int IconWidth = 0;
};

// Cells, columns and menus of the main window's lists. GUI thread.
wxIcon ToIcon(const wxBitmap& bitmap);
wxVariant IconText(const wxString& text, const wxBitmap& bitmap);
// The text of a cell, whether it holds plain text or an icon and text.
wxString CellText(wxDataViewListCtrl* list, int row, int column);
// A menu picture at 16 pixels; the null bitmap for no name.
wxBitmap MenuBitmap(const char* name);
// Appends the items (submenus, separators, pictures), their labels translated.
void AppendMenuItems(wxMenu* menu, const std::vector<JobMenuItem>& items);
// Fits the shown columns of `list` in its width, starting from `widths` (by column; a column
// past their end starts at nothing): each at least as wide as its header and, where there is
// room, as its `contents` (by column too). False while the list has no real width yet.
bool FitListColumns(wxDataViewListCtrl* list, const std::vector<int>& widths,
                    const std::vector<ColumnContent>& contents);
