#pragma once

#include <wx/datectrl.h>
#include <wx/dateevt.h>

class wxComboCtrl;
class wxFocusEvent;

// A date picker that shows its day as the program writes dates ("19/12/2026": day first)
// in every language, where the toolkit's own would follow the locale ("12/19/2026" in
// English), and reads a typed day in the same form. Its value is the toolkit picker's:
// only the text differs. GUI thread.
class DayPicker : public wxDatePickerCtrl {
public:
    DayPicker(wxWindow* parent, const wxDateTime& date, long style);

    void SetValue(const wxDateTime& date) override;

private:
    void ShowDay();
    void OnText(wxCommandEvent& event);
    void OnTextFocusLost(wxFocusEvent& event);
    void OnDateChanged(wxDateEvent& event);

    wxComboCtrl* m_Combo = nullptr;
};
