#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>
#include <wx/variant.h>

#include "core/jobs/JobCommands.h"

class wxDataViewListCtrl;
class wxMenu;

// How a column's cells fit when it is narrower than they are. Whole: dates, numbers, types
// and states, never cut; the others give up width first, down to a readable start, and end
// in an ellipsis, a path in the middle so that its file name's start and end stay.
// WholeFirst: a type or state of several words, whole like those unless the list has no room
// for the others' least; then it ends in an ellipsis after its first word, or after the
// start of the first word in which the column's values differ (DistinctStart).
enum class CellFit { Whole, WholeFirst, CutEnd, CutMiddle };

// What the cells of a column may show, for fitting the columns: the widest of `Texts`, beside
// an icon `IconWidth` pixels wide. No texts: only the header counts. A cut column that
// `NamesRow` (the first one when none does) gets its room before the other cut columns,
// once each shows the start of its value. The `Outcome` (a test's result) of a WholeFirst
// column gets its room before the other WholeFirst columns and the cut columns' starts. A
// WholeFirst value is told apart from its `Kinds` (the values the column may hold) as well as
// from the others shown, so a type alone in its list still shows what kind it is.
struct ColumnContent {
    std::vector<wxString> Texts;
    int IconWidth = 0;
    CellFit Fit = CellFit::Whole;
    bool NamesRow = false;
    bool Outcome = false;
    std::vector<wxString> Kinds = {};
    // A path column's shown names by row (ShownOfCell); none: ShownListName of each text.
    std::vector<wxString> Shown = {};
};

// Put before a job's title in a list's first column, so the title clears the job's picture.
inline const wxString kTitlePrefix = "   ";
// The title in a cell that starts with kTitlePrefix.
inline wxString RowTitle(const wxString& cell)
{
    return cell.Mid(kTitlePrefix.length());
}

// Cells, columns and menus of the main window's lists. GUI thread.
wxIcon ToIcon(const wxBitmap& bitmap);
wxVariant IconText(const wxString& text, const wxBitmap& bitmap);
// The text of a cell, whether it holds plain text or an icon and text.
wxString CellText(wxDataViewListCtrl* list, int row, int column);
// A menu picture at 16 pixels; the null bitmap for no name.
wxBitmap MenuBitmap(const char* name);
// A list's picture by name at its own size; the null bitmap for no name.
wxBitmap ListBitmap(const wxString& name);
// A job's picture by its data type (JobIconName); the null bitmap for an unknown type.
wxBitmap JobBitmap(int jobDataType);
// Appends the items (submenus, separators, pictures), their labels translated.
void AppendMenuItems(wxMenu* menu, const std::vector<JobMenuItem>& items);
// Gives the items of a finished pop-up menu the lists' font and shows the shortcut of each
// item's command (if any) as the keyboard-shortcuts window writes it. Nothing may be appended
// to the menu afterwards.
void ShowMenuAsLists(wxMenu* menu);
// Fits the shown columns of `list` in its width, starting from `widths` (by column; a column
// past their end starts at nothing): each at least as wide as its header and, where there is
// room, as its `contents` (by column too). False while the list has no real width yet.
// Columns that are not Whole take the room left by the others, the room the list leaves
// unused too, and end in an ellipsis when cut. Where the whole columns and the readable
// starts of the others do not fit, they give up down to their least (the end of a file name
// that tells the rows apart, a first word); only a list too narrow for those scrolls sideways.
// Each column keeps a gutter after its text where the columns' least fit with it.
bool FitListColumns(wxDataViewListCtrl* list, const std::vector<int>& widths,
                    const std::vector<ColumnContent>& contents);
// The width `list` needs to show every header and the values of `contents` (by column) whole,
// with its frame and a vertical scroll bar's room.
int WholeListWidth(wxDataViewListCtrl* list, const std::vector<ColumnContent>& contents);
// The narrowest width at which FitListColumns lays out the rows of `contents` without
// scrolling sideways, each column at its least.
int LeastListWidth(wxDataViewListCtrl* list, const std::vector<ColumnContent>& contents);
// Gives the rows of `list` the whole path of the PathRenderer cell under the pointer as their
// tooltip; those cells show only the file's name.
void ShowPathTips(wxDataViewListCtrl* list);
// Gives the rows of `list` the whole text of their cell in `column` under the pointer as
// their tooltip while that cell ends in an ellipsis.
void ShowCutTextTips(wxDataViewListCtrl* list, unsigned column);
// Keeps `column` as wide as the room the list's other columns leave, whenever the list is
// resized: a text too long for it ends in an ellipsis (its whole text in the tooltip) rather
// than running past the list's edge.
void FillListWidth(wxDataViewListCtrl* list, unsigned column);
// What FillListWidth leaves free beside the filled column.
int FillMargin(const wxWindow* list);
// What the rows of `list` show now, by column, with `fits` (by column; Whole past its end).
std::vector<ColumnContent> ListContents(wxDataViewListCtrl* list, const std::vector<CellFit>& fits);
// The columns' widths now; a column not drawn yet counts as `fallback`.
std::vector<int> ColumnWidths(wxDataViewListCtrl* list, int fallback = 100);
// Draws the column headers of every list in the normal text colour (the theme greys them,
// which reads as disabled). Once per process; later calls do nothing.
void UseReadableListHeaders();
// Fits a dialog's list to what its rows show now, and again whenever the list is resized;
// RefitListToRows once its rows change. A list with no rows keeps its widths.
void FitListToRows(wxDataViewListCtrl* list, const std::vector<CellFit>& fits);
void RefitListToRows(wxDataViewListCtrl* list, const std::vector<CellFit>& fits);
