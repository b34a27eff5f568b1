#include "interface/common/HarbEmptyWindowInfoText.h"

#include <wx/dcclient.h>

#include "core/foundation/ListHints.h"

wxBEGIN_EVENT_TABLE(HarbEmptyWindowInfoText, wxWindow)
    EVT_PAINT(HarbEmptyWindowInfoText::OnPaint)
wxEND_EVENT_TABLE()

HarbEmptyWindowInfoText::HarbEmptyWindowInfoText(wxWindow* control, const wxString& text)
    : wxWindow(control->GetParent(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      m_Control(control),
      m_Text(text)
{
    SetFont(control->GetFont());
    SetForegroundColour(control->GetForegroundColour());
    SetBackgroundColour(control->GetBackgroundColour());
}

void HarbEmptyWindowInfoText::SetText(const wxString& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    Refresh();
}

wxSize HarbEmptyWindowInfoText::GetTextSize() const
{
    return GetTextExtent(m_Text);
}

HintPosition CentreHint(int clientWidth, int clientHeight, int hintWidth, int hintHeight)
{
    return {clientWidth / 2 - hintWidth / 2, clientHeight / 2 - hintHeight / 2};
}

bool HarbEmptyWindowInfoText::CentreOverControl()
{
    const wxSize client = m_Control->GetClientSize();
    const wxSize text = GetTextSize();
    const HintPosition at = CentreHint(client.x, client.y, text.x, text.y);
    wxRect rect(m_Control->GetPosition() + m_Control->GetClientAreaOrigin() + wxPoint(at.X, at.Y), text);
    rect.Intersect(m_Control->GetRect());
    if (rect.IsEmpty()) {
        Hide();
        return false;
    }
    bool changed = false;
    if (GetRect() != rect) {
        SetSize(rect);
        changed = true;
    }
    if (!IsShown()) {
        Show();
        changed = true;
    }
    return changed;
}

void HarbEmptyWindowInfoText::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Centred in the window, so a text cut to the control's width loses both ends alike.
    const wxSize client = GetClientSize();
    const wxSize text = GetTextSize();
    dc.DrawText(m_Text, (client.x - text.x) / 2, (client.y - text.y) / 2);
}
