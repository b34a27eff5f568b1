#include "interface/frame/HarbStatusBar.h"

#include <wx/richtooltip.h>
#include <wx/toplevel.h>

#include "core/foundation/InterfaceManager.h"
#include "core/foundation/Logger.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/common/DialogParts.h"

namespace {
constexpr int kGaugeWidth = 100;
constexpr int kFieldPadding = 4;
constexpr int kSizeGripWidth = 16;
}  // namespace

HarbStatusBar::HarbStatusBar(wxWindow* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE | wxFULL_REPAINT_ON_RESIZE, "statusBar")
{
    if (GetLayoutDirection() != wxLayout_RightToLeft)
        SetDoubleBuffered(true);
    InterfaceManager::Get().SetStatusbar(this);

    m_Gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(kGaugeWidth, -1),
                          static_cast<long>(wxGA_HORIZONTAL) | wxBORDER_NONE, wxDefaultValidator, "gauge");
    m_Gauge->SetCursor(wxCursor(wxCURSOR_HAND));
    // An idle gauge's empty trough reads as a stray line: it shows only while a task runs.
    m_Gauge->Hide();
    m_Bell = new wxBitmapButton(this, wxID_ANY, LoadAppFrameBitmap("NotificationBell_1"), wxDefaultPosition,
                                wxDefaultSize, wxBORDER_NONE | wxBU_EXACTFIT, wxDefaultValidator, "button");
    m_Bell->SetCursor(wxCursor(wxCURSOR_HAND));
    ApplySchemeBackground(m_Bell);

    m_Gauge->Bind(wxEVT_LEFT_DOWN, &HarbStatusBar::OnGaugeClick, this);
    // The gauge is a thin bar in the middle of its field: the whole field answers its click.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        wxRect field;
        if (GetFieldRect(0, field) && field.Contains(event.GetPosition()))
            OnGaugeClick(event);
        else
            event.Skip();
    });
    m_Bell->Bind(wxEVT_BUTTON, &HarbStatusBar::OnNotificationBell, this);
    Bind(wxEVT_SIZE, &HarbStatusBar::OnSize, this);

    const int bellWidth = m_Bell->GetSize().GetWidth() + 2 * kFieldPadding;
    // While the window is restored the last field also holds the size grip.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(parent)))
        m_Maximized = top->IsMaximized();
    m_Widths = {kGaugeWidth + 2 * kFieldPadding, -1, bellWidth, bellWidth + (m_Maximized ? 0 : kSizeGripWidth)};
    const int styles[] = {wxSB_FLAT, wxSB_FLAT, wxSB_FLAT, wxSB_FLAT};
    SetFieldsCount(4, m_Widths.data());
    SetStatusStyles(4, styles);
    SetStatusText(wxEmptyString, 0);
    PlaceFieldWindows();
}

HarbStatusBar::~HarbStatusBar() = default;

void HarbStatusBar::PulseGauge()
{
    m_Gauge->Show();
    m_Gauge->Pulse();
}

void HarbStatusBar::SetGaugeValue(int value)
{
    m_Gauge->SetValue(value);
    m_Gauge->Show(value > 0);
}

void HarbStatusBar::SetActivityText(const wxString& text)
{
    m_ActivityText = text;
    SetStatusText(text, 1);
}

void HarbStatusBar::PlaceFieldWindows()
{
    // Each window stands 4 pixels from its field's left edge, centred vertically.
    const std::pair<int, wxWindow*> placed[] = {{0, m_Gauge}, {3, m_Bell}};
    for (const auto& [field, window] : placed) {
        wxRect rect;
        if (!GetFieldRect(field, rect))
            continue;
        const wxSize size = window->GetBestSize();
        const int width = field == 0 ? kGaugeWidth : size.GetWidth();
        // Both keep their own height: a taller gauge draws its bar along its bottom edge.
        const int height = std::min(size.GetHeight(), rect.GetHeight());
        window->SetSize(rect.GetLeft() + kFieldPadding, rect.GetTop() + (rect.GetHeight() - height + 1) / 2, width,
                        height);
    }
}

void HarbStatusBar::OnSize(wxSizeEvent& event)
{
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this)))
        FollowMaximizedState(top->IsMaximized());
    PlaceFieldWindows();
    event.Skip();
}

void HarbStatusBar::FollowMaximizedState(bool maximized)
{
    if (maximized == m_Maximized)
        return;
    m_Maximized = maximized;
    m_Widths.back() += maximized ? -kSizeGripWidth : kSizeGripWidth;
    SetStatusWidths(static_cast<int>(m_Widths.size()), m_Widths.data());
    PlaceFieldWindows();
    Refresh();
}

void HarbStatusBar::OnGaugeClick(wxMouseEvent& event)
{
    const wxString message = m_ActivityText.empty() ? _("No background tasks running.") : m_ActivityText;
    DialogParts::ShowTip(_("Current running task:"), message, m_Gauge, wxICON_INFORMATION, wxTipKind_BottomLeft);
}

void HarbStatusBar::OnNotificationBell(wxCommandEvent& event)
{
    Logger::Get().ShowNotifications();
}
