#include "interface/common/HarbEmptyWindowInfoText.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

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

wxString HarbEmptyWindowInfoText::GetShownText() const
{
    // The desktop's 12 pixels from either edge of the control; past that, more lines.
    const int room = m_Control->GetClientSize().x - 2 * FromDIP(12);
    if (room <= 0 || GetTextExtent(m_Text).x <= room)
        return m_Text;
    wxString lines;
    wxString line;
    for (const wxString& word : wxSplit(m_Text, ' ', '\0')) {
        const wxString longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && GetTextExtent(longer).x > room) {
            lines += line + "\n";
            line = word;
        } else {
            line = longer;
        }
    }
    return lines + line;
}

wxSize HarbEmptyWindowInfoText::GetTextSize() const
{
    wxSize size;
    for (const wxString& line : wxSplit(GetShownText(), '\n', '\0')) {
        const wxSize extent = GetTextExtent(line);
        size.x = std::max(size.x, extent.x);
        size.y += extent.y;
    }
    return size;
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
    // Each line centred in the window, so a text cut to the control's width loses both ends alike.
    const wxSize client = GetClientSize();
    const wxArrayString lines = wxSplit(GetShownText(), '\n', '\0');
    int y = (client.y - GetTextSize().y) / 2;
    for (const wxString& line : lines) {
        const wxSize text = GetTextExtent(line);
        dc.DrawText(line, (client.x - text.x) / 2, y);
        y += text.y;
    }
}

EmptyListHintKeeper::EmptyListHintKeeper(wxWindow* control, const wxString& text, std::function<bool()> isEmpty)
    : m_Control(control), m_Hint(new HarbEmptyWindowInfoText(control, text)), m_IsEmpty(std::move(isEmpty))
{
    m_Hint->Hide();
    // A list without a colour of its own is drawn in the theme's list colour, not in the
    // window colour the toolkit reports for it.
    if (!control->UseBackgroundColour())
        m_Hint->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    // Laid out anew, the list may have moved or changed size: the hint follows once it has.
    m_Control->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        m_Control->CallAfter([this] { Update(); });
    });
    // A page of a book shows its list again at the size it had: the hint comes back with it.
    if (wxWindow* page = m_Control->GetParent())
        page->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
            event.Skip();
            if (event.IsShown())
                m_Control->CallAfter([this] { Update(); });
        });
}

void EmptyListHintKeeper::Update()
{
    if (!m_IsEmpty()) {
        m_Hint->Hide();
        return;
    }
    if (!m_Hint->IsShown())
        m_Hint->Show();
    m_Hint->CentreOverControl();
    m_Hint->Raise();
    m_Hint->Refresh();
}
