#include "interface/progress/ProgressWindowLook.h"

#include <algorithm>
#include <memory>

#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"

ScreenPlacement PrimaryScreenPlacement()
{
    const wxDisplay display(0u);
    const wxRect screen = display.GetGeometry();
    const wxRect work = display.GetClientArea();
    ScreenPlacement placement;
    placement.Right = screen.GetRight() + 1;
    placement.Bottom = screen.GetBottom() + 1;
    const int right = placement.Right;
    const int bottom = placement.Bottom;
    const int workRight = work.GetRight() + 1;
    const int workBottom = work.GetBottom() + 1;
    if (workBottom < bottom && work.x == screen.x && workRight == right)
        placement.Taskbar = ScreenRect{0, workBottom, right, bottom};
    else if (work.y > screen.y && work.x == screen.x && workRight == right)
        placement.Taskbar = ScreenRect{0, 0, right, work.y};
    else if (work.x > screen.x)
        placement.Taskbar = ScreenRect{0, 0, work.x, bottom};
    else if (workRight < right)
        placement.Taskbar = ScreenRect{workRight, 0, right, bottom};
    return placement;
}

void ApplyProgressColours(wxWindow* background, const SchemeColour& scheme, const SchemeColour& accent,
                          std::initializer_list<wxWindow*> accented)
{
    if (background)
        background->SetBackgroundColour(ToColour(scheme));
    for (wxWindow* window : accented)
        if (window)
            window->SetBackgroundColour(ToColour(accent));
}

wxBitmapBundle ProgressRowIcon(RowIcon icon)
{
    switch (icon) {
    case RowIcon::Success: return LoadAppFrameBitmap("BackupTestSuccess");
    case RowIcon::Error: return LoadAppFrameBitmap("BackupTestError");
    case RowIcon::Header: break;
    }
    return LoadAppFrameBitmap("BackupTestHeader");
}

wxPoint BackupWindowCorner(const wxSize& size)
{
    const ScreenPlacement screen = PrimaryScreenPlacement();
    const int x = InterfaceManager::GetTaskbarOffsetX(size.x, screen.Right, screen.Bottom, screen.Taskbar) + 5;
    const int y =
        screen.Bottom - InterfaceManager::GetTaskbarOffsetY(size.x, screen.Right, screen.Bottom, screen.Taskbar) - size.y;
    return wxPoint(x, y);
}

namespace {

// Grows the window to `need` where it is smaller; a window at the screen's edge grows away
// from it, so it stays whole on screen.
void GrowRunWindow(wxWindow* window, const wxSize& need)
{
    const wxSize client = window->GetClientSize();
    if (need.y <= client.y && need.x <= client.x)
        return;
    window->SetClientSize(std::max(client.x, need.x), std::max(client.y, need.y));
    const wxRect area = wxDisplay(window).GetClientArea();
    const wxRect rect = window->GetScreenRect();
    const int x =
        rect.GetRight() > area.GetRight() ? std::max(area.x, rect.x - (rect.GetRight() - area.GetRight())) : rect.x;
    const int y = rect.GetBottom() > area.GetBottom()
                      ? std::max(area.y, rect.y - (rect.GetBottom() - area.GetBottom()))
                      : rect.y;
    window->Move(x, y);
}

// The client size the window needs with `detail` showing `counts`, one a line.
wxSize SizeForCounts(wxWindow* window, wxStaticText* detail, const std::vector<wxString>& counts)
{
    const wxString shown = detail->GetLabelText();
    const wxSize minimum = detail->GetMinSize();
    int widest = 0;
    wxString lines;
    for (const wxString& line : counts) {
        widest = std::max(widest, detail->GetTextExtent(line).x);
        lines << (lines.empty() ? "" : "\n") << line;
    }
    detail->SetLabelText(lines);
    detail->SetMinSize(wxSize(std::clamp(widest, window->FromDIP(300), window->FromDIP(720)), -1));
    detail->InvalidateBestSize();
    const wxSize need = window->GetSizer()->ComputeFittingClientSize(window);
    detail->SetLabelText(shown);
    detail->SetMinSize(minimum);
    detail->InvalidateBestSize();
    return need;
}

}  // namespace

void RefitRunWindow(wxWindow* window)
{
    wxSizer* sizer = window->GetSizer();
    if (!sizer)
        return;
    GrowRunWindow(window, sizer->ComputeFittingClientSize(window));
    window->Layout();
}

void ReserveEndingRoom(wxWindow* window, wxStaticText* detail, const std::vector<wxString>& counts)
{
    if (!window->GetSizer() || counts.empty())
        return;
    wxSize client = window->GetClientSize();
    client.IncTo(SizeForCounts(window, detail, counts));
    window->SetClientSize(client);
    window->Layout();
    // The toolkit gives its controls their final sizes once they are shown: measured again
    // then, before the run's first lines.
    auto measured = std::make_shared<bool>(false);
    window->Bind(wxEVT_SHOW, [window, detail, counts, measured](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown() || *measured)
            return;
        *measured = true;
        for (wxWindow* child : window->GetChildren())
            child->InvalidateBestSize();
        GrowRunWindow(window, SizeForCounts(window, detail, counts));
        window->Layout();
    });
}

namespace {

void ScrollToNewest(wxDataViewListCtrl* list)
{
    if (list->GetItemCount() > 0)
        list->EnsureVisible(list->RowToItem(list->GetItemCount() - 1));
}

// Holds the list alone and gives it the tallest height of whole rows that its room allows;
// the rest of the room stays empty below it. The list's frame and the rows' pitch are
// measured once the list is scrolled to its end with rows out of sight above.
class WholeRowsSizer : public wxBoxSizer {
public:
    explicit WholeRowsSizer(wxDataViewListCtrl* list) : wxBoxSizer(wxVERTICAL), m_List(list)
    {
        Add(list, 1, wxEXPAND);
    }

    // True when this call learned the measures, so the room is shared out again.
    bool Measure()
    {
        if (m_Pitch > 0)
            return false;
        const int count = m_List->GetItemCount();
        if (count < 2)
            return false;
        const wxRect first = m_List->GetItemRect(m_List->RowToItem(0));
        const wxRect last = m_List->GetItemRect(m_List->RowToItem(count - 1));
        const wxRect before = m_List->GetItemRect(m_List->RowToItem(count - 2));
        const int pitch = last.y - before.y;
        // Rows above the view give an empty or negative first rectangle.
        const bool overflows = first.IsEmpty() || first.y < 0;
        if (pitch <= 0 || last.IsEmpty() || !overflows)
            return false;
        const int view = last.y + pitch;
        const int frame = m_List->GetSize().y - view;
        if (frame < 0 || frame >= pitch * 2)
            return false;  // not scrolled to the end yet
        m_Pitch = pitch;
        m_Frame = frame;
        return true;
    }

protected:
    void RepositionChildren(const wxSize& minSize) override
    {
        wxBoxSizer::RepositionChildren(minSize);
        if (m_Pitch <= 0)
            return;
        const int rows = std::max(1, (m_size.y - m_Frame) / m_Pitch);
        const int height = std::min(m_size.y, m_Frame + rows * m_Pitch);
        m_List->SetSize(m_position.x, m_position.y, m_size.x, height);
    }

private:
    wxDataViewListCtrl* m_List;
    int m_Pitch = 0;
    int m_Frame = 0;
};

}  // namespace

void ShowNewestRow(wxDataViewListCtrl* list)
{
    ScrollToNewest(list);
    list->CallAfter([list] {
        ScrollToNewest(list);
        auto* rows = dynamic_cast<WholeRowsSizer*>(list->GetContainingSizer());
        if (rows && rows->Measure()) {
            list->GetParent()->Layout();
            ScrollToNewest(list);
        }
    });
}

wxSizer* WholeRows(wxDataViewListCtrl* list) { return new WholeRowsSizer(list); }
