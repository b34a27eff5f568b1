#pragma once

#include <initializer_list>
#include <optional>
#include <vector>

#include <wx/bmpbndl.h>

#include "core/foundation/InterfaceManager.h"
#include "interface/app/ScreenRect.h"
#include "interface/art/SchemeColour.h"
#include "interface/progress/ProgressModels.h"

class wxDataViewListCtrl;
class wxSizer;
class wxStaticText;
class wxWindow;

// What the progress windows share: the primary screen's edges for their placement, their
// colours, and the pictures of their rows. GUI thread.

struct ScreenPlacement {
    int Right = 0;
    int Bottom = 0;
    // The strip the desktop's panels take from the screen (its work area's complement),
    // when it lies along one edge; none when the whole screen is the work area.
    std::optional<ScreenRect> Taskbar;
};
ScreenPlacement PrimaryScreenPlacement();
// Where a backup's (and an upload's) window of that size goes: the bottom corner of the
// desktop beside the task bar.
wxPoint BackupWindowCorner(const wxSize& size);

// Background of `background` in the scheme colour, `accented` buttons in the accent colour.
void ApplyProgressColours(wxWindow* background, const SchemeColour& scheme, const SchemeColour& accent,
                          std::initializer_list<wxWindow*> accented);

// 16 px: a header line's step, a passed result, a failed one.
wxBitmapBundle ProgressRowIcon(RowIcon icon);
// 16 px, beside the heading of a window whose run is under way.
wxBitmapBundle RunningHeadlineIcon();
// 32 px, the power countdown's picture: the power sign.
wxBitmapBundle PowerSignIcon();

// Lays the window out again after its texts changed, larger when they need more room
// (the counts of a finished run take a line each), never shorter.
void RefitRunWindow(wxWindow* window);
// Scrolls the list to its last row, now and again once the toolkit has given the list
// its new size (a window refit after the run's end shrinks the list and would cut it).
void ShowNewestRow(wxDataViewListCtrl* list);
// A sizer item for the list that keeps it a whole number of rows high, so the list scrolled
// to its end cuts no row at its top.
wxSizer* WholeRows(wxDataViewListCtrl* list);
// The list in a WholeRows sizer asks for room to show each of its rows, up to `most`, and
// the window grows to give it (never shrinking); 0 returns it to the room it is given.
void ShowAllRows(wxDataViewListCtrl* list, int most);
// How many rows a finished run's list shows before it scrolls.
constexpr int kMostShownRows = 20;
