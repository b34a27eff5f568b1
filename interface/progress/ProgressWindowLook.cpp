#include "interface/progress/ProgressWindowLook.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/DrawnMark.h"
#include "interface/art/SchemeColours.h"
#include "interface/common/ListParts.h"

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
// passed check a white tick on green, a running task a white triangle on blue. A row's
// marks stand 13 px wide at the left, so the row's text keeps clear of them.
enum class Mark { Step, Passed, Running };

wxBitmap DrawMark(Mark mark, int side)
{
    return DrawnMark(side, [mark, side](wxGraphicsContext& gc) {
        const double unit = side / 16.0;
        gc.SetPen(*wxTRANSPARENT_PEN);
        switch (mark) {
        case Mark::Step:
            gc.SetBrush(wxBrush(wxColour(136, 138, 133)));
            gc.DrawEllipse(4 * unit, 5 * unit, 6 * unit, 6 * unit);
            break;
        case Mark::Passed: {
            gc.SetBrush(wxBrush(wxColour(78, 154, 6)));
            gc.DrawEllipse(0.5 * unit, 1.5 * unit, 13 * unit, 13 * unit);
            gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(*wxWHITE, 2 * unit).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND)));
            wxGraphicsPath tick = gc.CreatePath();
            tick.MoveToPoint(3.8 * unit, 8.3 * unit);
            tick.AddLineToPoint(6.1 * unit, 10.6 * unit);
            tick.AddLineToPoint(10.3 * unit, 5.7 * unit);
            gc.StrokePath(tick);
            break;
        }
        case Mark::Running: {
            gc.SetBrush(wxBrush(wxColour(52, 101, 164)));
            gc.DrawEllipse(0.5 * unit, 1.5 * unit, 13 * unit, 13 * unit);
            gc.SetBrush(*wxWHITE_BRUSH);
            wxGraphicsPath play = gc.CreatePath();
            play.MoveToPoint(5.2 * unit, 5 * unit);
            play.AddLineToPoint(10 * unit, 8 * unit);
            play.AddLineToPoint(5.2 * unit, 11 * unit);
            play.CloseSubpath();
            gc.FillPath(play);
            break;
        }
        }
    });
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

namespace {

// The power sign: a ring open at the top with a stroke through the gap, in the theme's
// dark grey, drawn at `side` pixels.
wxBitmap DrawPowerSign(int side)
{
    return DrawnMark(side, [side](wxGraphicsContext& gc) {
        const double unit = side / 32.0;
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(85, 87, 83), 3 * unit).Cap(wxCAP_ROUND)));
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        wxGraphicsPath ring = gc.CreatePath();
        const double pi = 3.14159265358979;
        ring.AddArc(16 * unit, 17 * unit, 11 * unit, -pi / 2 + 0.6, 3 * pi / 2 - 0.6, true);
        gc.StrokePath(ring);
        gc.StrokeLine(16 * unit, 3.5 * unit, 16 * unit, 15 * unit);
    });
}

}  // namespace

wxBitmapBundle PowerSignIcon() { return wxBitmapBundle::FromBitmaps(DrawPowerSign(32), DrawPowerSign(64)); }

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
    const wxRect area = wxDisplay(window).GetClientArea();
    // Never taller nor wider than the work area.
    const int frame = window->GetSize().y - client.y;
    const int height = std::max(client.y, std::min(need.y, area.height - frame));
    const int sides = window->GetSize().x - client.x;
    const int width = std::max(client.x, std::min(need.x, area.width - sides));
    window->SetClientSize(width, height);
    const wxRect rect = window->GetScreenRect();
    const int x =
        rect.GetRight() > area.GetRight() ? std::max(area.x, rect.x - (rect.GetRight() - area.GetRight())) : rect.x;
    const int y = rect.GetBottom() > area.GetBottom()
                      ? std::max(area.y, rect.y - (rect.GetBottom() - area.GetBottom()))
                      : rect.y;
    window->Move(x, y);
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
        // One column as wide as the list, never wider: a line longer than the list is
        // cut in its middle (its start and its end tell most) rather than scrolled to.
        FillListWidth(list, 0);
        if (wxDataViewColumn* column = list->GetColumn(0); column && column->GetRenderer())
            column->GetRenderer()->EnableEllipsize(wxELLIPSIZE_MIDDLE);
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
    void AskAllRows(int most)
    {
        m_MostRows = most;
        m_FittedCount = -1;
    }

protected:
    // Asked to show all its rows, it needs room for them, up to the most it was given.
    wxSize CalcMin() override
    {
        wxSize min = wxBoxSizer::CalcMin();
        // Wide enough for its widest line, as far as the screen allows.
        if (m_Widest > 0) {
            const wxWindow* top = wxGetTopLevelParent(m_List);
            const int sides = top ? top->GetSize().x - m_List->GetSize().x : 0;
            const int most = wxDisplay(m_List).GetClientArea().width - std::max(sides, 0);
            min.x = std::max(min.x, std::min(m_Widest + RowExtra(), most));
        }
        if (m_MostRows > 0 && m_Pitch > 0)
            min.y = std::max(min.y, m_Frame + m_Pitch * std::min(m_List->GetItemCount(), m_MostRows) + kFitSlack);
        return min;
    }

    void RepositionChildren(const wxSize& minSize) override
    {
        // A list shown to its end stays so at its new height.
        if (NewestWhole())
            m_Following = m_List->GetItemCount() > 0;
        wxBoxSizer::RepositionChildren(minSize);
        if (m_Pitch <= 0)
            return;
        const int rows = std::max(1, (m_size.y - m_Frame) / m_Pitch);
        // Showing all its rows, the list keeps a few pixels more, which the toolkit's
        // view may take beyond whole rows; a scroll bar would show otherwise.
        const int slack = m_MostRows > 0 ? kFitSlack : 0;
        const int height = std::min(m_size.y, m_Frame + rows * m_Pitch + slack);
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
        MeasureNewRows();
        FitAllRows();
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

    // What a row takes beside its text: the icon, the cell's padding, the list's frame and
    // the room FillListWidth leaves for a scroll bar.
    int RowExtra() const { return m_List->FromDIP(16 + 8 + 12) + FillMargin(m_List); }

    // The widest line so far, measured once for each row added; a window whose list is
    // too narrow for it grows.
    void MeasureNewRows()
    {
        const int count = m_List->GetItemCount();
        if (count < m_Measured) {
            m_Measured = 0;
            m_Widest = 0;
        }
        if (count > m_Measured) {
            const int before = m_Widest;
            for (; m_Measured < count; ++m_Measured)
                m_Widest = std::max(m_Widest, m_List->GetTextExtent(CellText(m_List, m_Measured, 0)).x);
            m_Widen = m_Widen || (m_Widest > before && m_Widest + RowExtra() > m_List->GetSize().x);
        }
        // A hidden window is laid out when it shows; its rows cannot be asked for their place.
        if (m_Widen && m_List->IsShownOnScreen()) {
            m_Widen = false;
            RefitRunWindow(wxGetTopLevelParent(m_List));
            m_Following = true;
        }
    }

    // The window grows once for each new count of rows it is to show.
    void FitAllRows()
    {
        if (m_MostRows <= 0 || m_Pitch <= 0 || m_FittedCount == m_List->GetItemCount())
            return;
        m_FittedCount = m_List->GetItemCount();
        RefitRunWindow(wxGetTopLevelParent(m_List));
        m_Following = true;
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

    static constexpr int kFitSlack = 4;

    wxDataViewListCtrl* m_List;
    bool m_Following = false;
    bool m_Scrolled = false;
    int m_Turns = 0;
    int m_Pitch = 0;
    int m_Frame = 0;
    int m_MostRows = 0;  // 0: the list takes the room it is given
    int m_FittedCount = -1;
    int m_Measured = 0;  // rows whose width is in m_Widest
    int m_Widest = 0;
    bool m_Widen = false;  // the window is to grow for m_Widest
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

void ShowAllRows(wxDataViewListCtrl* list, int most)
{
    if (auto* rows = dynamic_cast<WholeRowsSizer*>(list->GetContainingSizer()))
        rows->AskAllRows(most);
}
