#include "interface/common/DayPicker.h"

#include <wx/calctrl.h>
#include <wx/combo.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "core/common/Formatting.h"

namespace {


// The whole text read as a day in that form, or an invalid date. The year needs its four
// digits: "7/1/202" is a day still being typed.
wxDateTime ReadDay(const wxString& text)
{
    wxDateTime day;
    wxString::const_iterator end;
    size_t yearFrom = text.length();
    while (yearFrom > 0 && wxIsdigit(text[yearFrom - 1]))
        --yearFrom;
    if (text.length() - yearFrom != 4 || !day.ParseFormat(text, ShownDateForm(), &end) || end != text.end())
        return wxDateTime();
    return day;
}

}  // namespace

DayPicker::DayPicker(wxWindow* parent, const wxDateTime& date, long style)
    : wxDatePickerCtrl(parent, wxID_ANY, date, wxDefaultPosition, wxDefaultSize, style)
{
    for (wxWindow* child : GetChildren())
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child))
            m_Combo = combo;
    if (!m_Combo)
        return;  // a native picker draws the locale's form; nothing to mend
    // The toolkit lets only the locale form's characters be typed ("." in German).
    wxTextValidator digits(wxFILTER_INCLUDE_CHAR_LIST);
    wxString allowed = "0123456789";
    for (const wxUniChar c : ShownDateForm())
        if (c != '%' && c != 'd' && c != 'm' && c != 'Y')
            allowed += c;
    digits.SetCharIncludes(allowed);
    m_Combo->SetValidator(digits);
    // Bound here, the text's changes and its focus loss reach these before the toolkit's
    // own handlers, which read the text in the locale's form ("05/12/2026" would become
    // 12 May): they go no further.
    Bind(wxEVT_TEXT, &DayPicker::OnText, this);
    Bind(wxEVT_DATE_CHANGED, &DayPicker::OnDateChanged, this);
    if (wxWindow* text = m_Combo->GetTextCtrl())
        text->Bind(wxEVT_KILL_FOCUS, &DayPicker::OnTextFocusLost, this);
    ShowDay();
}

void DayPicker::SetValue(const wxDateTime& date)
{
    wxDatePickerCtrl::SetValue(date);
    ShowDay();
}

void DayPicker::ShowDay()
{
    // A text that already reads the day (as typed: "5/12/2026") stays, caret and all.
    const wxDateTime day = GetValue();
    if (!m_Combo || !day.IsValid())
        return;
    const wxDateTime shown = ReadDay(m_Combo->GetValue());
    if (!shown.IsValid() || !shown.IsSameDate(day))
        m_Combo->SetText(ShownDate(day));
}

void DayPicker::OnText(wxCommandEvent& event)
{
    // A whole day typed becomes the value at once, as in the toolkit's picker; a part of
    // one waits for the rest.
    const wxDateTime typed = ReadDay(m_Combo->GetValue());
    if (!typed.IsValid())
        return;
    auto* calendar = dynamic_cast<wxCalendarCtrl*>(m_Combo->GetPopupControl()->GetControl());
    if (!calendar || typed.IsSameDate(GetValue()) || !calendar->SetDate(typed))
        return;
    wxDateEvent changed(this, GetValue(), wxEVT_DATE_CHANGED);
    ProcessWindowEvent(changed);
}

void DayPicker::OnTextFocusLost(wxFocusEvent& event)
{
    // Not skipped: the toolkit's handler would read the text in the locale's form. A day
    // left half typed goes back to the value, one typed short is written out whole.
    if (GetValue().IsValid() && m_Combo->GetValue() != ShownDate(GetValue()))
        m_Combo->SetText(ShownDate(GetValue()));
}

void DayPicker::OnDateChanged(wxDateEvent& event)
{
    ShowDay();  // a day picked on the calendar is shown in the locale's form first
    event.Skip();
}
