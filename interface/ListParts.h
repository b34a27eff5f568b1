#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>
#include <wx/variant.h>

#include "core/jobs/JobCommands.h"

class wxDataViewListCtrl;
class wxMenu;

// Cells and menus of the main window's lists. GUI thread.
wxIcon ToIcon(const wxBitmap& bitmap);
wxVariant IconText(const wxString& text, const wxBitmap& bitmap);
// The text of a cell, whether it holds plain text or an icon and text.
wxString CellText(wxDataViewListCtrl* list, int row, int column);
// A menu picture at 16 pixels; the null bitmap for no name.
wxBitmap MenuBitmap(const char* name);
// Appends the items (submenus, separators, pictures), their labels translated.
void AppendMenuItems(wxMenu* menu, const std::vector<JobMenuItem>& items);
