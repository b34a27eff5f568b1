#include "interface/editors/SchedulesDialog.h"

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/commandlinkbutton.h>
#include <wx/datectrl.h>
#include <wx/dcmemory.h>
#include <wx/listbook.h>
#include <wx/renderer.h>
#include <wx/richtooltip.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/valtext.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/app/AnalyticsManager.h"
#include "core/common/Formatting.h"
#include "interface/art/SchemeColours.h"
#include "interface/common/DialogParts.h"
#include "platform/Clock.h"

namespace {

void EnableAll(std::initializer_list<wxWindow*> windows, bool enabled)
{
    for (wxWindow* window : windows)
        window->Enable(enabled);
}

// Every window of a row, its labels too: a row greyed only in its fields reads as broken.
void EnableRow(wxSizer* row, bool enabled)
{
    for (wxSizerItem* item : row->GetChildren()) {
        if (item->IsWindow())
            item->GetWindow()->Enable(enabled);
        else if (item->IsSizer())
            EnableRow(item->GetSizer(), enabled);
    }
}

// The number a count field holds, 0 when it holds none.
unsigned CountOf(const wxTextCtrl* field)
{
    unsigned long count = 0;
    return field->GetValue().ToULong(&count) ? static_cast<unsigned>(std::min(count, 999UL)) : 0;
}

wxDateTime DateOf(const wxDatePickerCtrl* picker)
{
    return picker->GetValue();
}

void ShowDate(wxDatePickerCtrl* picker, const wxDateTime& date)
{
    if (date.IsValid())
        picker->SetValue(date);
}

// The toolkit's own radio mark, chosen or not, on a transparent ground.
wxBitmap RadioMark(wxWindow* window, bool chosen)
{
    const wxSize size = wxRendererNative::Get().GetCheckBoxSize(window);
    wxBitmap bitmap(size, 32);
    bitmap.UseAlpha();
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxTRANSPARENT_BRUSH);
        dc.Clear();
        wxRendererNative::Get().DrawRadioBitmap(window, dc, wxRect(size), chosen ? int(wxCONTROL_CHECKED) : 0);
    }
    return bitmap;
}

}  // namespace

SchedulesDialog::SchedulesDialog(wxWindow* parent)
    : SchedulesDialogBase(parent, wxID_ANY, wxGetTranslation("Schedule editor"), wxPoint(500, 500), wxSize(750, 700))
{
    SetUpValidators();
    m_pDescriptionText->SetScrollWidth(1);
    m_pDescriptionText->SetScrollWidthTracking(true);
    DialogParts::FollowPageSizes(this, m_pWhenScroll, m_pListbook, [this] { GrowToPages(); });
    for (wxTextCtrl* count : {m_pDailyRepeatDaysText, m_pWeeklyRepeatWeeksText})
        count->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            ShowCountUnits();
            event.Skip();
        });
    m_pMonthDaysText->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        TickMonthDays();
        event.Skip();
    });
    for (wxCheckBox* day : m_MonthDayChecks)
        day->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { WriteMonthDays(); });
    ShowCountUnits();
    AnalyticsManager::Get().SendScreenview("SchedulesDialog\\");
}

void SchedulesDialog::GrowToPages()
{
    if (IsShown())
        DialogParts::GrowToContentHeight(this, {m_pWhatScroll});
}

void SchedulesDialog::SetUpValidators()
{
    const wxString letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ()~`!@#$%^&*_-=+{}[]|;:";
    wxTextValidator time(wxFILTER_EXCLUDE_CHAR_LIST);
    time.SetCharExcludes(letters + ",./? ");
    wxTextValidator days(wxFILTER_EXCLUDE_CHAR_LIST);
    days.SetCharExcludes(letters + "./? ");
    for (wxTextCtrl* field :
         {m_pOneTimeHourText, m_pOneTimeMinuteText, m_pDailyHourText, m_pDailyMinuteText, m_pDailyIntervalHourText,
          m_pDailyIntervalMinuteText, m_pWeeklyHourText, m_pWeeklyMinuteText, m_pWeeklyIntervalHourText,
          m_pWeeklyIntervalMinuteText, m_pMonthlyHourText, m_pMonthlyMinuteText}) {
        field->SetValidator(time);
        field->SetMaxLength(2);
    }
    for (wxTextCtrl* field : {m_pDailyRepeatDaysText, m_pWeeklyRepeatWeeksText}) {
        field->SetValidator(time);
        field->SetMaxLength(3);
    }
    m_pMonthDaysText->SetValidator(days);
    m_pMonthDaysText->SetMaxLength(100);
}

void SchedulesDialog::Prepare(wxWindow* parent)
{
    for (wxButton* button : {m_pBasicsCancelButton, m_pBasicsNextButton, m_pWhatCancelButton, m_pWhatBackButton,
                             m_pWhatNextButton, m_pWhenCancelButton, m_pWhenBackButton, m_pSaveButton})
        ApplyAccentBackground(button);
    if (parent && parent != GetParent())
        Reparent(parent);
    CentreOnParent(wxBOTH);
    SetTitle(m_Model.WindowTitle(m_pTitleText->GetValue()));
    SelectPage(SchedulePage::Basics);
    EnableWhenSections();
}

void SchedulesDialog::NewSchedule(wxWindow* parent, const std::vector<BackupSchedule>& backups,
                                  const std::vector<TestSchedule>& tests)
{
    AnalyticsManager::Get().SendScreenview("SchedulesDialog\\");
    m_pTitleText->SetValue(wxEmptyString);
    m_pDescriptionText->SetText(wxEmptyString);
    for (wxCheckBox* box : {m_pFullBackupCheck, m_pMirrorBackupCheck, m_pMirrorOnlyChangesCheck,
                            m_pKeepMultipleVersionsCheck, m_pDifferentialBackupCheck, m_pIncrementalBackupCheck,
                            m_pBackupTestCheck, m_pTestMostRecentCheck, m_pTestAllCheck})
        box->SetValue(false);
    m_Model.NewSchedule(backups, tests);
    ShowWhen(ScheduleEditorModel::NewWhen(Clock::Get().Now()));
    Prepare(parent);
}

void SchedulesDialog::PrepareEdit(wxWindow* parent, const std::vector<BackupSchedule>& backups,
                                  const std::vector<TestSchedule>& tests)
{
    m_Model.PrepareEdit(backups, tests);
    Prepare(parent);
}

void SchedulesDialog::LoadBackupSchedule(const BackupSchedule& schedule)
{
    ShowWhat(m_Model.LoadBackupSchedule(schedule), false);
    SetTitle(m_Model.WindowTitle(schedule.Title));
    m_pTitleText->SetValue(schedule.Title);
    m_pDescriptionText->SetText(schedule.Description);
    ShowWhen(ScheduleEditorModel::LoadWhen(schedule));
    EnableWhenSections();
}

void SchedulesDialog::LoadTestSchedule(const TestSchedule& schedule)
{
    ShowWhat(m_Model.LoadTestSchedule(schedule), true);
    SetTitle(m_Model.WindowTitle(schedule.Title));
    m_pTitleText->SetValue(schedule.Title);
    m_pDescriptionText->SetText(schedule.Description);
    ShowWhen(ScheduleEditorModel::LoadWhen(schedule));
    EnableWhenSections();
}

void SchedulesDialog::ShowWhat(const ScheduleWhat& what, bool test)
{
    wxCheckBox* types[] = {m_pFullBackupCheck, m_pDifferentialBackupCheck, m_pIncrementalBackupCheck,
                           m_pMirrorBackupCheck};
    if (test) {
        for (wxCheckBox* box : types)
            box->SetValue(false);
        m_pBackupTestCheck->SetValue(true);
        m_pTestMostRecentCheck->SetValue(what.TestMostRecent);
        m_pTestAllCheck->SetValue(what.TestAll);
        return;  // the mirror boxes keep their state
    }
    m_pMirrorOnlyChangesCheck->SetValue(what.MirrorOnlyChanges);
    m_pKeepMultipleVersionsCheck->SetValue(what.KeepMultipleVersions);
    if (!what.IsBackupTypeChosen())
        return;
    for (int type = 0; type < 4; ++type)
        types[type]->SetValue(type == what.BackupType);
    for (wxCheckBox* box : {m_pBackupTestCheck, m_pTestMostRecentCheck, m_pTestAllCheck})
        box->SetValue(false);
}

void SchedulesDialog::ShowWhen(const ScheduleWhen& when)
{
    for (wxDatePickerCtrl* picker : {m_pOneTimeDate, m_pDailyDate, m_pWeeklyDate, m_pMonthlyDate})
        ShowDate(picker, when.OneTimeDate);
    for (auto [text, value] : std::initializer_list<std::pair<wxTextCtrl*, wxString>>{
             {m_pOneTimeHourText, when.OneTimeStart.Hour},
             {m_pOneTimeMinuteText, when.OneTimeStart.Minute},
             {m_pDailyHourText, when.Daily.Start.Hour},
             {m_pDailyMinuteText, when.Daily.Start.Minute},
             {m_pDailyIntervalHourText, when.Daily.Interval.Hour},
             {m_pDailyIntervalMinuteText, when.Daily.Interval.Minute},
             {m_pWeeklyHourText, when.Weekly.Start.Hour},
             {m_pWeeklyMinuteText, when.Weekly.Start.Minute},
             {m_pWeeklyIntervalHourText, when.Weekly.Interval.Hour},
             {m_pWeeklyIntervalMinuteText, when.Weekly.Interval.Minute},
             {m_pMonthlyHourText, when.MonthlyStart.Hour},
             {m_pMonthlyMinuteText, when.MonthlyStart.Minute},
             {m_pDailyRepeatDaysText, when.Daily.Count},
             {m_pWeeklyRepeatWeeksText, when.Weekly.Count},
             {m_pMonthDaysText, when.MonthDays}})
        text->SetValue(value);  // raises the text event: the spin button follows
    m_pDailyRunOnceCheck->SetValue(when.Daily.RunOnce);
    m_pDailyRepeatCheck->SetValue(when.Daily.Repeat);
    m_pWeeklyRunOnceCheck->SetValue(when.Weekly.RunOnce);
    m_pWeeklyRepeatCheck->SetValue(when.Weekly.Repeat);
    wxCheckBox* days[] = {m_pMondayCheck, m_pTuesdayCheck, m_pWednesdayCheck, m_pThursdayCheck,
                          m_pFridayCheck, m_pSaturdayCheck, m_pSundayCheck};
    for (size_t day = 0; day < 7; ++day)
        days[day]->SetValue(when.Weekdays[day]);
    wxCheckBox* months[] = {m_pJanuaryCheck, m_pFebruaryCheck, m_pMarchCheck,     m_pAprilCheck,
                            m_pMayCheck,     m_pJuneCheck,     m_pJulyCheck,      m_pAugustCheck,
                            m_pSeptemberCheck, m_pOctoberCheck, m_pNovemberCheck, m_pDecemberCheck};
    for (size_t month = 0; month < 12; ++month)
        months[month]->SetValue(when.Months[month]);
    m_pOneTimeCheck->SetValue(when.Kind == ScheduleKind::OneTime);
    m_pDailyCheck->SetValue(when.Kind == ScheduleKind::Daily);
    m_pWeeklyCheck->SetValue(when.Kind == ScheduleKind::Weekly);
    m_pMonthlyCheck->SetValue(when.Kind == ScheduleKind::Monthly);
}

ScheduleWhat SchedulesDialog::ReadWhat() const
{
    ScheduleWhat what;
    // Later boxes win, as the save writes them; the boxes exclude each other anyway.
    if (m_pFullBackupCheck->GetValue())
        what.BackupType = 0;
    if (m_pMirrorBackupCheck->GetValue())
        what.BackupType = 3;
    if (m_pDifferentialBackupCheck->GetValue())
        what.BackupType = 1;
    if (m_pIncrementalBackupCheck->GetValue())
        what.BackupType = 2;
    what.Test = m_pBackupTestCheck->GetValue();
    what.MirrorOnlyChanges = m_pMirrorOnlyChangesCheck->GetValue();
    what.KeepMultipleVersions = m_pKeepMultipleVersionsCheck->GetValue();
    what.TestMostRecent = m_pTestMostRecentCheck->GetValue();
    what.TestAll = m_pTestAllCheck->GetValue();
    return what;
}

ScheduleWhen SchedulesDialog::ReadWhen() const
{
    ScheduleWhen when;
    if (m_pOneTimeCheck->GetValue())
        when.Kind = ScheduleKind::OneTime;
    else if (m_pDailyCheck->GetValue())
        when.Kind = ScheduleKind::Daily;
    else if (m_pWeeklyCheck->GetValue())
        when.Kind = ScheduleKind::Weekly;
    else if (m_pMonthlyCheck->GetValue())
        when.Kind = ScheduleKind::Monthly;
    when.OneTimeDate = DateOf(m_pOneTimeDate);
    when.OneTimeStart = {m_pOneTimeHourText->GetValue(), m_pOneTimeMinuteText->GetValue()};
    when.Daily = {m_pDailyRunOnceCheck->GetValue(),
                  m_pDailyRepeatCheck->GetValue(),
                  DateOf(m_pDailyDate),
                  {m_pDailyHourText->GetValue(), m_pDailyMinuteText->GetValue()},
                  {m_pDailyIntervalHourText->GetValue(), m_pDailyIntervalMinuteText->GetValue()},
                  m_pDailyRepeatDaysText->GetValue()};
    when.Weekly = {m_pWeeklyRunOnceCheck->GetValue(),
                   m_pWeeklyRepeatCheck->GetValue(),
                   DateOf(m_pWeeklyDate),
                   {m_pWeeklyHourText->GetValue(), m_pWeeklyMinuteText->GetValue()},
                   {m_pWeeklyIntervalHourText->GetValue(), m_pWeeklyIntervalMinuteText->GetValue()},
                   m_pWeeklyRepeatWeeksText->GetValue()};
    const wxCheckBox* days[] = {m_pMondayCheck, m_pTuesdayCheck, m_pWednesdayCheck, m_pThursdayCheck,
                                m_pFridayCheck, m_pSaturdayCheck, m_pSundayCheck};
    for (size_t day = 0; day < 7; ++day)
        when.Weekdays[day] = days[day]->GetValue();
    when.MonthlyDate = DateOf(m_pMonthlyDate);
    when.MonthlyStart = {m_pMonthlyHourText->GetValue(), m_pMonthlyMinuteText->GetValue()};
    const wxCheckBox* months[] = {m_pJanuaryCheck, m_pFebruaryCheck, m_pMarchCheck,     m_pAprilCheck,
                                  m_pMayCheck,     m_pJuneCheck,     m_pJulyCheck,      m_pAugustCheck,
                                  m_pSeptemberCheck, m_pOctoberCheck, m_pNovemberCheck, m_pDecemberCheck};
    for (size_t month = 0; month < 12; ++month)
        when.Months[month] = months[month]->GetValue();
    when.MonthDays = m_pMonthDaysText->GetValue();
    return when;
}

bool SchedulesDialog::IsBackupTypeChosen() const
{
    return ReadWhat().IsBackupTypeChosen();
}

bool SchedulesDialog::IsTestChosen() const
{
    return m_pBackupTestCheck->GetValue();
}

void SchedulesDialog::SelectPage(SchedulePage page)
{
    m_pListbook->ChangeSelection(static_cast<size_t>(page));
    CallAfter([this] { GrowToPages(); });  // no page-change event for this
}

void SchedulesDialog::OnTitleTextChanged(wxCommandEvent&)
{
    SetTitle(m_Model.WindowTitle(m_pTitleText->GetValue()));
}

void SchedulesDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void SchedulesDialog::Uncheck(wxCheckBox* box)
{
    box->SetValue(false);
}

void SchedulesDialog::ChooseType(wxCheckBox* chosen)
{
    for (wxCheckBox* box : {m_pFullBackupCheck, m_pMirrorBackupCheck, m_pDifferentialBackupCheck,
                            m_pIncrementalBackupCheck, m_pBackupTestCheck})
        if (box != chosen)
            box->SetValue(false);
}

void SchedulesDialog::ChooseKind(wxCheckBox* chosen, bool fromLink)
{
    if (fromLink)
        chosen->SetValue(true);
    for (wxCheckBox* box : {m_pOneTimeCheck, m_pDailyCheck, m_pWeeklyCheck, m_pMonthlyCheck})
        if (box != chosen)
            box->SetValue(false);
    EnableWhenSections();
}

void SchedulesDialog::ChooseFrequency(bool weekly, bool repeat)
{
    wxCheckBox* other = weekly ? (repeat ? m_pWeeklyRunOnceCheck : m_pWeeklyRepeatCheck)
                               : (repeat ? m_pDailyRunOnceCheck : m_pDailyRepeatCheck);
    other->SetValue(false);
    EnableRow(weekly ? m_pWeeklyStep : m_pDailyStep, repeat);
}

void SchedulesDialog::ShowCountUnits()
{
    // The English texts have one form; other languages take the count's.
    const std::pair<wxStaticText*, wxString> units[] = {
        {m_pDailyDaysUnit, wxPLURAL("days", "days", CountOf(m_pDailyRepeatDaysText))},
        {m_pWeeklyWeeksOnLabel, wxPLURAL("weeks on:", "weeks on:", CountOf(m_pWeeklyRepeatWeeksText))}};
    for (const auto& [label, text] : units)
        if (label->GetLabel() != text) {
            label->SetLabel(text);
            if (wxSizer* row = label->GetContainingSizer())
                row->Layout();
        }
}

void SchedulesDialog::TickMonthDays()
{
    std::vector<bool> ticked(m_MonthDayChecks.size() + 1, false);
    for (const wxString& piece : wxSplit(m_pMonthDaysText->GetValue(), ',', '\0')) {
        unsigned long day = 0;
        if (wxString(piece).Trim(true).Trim(false).ToULong(&day) && day >= 1 && day < ticked.size())
            ticked[day] = true;
    }
    for (size_t day = 1; day < ticked.size(); ++day)
        m_MonthDayChecks[day - 1]->SetValue(ticked[day]);
}

void SchedulesDialog::WriteMonthDays()
{
    wxString days;
    for (size_t day = 0; day < m_MonthDayChecks.size(); ++day)
        if (m_MonthDayChecks[day]->GetValue())
            days += wxString::Format(days.empty() ? "%zu" : ",%zu", day + 1);
    m_pMonthDaysText->SetValue(days);
}

void SchedulesDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    if (event.GetEventObject() != m_pSaveButton)
        return;
    // Save stays offered: pressing it shows the refusal at the field to correct. Once a kind
    // is chosen, the note says everything its rows still lack, not only the first.
    const wxString note = MissingWhen(ReadWhen());
    if (m_WhenNote->GetLabel() != note || m_WhenNote->IsShown() == note.empty()) {
        m_WhenNote->SetLabel(note);
        m_pWhenScroll->GetSizer()->Show(m_WhenNoteRow, !note.empty(), true);
        m_pWhenScroll->FitInside();
        m_pWhenScroll->Layout();
    }
}

wxString SchedulesDialog::MissingWhen(ScheduleWhen when)
{
    if (when.Kind == ScheduleKind::None)
        return wxEmptyString;  // the kinds' own hint asks for one
    wxArrayString lines;
    // Each refusal in turn, as if the user had mended the one before.
    for (int step = 0; step < 8; ++step) {
        const auto missing = ScheduleEditorModel::CheckWhen(when);
        if (!missing)
            break;
        lines.push_back(missing->Message);
        switch (missing->Target) {
        case ScheduleTarget::DailyRunOnce: when.Daily.RunOnce = true; break;
        case ScheduleTarget::WeeklyRunOnce: when.Weekly.RunOnce = true; break;
        case ScheduleTarget::DailyRepeatDays: when.Daily.Count = "1"; break;
        case ScheduleTarget::WeeklyRepeatWeeks: when.Weekly.Count = "1"; break;
        case ScheduleTarget::DailyIntervalHour: when.Daily.Interval = {"1", "0"}; break;
        case ScheduleTarget::WeeklyIntervalHour: when.Weekly.Interval = {"1", "0"}; break;
        case ScheduleTarget::Monday: when.Weekdays[0] = true; break;
        case ScheduleTarget::January: when.Months[0] = true; break;
        case ScheduleTarget::MonthDays: when.MonthDays = "1"; break;
        default: step = 8; break;
        }
    }
    return wxJoin(lines, '\n', '\0');
}

void SchedulesDialog::TimeTyped(wxTextCtrl* text, wxSpinButton* spin, int maximum)
{
    const int value = ScheduleEditorModel::ReadTimeField(text->GetValue(), maximum);
    if (StringToUInt64(text->GetValue()) > static_cast<uint64_t>(maximum))
        text->SetValue(wxString::Format("%d", maximum));
    spin->SetValue(value);
}

void SchedulesDialog::TimeSpun(wxTextCtrl* text, wxSpinButton* spin)
{
    text->SetValue(wxString::Format("%02d", spin->GetValue()));
}

void SchedulesDialog::EnableWhenSections()
{
    const bool oneTime = m_pOneTimeCheck->GetValue();
    EnableAll({m_pOneTimeDate, m_pOneTimeHourText, m_pOneTimeHourSpin, m_pOneTimeMinuteText, m_pOneTimeMinuteSpin},
           oneTime);
    const bool daily = m_pDailyCheck->GetValue();
    EnableAll({m_pDailyRunOnceCheck, m_pDailyRepeatCheck, m_pDailyDate, m_pDailyHourText, m_pDailyHourSpin,
            m_pDailyMinuteText, m_pDailyMinuteSpin, m_pDailyRepeatDaysText},
           daily);
    EnableRow(m_pDailyStep, daily && m_pDailyRepeatCheck->GetValue());
    const bool weekly = m_pWeeklyCheck->GetValue();
    EnableAll({m_pWeeklyRunOnceCheck, m_pWeeklyRepeatCheck, m_pWeeklyDate, m_pWeeklyHourText, m_pWeeklyHourSpin,
            m_pWeeklyMinuteText, m_pWeeklyMinuteSpin, m_pWeeklyRepeatWeeksText, m_pMondayCheck, m_pTuesdayCheck,
            m_pWednesdayCheck, m_pThursdayCheck, m_pFridayCheck, m_pSaturdayCheck, m_pSundayCheck},
           weekly);
    EnableRow(m_pWeeklyStep, weekly && m_pWeeklyRepeatCheck->GetValue());
    const bool monthly = m_pMonthlyCheck->GetValue();
    for (wxCheckBox* day : m_MonthDayChecks)
        day->Enable(monthly);
    EnableAll({m_pMonthlyDate, m_pMonthlyHourText, m_pMonthlyHourSpin, m_pMonthlyMinuteText, m_pMonthlyMinuteSpin,
            m_pJanuaryCheck, m_pFebruaryCheck, m_pMarchCheck, m_pAprilCheck, m_pMayCheck, m_pJuneCheck,
            m_pJulyCheck, m_pAugustCheck, m_pSeptemberCheck, m_pOctoberCheck, m_pNovemberCheck, m_pDecemberCheck},
           monthly);
    ShowWhenSections();
}

void SchedulesDialog::ShowKindMarks()
{
    for (auto [box, link] : {std::pair{m_pOneTimeCheck, m_pOneTimeLink}, std::pair{m_pDailyCheck, m_pDailyLink},
                             std::pair{m_pWeeklyCheck, m_pWeeklyLink}, std::pair{m_pMonthlyCheck, m_pMonthlyLink}})
        link->SetBitmap(RadioMark(link, box->GetValue()));
}

void SchedulesDialog::ShowWhenSections()
{
    ShowKindMarks();
    wxSizer* content = m_pWhenScroll->GetSizer();
    content->Show(m_pOneTimeSection, m_pOneTimeCheck->GetValue(), true);
    content->Show(m_pDailySection, m_pDailyCheck->GetValue(), true);
    content->Show(m_pWeeklySection, m_pWeeklyCheck->GetValue(), true);
    content->Show(m_pMonthlySection, m_pMonthlyCheck->GetValue(), true);
    // A rule with nothing under it reads as a missing part.
    m_pWhenRule->Show(m_pOneTimeCheck->GetValue() || m_pDailyCheck->GetValue() || m_pWeeklyCheck->GetValue() ||
                      m_pMonthlyCheck->GetValue());
    if (IsShown())
        DialogParts::GrowToContentWidth(this, m_pWhenScroll);
    else
        m_pWhenScroll->FitInside();
    m_pWhenScroll->Layout();
}

wxWindow* SchedulesDialog::TargetWindow(ScheduleTarget target)
{
    switch (target) {
    case ScheduleTarget::Dialog: return this;
    case ScheduleTarget::Title: return m_pTitleText;
    case ScheduleTarget::Description: return m_pDescriptionText;
    case ScheduleTarget::TestMostRecent: return m_pTestMostRecentCheck;
    case ScheduleTarget::OneTime: return m_pOneTimeCheck;
    case ScheduleTarget::DailyRunOnce: return m_pDailyRunOnceCheck;
    case ScheduleTarget::DailyRepeatDays: return m_pDailyRepeatDaysText;
    case ScheduleTarget::DailyIntervalHour: return m_pDailyIntervalHourText;
    case ScheduleTarget::WeeklyRunOnce: return m_pWeeklyRunOnceCheck;
    case ScheduleTarget::WeeklyRepeatWeeks: return m_pWeeklyRepeatWeeksText;
    case ScheduleTarget::WeeklyIntervalHour: return m_pWeeklyIntervalHourText;
    case ScheduleTarget::Monday: return m_pMondayCheck;
    case ScheduleTarget::January: return m_pJanuaryCheck;
    case ScheduleTarget::MonthDays: return m_MonthDayChecks.front();
    }
    return this;
}

void SchedulesDialog::ShowPrompt(const SchedulePrompt& prompt, bool whatPage)
{
    if (prompt.Page)
        SelectPage(*prompt.Page);
    DialogParts::ShowTip(prompt.TipTitle, prompt.Message, TargetWindow(prompt.Target), wxICON_WARNING,
                         !whatPage                                  ? wxTipKind_Top
                         : prompt.Target == ScheduleTarget::Dialog ? wxTipKind_None
                                                                    : wxTipKind_BottomRight);
}

void SchedulesDialog::OnValidateBasicsPage(wxCommandEvent&)
{
    if (const auto prompt = ScheduleEditorModel::CheckBasics(m_pTitleText->GetValue(), m_pDescriptionText->GetText())) {
        ShowPrompt(*prompt, false);
        return;
    }
    SelectPage(SchedulePage::What);
}

void SchedulesDialog::OnValidateWhatPage(wxCommandEvent&)
{
    if (const auto prompt = ScheduleEditorModel::CheckWhat(ReadWhat())) {
        ShowPrompt(*prompt, true);
        return;
    }
    SelectPage(SchedulePage::When);
}

void SchedulesDialog::OnSave(wxCommandEvent&)
{
    const auto prompt = m_Model.Save(m_pTitleText->GetValue(), m_pDescriptionText->GetText(), ReadWhat(), ReadWhen());
    if (prompt) {
        ShowPrompt(*prompt, prompt->Page == SchedulePage::What);
        return;
    }
    EndModal(wxID_OK);
}
