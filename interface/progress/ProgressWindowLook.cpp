#include "interface/progress/ProgressWindowLook.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <wx/dataview.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/graphics.h>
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

namespace {

// A 16 px row mark drawn at each scale the screen may ask for: a step a plain grey dot, a
// passed check a white tick on green, a running task a white triangle on blue.
enum class Mark { Step, Passed, Running };

wxBitmap DrawMark(Mark mark, int side)
{
    wxBitmap bitmap(side, side, 32);
    bitmap.UseAlpha();
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxTRANSPARENT_BRUSH);
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            // Transparent to start with: the memory context of an alpha bitmap clears to black.
            gc->SetCompositionMode(wxCOMPOSITION_SOURCE);
            gc->SetBrush(wxBrush(wxColour(0, 0, 0, 0)));
            gc->DrawRectangle(0, 0, side, side);
            gc->SetCompositionMode(wxCOMPOSITION_OVER);
            const double unit = side / 16.0;
            gc->SetPen(*wxTRANSPARENT_PEN);
            switch (mark) {
            case Mark::Step:
                gc->SetBrush(wxBrush(wxColour(136, 138, 133)));
                gc->DrawEllipse(5 * unit, 5 * unit, 6 * unit, 6 * unit);
                break;
            case Mark::Passed: {
                gc->SetBrush(wxBrush(wxColour(78, 154, 6)));
                gc->DrawEllipse(0.5 * unit, 0.5 * unit, 15 * unit, 15 * unit);
                gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(*wxWHITE, 2.2 * unit).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND)));
                wxGraphicsPath tick = gc->CreatePath();
                tick.MoveToPoint(4.3 * unit, 8.3 * unit);
                tick.AddLineToPoint(7 * unit, 11 * unit);
                tick.AddLineToPoint(11.8 * unit, 5.4 * unit);
                gc->StrokePath(tick);
                break;
            }
            case Mark::Running: {
                gc->SetBrush(wxBrush(wxColour(52, 101, 164)));
                gc->DrawEllipse(0.5 * unit, 0.5 * unit, 15 * unit, 15 * unit);
                gc->SetBrush(*wxWHITE_BRUSH);
                wxGraphicsPath play = gc->CreatePath();
                play.MoveToPoint(6 * unit, 4.5 * unit);
                play.AddLineToPoint(11.5 * unit, 8 * unit);
                play.AddLineToPoint(6 * unit, 11.5 * unit);
                play.CloseSubpath();
                gc->FillPath(play);
                break;
            }
            }
        }
    }
    return bitmap;
}

wxBitmapBundle MarkBundle(Mark mark)
{
    return wxBitmapBundle::FromBitmaps(DrawMark(mark, 16), DrawMark(mark, 32));
}

}  // namespace

wxBitmapBundle ProgressRowIcon(RowIcon icon)
{
    switch (icon) {
    case RowIcon::Success: return MarkBundle(Mark::Passed);
    case RowIcon::Error: return LoadAppFrameBitmap("BackupTestError");
    case RowIcon::Header: break;
    }
    return MarkBundle(Mark::Step);
}

wxBitmapBundle RunningHeadlineIcon() { return MarkBundle(Mark::Running); }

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
// measured once the list is scrolled to its end with rows out of sight above. The toolkit
// scrolls and sizes the list some idle turns after it is asked to, so the scroll to the
// newest row is asked again then, until the newest row stands whole.
class WholeRowsSizer : public wxBoxSizer {
public:
    explicit WholeRowsSizer(wxDataViewListCtrl* list) : wxBoxSizer(wxVERTICAL), m_List(list)
    {
        Add(list, 1, wxEXPAND);
        list->Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            event.Skip();
            OnIdle();
            // A scroll asked for is looked at on the next turn, even with no other event to
            // bring one; a list that never shows its newest row whole is left alone soon.
            if ((m_Following || m_Scrolled) && ++m_Turns < 50)
                event.RequestMore();
            else if (!m_Following && !m_Scrolled)
                m_Turns = 0;
        });
    }

    void FollowNewest() { m_Following = m_List->GetItemCount() > 0; }

protected:
    void RepositionChildren(const wxSize& minSize) override
    {
        // A list shown to its end stays so at its new height.
        if (NewestWhole())
            m_Following = m_List->GetItemCount() > 0;
        wxBoxSizer::RepositionChildren(minSize);
        if (m_Pitch <= 0)
            return;
        const int rows = std::max(1, (m_size.y - m_Frame) / m_Pitch);
        const int height = std::min(m_size.y, m_Frame + rows * m_Pitch);
        m_List->SetSize(m_position.x, m_position.y, m_size.x, height);
    }

private:
    wxRect RowRect(int row) const { return m_List->GetItemRect(m_List->RowToItem(row)); }

    // Rows above the view give an empty or negative first rectangle.
    bool Overflows() const
    {
        const wxRect first = RowRect(0);
        return first.IsEmpty() || first.y < 0;
    }

    bool NewestWhole() const
    {
        const int count = m_List->GetItemCount();
        if (count == 0)
            return true;
        const wxRect last = RowRect(count - 1);
        return !last.IsEmpty() && last.y >= 0 && last.GetBottom() < m_List->GetSize().y - m_Frame;
    }

    void OnIdle()
    {
        if (m_Following && !NewestWhole()) {
            ScrollToNewest(m_List);
            m_Scrolled = true;
            return;
        }
        m_Following = false;
        if (m_Pitch > 0) {
            m_Scrolled = false;
            return;
        }
        if (!NewestWhole())
            return;
        // A scroll from the top leaves the newest row on the view's lower edge, where the
        // view's height can be read from it on the next turn.
        if (!std::exchange(m_Scrolled, false)) {
            if (m_List->GetItemCount() >= 3 && Overflows()) {
                m_List->EnsureVisible(m_List->RowToItem(0));
                ScrollToNewest(m_List);
                m_Scrolled = true;
            }
            return;
        }
        if (!Measure())
            return;
        m_List->GetParent()->Layout();
        m_Following = true;
        ScrollToNewest(m_List);
    }

    // Needs the list at its end with rows out of sight above; three rows of one pitch, as the
    // toolkit may guess the height of rows it has not drawn yet.
    bool Measure()
    {
        const int count = m_List->GetItemCount();
        if (count < 3)
            return false;
        const wxRect last = RowRect(count - 1);
        const int pitch = last.y - RowRect(count - 2).y;
        if (pitch <= 0 || pitch != RowRect(count - 2).y - RowRect(count - 3).y || last.IsEmpty() || !Overflows())
            return false;
        const int frame = m_List->GetSize().y - (last.y + pitch);
        if (frame < 0 || frame >= pitch)
            return false;
        m_Pitch = pitch;
        m_Frame = frame;
        return true;
    }

    wxDataViewListCtrl* m_List;
    bool m_Following = false;
    bool m_Scrolled = false;
    int m_Turns = 0;
    int m_Pitch = 0;
    int m_Frame = 0;
};

}  // namespace

void ShowNewestRow(wxDataViewListCtrl* list)
{
    ScrollToNewest(list);
    if (auto* rows = dynamic_cast<WholeRowsSizer*>(list->GetContainingSizer()))
        rows->FollowNewest();
    else
        list->CallAfter([list] { ScrollToNewest(list); });
}

wxSizer* WholeRows(wxDataViewListCtrl* list) { return new WholeRowsSizer(list); }
