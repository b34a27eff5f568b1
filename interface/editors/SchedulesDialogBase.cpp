#include "interface/editors/SchedulesDialogBase.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/commandlinkbutton.h>
#include <wx/datectrl.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/panel.h>
#include <wx/renderer.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include <algorithm>
#include <utility>

#include "interface/app/PersistentWindows.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DayPicker.h"
#include "interface/common/DialogParts.h"

using namespace DialogParts;

namespace {

constexpr int kGap = 5;  // between related controls, and the pages' left edge

wxCheckBox* Check(wxWindow* parent, const char* text)
{
    auto* box = new wxCheckBox(parent, wxID_ANY, text[0] ? T(text) : wxString());
    SetFontKeepingRoom(box, UiFont(11));
    box->SetValue(false);
    return box;
}

wxTextCtrl* NumberText(wxWindow* parent, const char* text, bool narrow)
{
    const wxSize size = narrow ? wxSize(parent->ConvertDialogToPixels(wxSize(30, 0)).x, -1) : wxDefaultSize;
    auto* field = new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, size, wxTE_PROCESS_ENTER | wxTE_CENTRE);
    field->SetFont(UiFont(11));
    return field;
}

wxSpinButton* Spin(wxWindow* parent, int maximum, int value)
{
    auto* spin = new wxSpinButton(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    spin->SetRange(0, maximum);
    spin->SetValue(value);
    return spin;
}

// Hour text, "hr", hour spin, minute text, "min", minute spin.
wxBoxSizer* TimeGroup(wxWindow* parent, wxTextCtrl*& hour, wxSpinButton*& hourSpin, wxTextCtrl*& minute,
                      wxSpinButton*& minuteSpin, int hourValue)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    hour = NumberText(parent, "10", true);
    // From the field column's edge, as the date and count fields above and below it.
    row->Add(hour, 0, wxTOP | wxBOTTOM | wxRIGHT | wxALIGN_CENTER_VERTICAL, 2);
    row->Add(Label(parent, "hr"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    hourSpin = Spin(parent, 23, hourValue);
    row->Add(hourSpin, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    minute = NumberText(parent, "10", true);
    row->Add(minute, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->Add(Label(parent, "min"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    minuteSpin = Spin(parent, 59, 0);
    row->Add(minuteSpin, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    return row;
}

wxDatePickerCtrl* DatePicker(wxWindow* parent)
{
    // Day first with the year's four digits, as the program writes dates.
    auto* picker = new DayPicker(parent, wxDateTime::Today(), wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    picker->SetFont(UiFont(11));
    return picker;
}

// A field label of an already translated text: one translated in a context of its own,
// so that languages can tell apart two rows that English names alike.
wxStaticText* BoldText(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    label->SetFont(UiFont(11, wxFONTWEIGHT_BOLD));
    return label;
}

constexpr int kDescriptionLines = 5;  // a description's field: a few words, and room
constexpr int kEntryTextInset = 8;    // inside the frame's own pixel

wxBoxSizer* Row(std::initializer_list<wxWindow*> windows)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* window : windows)
        row->Add(window, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    return row;
}

}  // namespace

SchedulesDialogBase::SchedulesDialogBase(wxWindow* parent, wxWindowID, const wxString& title, const wxPoint& pos,
                                         const wxSize& size, long)
    : wxDialog(parent, wxID_ANY, title, pos, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("SchedulesDialogIcon"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pListbook = new wxListbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_LEFT, "ListBook");
    m_pListbook->AssignImageList(new wxImageList(48, 48, true));
    DialogParts::CentrePageTitles(m_pListbook);
    top->Add(m_pListbook, 1, wxEXPAND | wxALL, 5);
    SetSizer(top);

    BuildBasics();
    BuildWhat();
    BuildWhen();

    for (auto [control, name] : std::initializer_list<std::pair<wxWindow*, const char*>>{
             {m_pTitleText, "TitleText"},
             {m_pDescriptionText, "DescriptionText"},
             {m_pBasicsCancelButton, "BasicsCancelButton"},
             {m_pBasicsNextButton, "BasicsNextButton"},
             {m_pFullBackupCheck, "FullBackupCheck"},
             {m_pMirrorBackupCheck, "MirrorBackupCheck"},
             {m_pMirrorOnlyChangesCheck, "MirrorOnlyChangesCheck"},
             {m_pKeepMultipleVersionsCheck, "KeepMultipleVersionsCheck"},
             {m_pDifferentialBackupCheck, "DifferentialBackupCheck"},
             {m_pIncrementalBackupCheck, "IncrementalBackupCheck"},
             {m_pBackupTestCheck, "BackupTestCheck"},
             {m_pTestMostRecentCheck, "TestMostRecentCheck"},
             {m_pTestAllCheck, "TestAllCheck"},
             {m_pWhatCancelButton, "WhatCancelButton"},
             {m_pWhatBackButton, "WhatBackButton"},
             {m_pWhatNextButton, "WhatNextButton"},
             {m_pOneTimeCheck, "OneTimeCheck"},
             {m_pOneTimeLink, "OneTimeLink"},
             {m_pOneTimeDate, "OneTimeDate"},
             {m_pDailyDate, "DailyDate"},
             {m_pWeeklyDate, "WeeklyDate"},
             {m_pMonthlyDate, "MonthlyDate"},
             {m_pOneTimeHourText, "OneTimeHourText"},
             {m_pOneTimeMinuteText, "OneTimeMinuteText"},
             {m_pDailyCheck, "DailyCheck"},
             {m_pDailyLink, "DailyLink"},
             {m_pWeeklyCheck, "WeeklyCheck"},
             {m_pWeeklyLink, "WeeklyLink"},
             {m_pMonthlyCheck, "MonthlyCheck"},
             {m_pMonthlyLink, "MonthlyLink"},
             {m_pWeeklyRunOnceCheck, "WeeklyRunOnceCheck"},
             {m_pWeeklyRepeatCheck, "WeeklyRepeatCheck"},
             {m_pMondayCheck, "MondayCheck"},
             {m_pJanuaryCheck, "JanuaryCheck"},
             {m_pMonthDaysText, "MonthDaysText"},
             {m_pDailyRunOnceCheck, "DailyRunOnceCheck"},
             {m_pDailyRepeatCheck, "DailyRepeatCheck"},
             {m_pDailyHourText, "DailyHourText"},
             {m_pDailyMinuteText, "DailyMinuteText"},
             {m_pDailyHourSpin, "DailyHourSpin"},
             {m_pDailyIntervalHourText, "DailyIntervalHourText"},
             {m_pDailyIntervalMinuteText, "DailyIntervalMinuteText"},
             {m_pDailyRepeatDaysText, "DailyRepeatDaysText"},
             {m_pWeeklyRepeatWeeksText, "WeeklyRepeatWeeksText"},
             {m_pWeeklyIntervalHourText, "WeeklyIntervalHourText"},
             {m_pWhenCancelButton, "WhenCancelButton"},
             {m_pWhenBackButton, "WhenBackButton"},
             {m_pSaveButton, "SaveButton"}})
        control->SetName(name);

    RegisterAndRestore(m_pListbook);
    SetName("SchedulesDialogBase");
    SetMinClientSize(wxSize(450, 450));
    // The size of the largest page, within the screen's work area: the What page's whole
    // list, or the When page with its tallest kind's section (with several kinds chosen at
    // once, the When page scrolls).
    wxSizer* when = m_pWhenScroll->GetSizer();
    wxSizer* const sections[] = {m_pOneTimeSection, m_pDailySection, m_pWeeklySection, m_pMonthlySection};
    wxSize whenContent;
    when->Show(m_WhenNoteRow, true, true);  // room for what the page may still lack
    m_WhenNote->SetLabel("Xg\nXg");  // a kind lacks at most two things at once as shipped
    for (wxSizer* shown : sections) {
        for (wxSizer* section : sections)
            when->Show(section, section == shown, true);
        whenContent.IncTo(when->CalcMin());
    }
    for (wxSizer* section : sections)
        when->Show(section, true, true);
    when->Show(m_WhenNoteRow, false, true);
    m_WhenNote->SetLabel(wxEmptyString);
    whenContent.y += 3 * kGap;  // the note and the kinds measure a little taller once shown
    const wxSize bar(std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), 0), 0);
    m_pWhenScroll->SetMinSize(whenContent + bar);
    m_pWhatScroll->SetMinSize(m_pWhatScroll->GetSizer()->CalcMin() + bar);
    wxSize initialSize = GetSizer()->ComputeFittingWindowSize(this);
    m_pWhenScroll->SetMinSize(wxDefaultSize);
    m_pWhatScroll->SetMinSize(wxDefaultSize);
    const wxRect area = DialogParts::ScreenRoom(this);
    initialSize.DecTo(area.GetSize());
    SetSize(initialSize);
    Layout();
    Centre(wxBOTH);
    RegisterAndRestore(this);

    ConnectEvents();
}

SchedulesDialogBase::~SchedulesDialogBase()
{
    SaveAndUnregister(m_pListbook);
    SaveAndUnregister(this);
    for (auto& unbind : m_Unbind)
        unbind();
}

void SchedulesDialogBase::BuildBasics()
{
    m_pBasicsPage = AddPage(m_pListbook, wxTRANSLATE("Basics"), "BasicSchedules");
    wxWindow* w = m_pBasicsPage;
    auto* page = new wxBoxSizer(wxVERTICAL);
    m_pTitleLabel = Bold(w, "Title");
    page->Add(m_pTitleLabel, 0, wxALL, 5);
    m_pTitleText = new wxTextCtrl(w, wxID_ANY, wxEmptyString);  // left-aligned as every entry
    m_pTitleText->SetFont(UiFont(11));
    page->Add(m_pTitleText, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 5);
    // What the name is for, under its field in the text's own colour (grey reads as disabled).
    auto* titleUse = Label(w, "The name this schedule has in the job's list of schedules.");
    titleUse->SetFont(UiFont(10));
    page->Add(titleUse, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    m_pDescriptionLabel = Bold(w, "Description");
    page->AddSpacer(10);  // a field apart from the title's
    page->Add(m_pDescriptionLabel, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    page->AddSpacer(5);
    int lineHeight = 0;
    {
        wxScreenDC dc;
        dc.SetFont(UiFont(11));
        lineHeight = dc.GetCharHeight() + 2;
    }
    // Framed like the title's field, at least a few lines high, and taking the rest of the
    // page's height; its text inset as far as the title's from its border (the theme's entry
    // padding), so the two line up.
    wxWindow* description = FramedEditor(w, wxSize(-1, kDescriptionLines * lineHeight), m_pDescriptionText);
    m_pDescriptionText->SetMinSize(wxSize(-1, kDescriptionLines * lineHeight));
    m_pDescriptionText->SetMarginLeft(w->FromDIP(kEntryTextInset));
    m_pDescriptionText->SetMarginRight(w->FromDIP(kEntryTextInset));
    page->Add(description, 1, wxLEFT | wxRIGHT | wxEXPAND, 5);
    auto* descriptionUse = Label(w, "A few words on what this schedule does, for whoever edits the job later.");
    descriptionUse->SetFont(UiFont(10));
    page->Add(descriptionUse, 0, wxALL, 5);
    page->AddSpacer(10);  // the hint apart from the page's buttons
    AddPageFoot(w, page, m_pBasicsCancelButton, nullptr, m_pBasicsNextButton);
    m_pBasicsPage->SetSizer(page);
}

void SchedulesDialogBase::BuildWhat()
{
    m_pWhatPage = AddPage(m_pListbook, wxTRANSLATE("What"), "WhatSchedule");
    auto* page = new wxBoxSizer(wxVERTICAL);
    m_pWhatScroll = Scrolled(m_pWhatPage);
    wxWindow* w = m_pWhatScroll;
    auto* content = new wxBoxSizer(wxVERTICAL);
    m_pWhatHeading = Bold(w, "What type of schedule is this?");
    // Headings start at the left edge, as the groups under them do.
    content->Add(m_pWhatHeading, 0, wxALL, 5);
    content->AddSpacer(kGap);  // the question apart from its answers' headings
    // A group's rows indented under its heading, unframed: a frame with no caption only
    // adds uneven room above its first row.
    auto group = [&](std::initializer_list<wxSizer*> rows) {
        auto* box = new wxBoxSizer(wxVERTICAL);
        for (wxSizer* row : rows)
            box->Add(row, 0, wxEXPAND, 0);
        content->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 2 * kGap);
    };

    m_pFullGroupLabel = Bold(w, "Backup everything");
    content->Add(m_pFullGroupLabel, 0, wxALL, 5);
    m_pFullBackupCheck = Check(w, wxTRANSLATE("I want to create a schedule that runs a full backup"));
    m_pMirrorBackupCheck = Check(w, wxTRANSLATE("I want to create a schedule that runs a mirror backup"));
    m_pMirrorOnlyChangesCheck = Check(w, wxTRANSLATE("Mirror only the changes"));
    m_pKeepMultipleVersionsCheck = Check(w, wxTRANSLATE("Keep multiple versions"));
    // The mirror's options under its box, from where its text starts.
    auto* mirrorOptions = new wxBoxSizer(wxHORIZONTAL);
    mirrorOptions->AddSpacer(wxRendererNative::Get().GetCheckBoxSize(w).x + kGap);
    mirrorOptions->Add(m_pMirrorOnlyChangesCheck, 0, wxALL, 5);
    mirrorOptions->Add(m_pKeepMultipleVersionsCheck, 0, wxALL, 5);
    group({Row({m_pFullBackupCheck}), Row({m_pMirrorBackupCheck}), mirrorOptions});

    // One heading in one face, as the others: its two texts joined.
    content->Add(new wxStaticText(w, wxID_ANY, T("Backup only the changes since the last") + " " + T("full backup")),
                 0, wxALL, 5);
    content->GetItem(content->GetItemCount() - 1)->GetWindow()->SetFont(UiFont(11, wxFONTWEIGHT_BOLD));
    m_pDifferentialBackupCheck = Check(w, wxTRANSLATE("I want to create a schedule that runs a differential backup"));
    group({Row({m_pDifferentialBackupCheck})});

    content->Add(Bold(w, "Backup only the changes since the last backup"), 0, wxALL, 5);
    m_pIncrementalBackupCheck = Check(w, wxTRANSLATE("I want to create a schedule that runs an incremental backup"));
    group({Row({m_pIncrementalBackupCheck})});

    m_pTestGroupLabel = Bold(w, "Test my backups");
    content->Add(m_pTestGroupLabel, 0, wxALL, 5);
    m_pBackupTestCheck = Check(w, wxTRANSLATE("I want to create a schedule that runs a backup test"));
    m_pTestScopeLabel = Label(w, "I want this schedule to test:");
    m_pTestMostRecentCheck = Check(w, wxTRANSLATE("Only the most recent backup"));
    m_pTestAllCheck = Check(w, wxTRANSLATE("All my backups"));
    // The scope under the test's box, from where its text starts, as the mirror's options.
    auto indented = [&](wxSizer* row) {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->AddSpacer(wxRendererNative::Get().GetCheckBoxSize(w).x + kGap);
        sizer->Add(row, 0, 0, 0);
        return sizer;
    };
    group({Row({m_pBackupTestCheck}), indented(Row({m_pTestScopeLabel})),
           indented(Row({m_pTestMostRecentCheck, m_pTestAllCheck}))});

    m_pWhatScroll->SetSizer(content);
    // Its content starts at the page's edge, as the Basics page's and the buttons' below.
    page->Add(m_pWhatScroll, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 5);
    AddPageFoot(m_pWhatPage, page, m_pWhatCancelButton, &m_pWhatBackButton, m_pWhatNextButton);
    m_pWhatPage->SetSizer(page);
}

void SchedulesDialogBase::BuildWhen()
{
    m_pWhenPage = AddPage(m_pListbook, wxTRANSLATE("When"), "SchedulesWhen");
    auto* page = new wxBoxSizer(wxVERTICAL);
    m_pWhenScroll = Scrolled(m_pWhenPage);
    m_pWhenScroll->SetScrollRate(0, 5);  // fits its width: only the chosen kind's rows below
    wxWindow* w = m_pWhenScroll;
    auto* content = new wxBoxSizer(wxVERTICAL);
    m_pWhenHeading = Bold(w, "When should this schedule run?");
    content->Add(m_pWhenHeading, 0, wxALL, kGap);

    auto* kinds = new wxFlexGridSizer(2, 2, kGap, kGap);
    kinds->AddGrowableCol(0, 1);
    kinds->AddGrowableCol(1, 1);
    // One control per kind: the link chooses and shows the choice (SchedulesDialog draws a
    // radio mark on it); its box keeps the state out of sight.
    auto kind = [&](wxCheckBox*& box, wxCommandLinkButton*& link, const char* label, const char* note) {
        box = Check(w, "");
        box->Hide();
        // Content at the left edge: centred, the four labels would start at four places.
        // Unframed: with its radio mark it reads as one choice, not a mark inside a button.
        link = new wxCommandLinkButton(w, wxID_ANY, T(label), T(note), wxDefaultPosition, wxDefaultSize,
                                       wxBU_LEFT | wxBORDER_NONE);
        // Unframed, the toolkit gives it no room around its lines: as much as a button has.
        link->SetMinSize(wxSize(-1, link->GetBestSize().y + w->FromDIP(kGap)));
        kinds->Add(link, 1, wxEXPAND, 0);
    };
    kind(m_pOneTimeCheck, m_pOneTimeLink, wxTRANSLATE("One time"), wxTRANSLATE("Run this schedule only once"));
    kind(m_pDailyCheck, m_pDailyLink, wxTRANSLATE("Daily"), wxTRANSLATE("Run this schedule every day"));
    kind(m_pWeeklyCheck, m_pWeeklyLink, wxTRANSLATE("Weekly"), wxTRANSLATE("Run this schedule weekly"));
    kind(m_pMonthlyCheck, m_pMonthlyLink, wxTRANSLATE("Monthly"), wxTRANSLATE("Run this schedule on these days"));
    content->Add(kinds, 0, wxALL | wxEXPAND, kGap);
    m_pWhenRule = new wxStaticLine(w);  // between the kinds and the chosen kind's rows
    content->Add(m_pWhenRule, 0, wxALL | wxEXPAND, kGap);

    // Each kind's rows: a heading, then labels on the left of their fields. Only the
    // chosen kind's section is shown (SchedulesDialog::ShowWhenSection).
    auto section = [&](wxStaticText*& heading, const char* title) {
        auto* rows = new wxBoxSizer(wxVERTICAL);
        heading = Bold(w, title);
        rows->Add(heading, 0, wxALL, kGap);
        content->Add(rows, 0, wxEXPAND, 0);
        return rows;
    };
    auto form = [&](wxSizer* rows) {
        auto* grid = new wxFlexGridSizer(2, kGap, 2 * kGap);
        rows->Add(grid, 0, wxALL, kGap);
        return grid;
    };
    std::vector<wxStaticText*> fieldLabels;
    auto field = [&](wxFlexGridSizer* grid, const char* label, wxWindow* window) {
        fieldLabels.push_back(Bold(w, label));
        grid->Add(fieldLabels.back(), 0, wxALIGN_CENTER_VERTICAL, 0);
        grid->Add(window, 0, wxALIGN_CENTER_VERTICAL, 0);
    };
    auto fields = [&](wxFlexGridSizer* grid, wxStaticText* label, wxSizer* sizer) {
        fieldLabels.push_back(label);
        grid->Add(fieldLabels.back(), 0, wxALIGN_CENTER_VERTICAL, 0);
        grid->Add(sizer, 0, wxALIGN_CENTER_VERTICAL, 0);
    };

    // One time
    m_pOneTimeSection = section(m_pOneTimeLabel, wxTRANSLATE("One time:"));
    auto* oneTime = form(m_pOneTimeSection);
    m_pOneTimeDate = DatePicker(w);
    field(oneTime, wxTRANSLATE("Run on:"), m_pOneTimeDate);
    fields(oneTime, BoldText(w, TC("one-time start", "Start at:")),
           TimeGroup(w, m_pOneTimeHourText, m_pOneTimeHourSpin, m_pOneTimeMinuteText, m_pOneTimeMinuteSpin, 10));

    // Daily and weekly share their layout: the day or week step under the start, then how
    // often it runs on such a day, then the repeat step within the day. Every row keeps to
    // the one label column; the weekdays start in the controls column, under the week step.
    auto repeating = [&](wxStaticText*& label, const char* title, wxCheckBox*& once, wxCheckBox*& repeat,
                         wxDatePickerCtrl*& date, wxTextCtrl*& hour, wxSpinButton*& hourSpin, wxTextCtrl*& minute,
                         wxSpinButton*& minuteSpin, wxTextCtrl*& intervalHour, wxSpinButton*& intervalHourSpin,
                         wxTextCtrl*& intervalMinute, wxSpinButton*& intervalMinuteSpin, wxTextCtrl*& count,
                         wxStaticText*& unit, const wxString& unitText, wxFlexGridSizer*& grid, wxSizer*& stepRow,
                         const std::function<void(wxFlexGridSizer*)>& afterCount) {
        wxBoxSizer* rows = section(label, title);
        grid = form(rows);
        date = DatePicker(w);
        field(grid, wxTRANSLATE("Start on:"), date);
        fields(grid, Bold(w, "Start at:"), TimeGroup(w, hour, hourSpin, minute, minuteSpin, 10));
        count = NumberText(w, "1", true);
        auto* counted = new wxBoxSizer(wxHORIZONTAL);
        counted->Add(count, 0, wxALIGN_CENTER_VERTICAL, 0);
        unit = new wxStaticText(w, wxID_ANY, unitText);  // SchedulesDialog gives it the count's form
        unit->SetFont(UiFont(11));
        counted->Add(unit, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, kGap);
        fields(grid, Bold(w, "Repeat every:"), counted);
        if (afterCount)
            afterCount(grid);

        // The second part of the form: its label column as wide as the first's.
        auto* daily = new wxFlexGridSizer(2, kGap, 2 * kGap);
        rows->Add(daily, 0, wxLEFT | wxRIGHT | wxBOTTOM, kGap);
        once = Check(w, wxTRANSLATE("Run once"));
        repeat = Check(w, wxTRANSLATE("Repeat"));
        auto* frequency = new wxBoxSizer(wxVERTICAL);
        frequency->Add(once, 0, wxBOTTOM, kGap);
        frequency->Add(repeat, 0, 0, 0);
        auto* frequencyLabel = Bold(w, "On each day it runs:");
        fieldLabels.push_back(frequencyLabel);
        daily->Add(frequencyLabel, 0, wxALIGN_TOP | wxTOP, 2);
        daily->Add(frequency, 0, 0, 0);
        // The repeat step within the day: a field of the form as well, greyed with its label
        // while Repeat is off (SchedulesDialog::EnableRow).
        auto* step = new wxBoxSizer(wxHORIZONTAL);
        fieldLabels.push_back(BoldText(w, TC("repeat within the day", "Repeat every:")));
        step->Add(fieldLabels.back(), 0, wxALIGN_CENTER_VERTICAL, 0);
        step->Add(TimeGroup(w, intervalHour, intervalHourSpin, intervalMinute, intervalMinuteSpin, 0), 0,
                  wxLEFT | wxALIGN_CENTER_VERTICAL, 2 * kGap);
        rows->Add(step, 0, wxLEFT | wxRIGHT | wxBOTTOM, kGap);
        stepRow = step;
        return rows;
    };
    wxFlexGridSizer* dailyGrid = nullptr;
    wxFlexGridSizer* weeklyGrid = nullptr;
    m_pDailySection = repeating(m_pDailyLabel, wxTRANSLATE("Daily:"), m_pDailyRunOnceCheck, m_pDailyRepeatCheck,
                                m_pDailyDate, m_pDailyHourText, m_pDailyHourSpin, m_pDailyMinuteText,
                                m_pDailyMinuteSpin, m_pDailyIntervalHourText, m_pDailyIntervalHourSpin,
                                m_pDailyIntervalMinuteText, m_pDailyIntervalMinuteSpin, m_pDailyRepeatDaysText,
                                m_pDailyDaysUnit, wxPLURAL("days", "days", 1), dailyGrid, m_pDailyStep, nullptr);
    // The weekdays right under the week step, where every other control starts.
    const auto weekdays = [&](wxFlexGridSizer* grid) {
        auto* days = new wxBoxSizer(wxHORIZONTAL);
        wxCheckBox** dayBoxes[] = {&m_pMondayCheck, &m_pTuesdayCheck, &m_pWednesdayCheck, &m_pThursdayCheck,
                                   &m_pFridayCheck, &m_pSaturdayCheck, &m_pSundayCheck};
        const char* dayNames[] = {wxTRANSLATE("Mon"), wxTRANSLATE("Tue"), wxTRANSLATE("Wed"), wxTRANSLATE("Thu"),
                                  wxTRANSLATE("Fri"), wxTRANSLATE("Sat"), wxTRANSLATE("Sun")};
        for (size_t day = 0; day < 7; ++day) {
            *dayBoxes[day] = Check(w, dayNames[day]);
            days->Add(*dayBoxes[day], 0, day ? wxLEFT : 0, 2 * kGap);
        }
        grid->AddSpacer(0);
        grid->Add(days, 0, wxALIGN_CENTER_VERTICAL, 0);
    };
    m_pWeeklySection = repeating(m_pWeeklyLabel, wxTRANSLATE("Weekly:"), m_pWeeklyRunOnceCheck,
                                 m_pWeeklyRepeatCheck, m_pWeeklyDate, m_pWeeklyHourText, m_pWeeklyHourSpin,
                                 m_pWeeklyMinuteText, m_pWeeklyMinuteSpin, m_pWeeklyIntervalHourText,
                                 m_pWeeklyIntervalHourSpin, m_pWeeklyIntervalMinuteText,
                                 m_pWeeklyIntervalMinuteSpin, m_pWeeklyRepeatWeeksText, m_pWeeklyWeeksOnLabel,
                                 wxPLURAL("weeks on:", "weeks on:", 1), weeklyGrid, m_pWeeklyStep, weekdays);

    // Monthly: months and days are fields of the one form, as the start is.
    m_pMonthlySection = section(m_pMonthlyLabel, wxTRANSLATE("Monthly:"));
    auto* monthly = form(m_pMonthlySection);
    m_pMonthlyDate = DatePicker(w);
    field(monthly, wxTRANSLATE("Start on:"), m_pMonthlyDate);
    fields(monthly, Bold(w, "Start at:"),
           TimeGroup(w, m_pMonthlyHourText, m_pMonthlyHourSpin, m_pMonthlyMinuteText, m_pMonthlyMinuteSpin, 10));
    auto* months = new wxGridSizer(4, kGap, 2 * kGap);
    wxCheckBox** monthBoxes[] = {&m_pJanuaryCheck, &m_pFebruaryCheck, &m_pMarchCheck,     &m_pAprilCheck,
                                 &m_pMayCheck,     &m_pJuneCheck,     &m_pJulyCheck,      &m_pAugustCheck,
                                 &m_pSeptemberCheck, &m_pOctoberCheck, &m_pNovemberCheck, &m_pDecemberCheck};
    const char* monthNames[] = {wxTRANSLATE("January"), wxTRANSLATE("February"), wxTRANSLATE("March"),
                                wxTRANSLATE("April"),   wxTRANSLATE("May"),      wxTRANSLATE("June"),
                                wxTRANSLATE("July"),    wxTRANSLATE("August"),   wxTRANSLATE("September"),
                                wxTRANSLATE("October"), wxTRANSLATE("November"), wxTRANSLATE("December")};
    for (size_t month = 0; month < 12; ++month) {
        *monthBoxes[month] = Check(w, monthNames[month]);
        months->Add(*monthBoxes[month], 0, 0, 0);
    }
    fieldLabels.push_back(Bold(w, "Months:"));
    monthly->Add(fieldLabels.back(), 0, wxALIGN_TOP | wxTOP, 2);
    monthly->Add(months, 0, 0, 0);
    // The days of the month picked from a grid, as the months are; the text field behind it
    // holds them for the editor ("1,15"), out of sight.
    m_pMonthDaysText = new wxTextCtrl(w, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    m_pMonthDaysText->SetFont(UiFont(11));
    m_pMonthDaysText->SetHint(T("Days of the month to run on i.e. 1,2,3,4,5 ( comma separated )"));
    m_pMonthDaysText->Hide();
    content->Add(m_pMonthDaysText, 0, 0, 0);  // outside the section, which shows all it holds
    auto* monthDays = new wxGridSizer(8, kGap, 2 * kGap);
    for (int day = 1; day <= 31; ++day) {
        auto* box = new wxCheckBox(w, wxID_ANY, wxString::Format("%d", day), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, wxString::Format("MonthDay%d", day));
        SetFontKeepingRoom(box, UiFont(11));
        m_MonthDayChecks.push_back(box);
        monthDays->Add(box, 0, 0, 0);
    }
    // The days' grid lines up with the months': two day columns to a month column.
    int dayWidth = 0, monthWidth = 0;
    for (wxCheckBox* box : m_MonthDayChecks)
        dayWidth = std::max(dayWidth, box->GetBestSize().x);
    for (wxCheckBox** box : monthBoxes)
        monthWidth = std::max(monthWidth, (*box)->GetBestSize().x);
    monthWidth = std::max(monthWidth, 2 * dayWidth + 2 * kGap);
    dayWidth = (monthWidth - 2 * kGap) / 2;
    monthWidth = 2 * dayWidth + 2 * kGap;
    for (wxCheckBox* box : m_MonthDayChecks)
        box->SetMinSize(wxSize(dayWidth, -1));
    for (wxCheckBox** box : monthBoxes)
        (*box)->SetMinSize(wxSize(monthWidth, -1));
    fieldLabels.push_back(Bold(w, "Days:"));
    monthly->Add(fieldLabels.back(), 0, wxALIGN_TOP | wxTOP, 2);
    monthly->Add(monthDays, 0, 0, 0);
    // One label column for every kind: the fields stay in place as the chosen kind changes.
    int labelWidth = 0;
    for (wxStaticText* label : fieldLabels)
        labelWidth = std::max(labelWidth, label->GetTextExtent(label->GetLabel()).x);
    for (wxStaticText* label : fieldLabels)
        label->SetMinSize(wxSize(labelWidth, -1));

    // What the page still lacks, under the rows it concerns (only one kind's rows show).
    auto* noteRow = new wxBoxSizer(wxHORIZONTAL);
    noteRow->Add(new wxStaticBitmap(w, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MENU)), 0, wxALIGN_TOP | wxRIGHT, kGap);
    m_WhenNote = new wxStaticText(w, wxID_ANY, wxEmptyString);
    m_WhenNote->SetFont(UiFont(11));
    m_WhenNote->SetName("WhenNote");
    noteRow->Add(m_WhenNote, 0, wxALIGN_CENTER_VERTICAL, 0);
    // Clear of the button row: the note is the page's last word, not a caption of the buttons.
    auto* noteHolder = new wxBoxSizer(wxVERTICAL);
    noteHolder->Add(noteRow, 0, wxBOTTOM, 3 * kGap);
    m_WhenNoteRow = noteHolder;
    content->Add(noteHolder, 0, wxALL, kGap);
    content->Show(noteHolder, false, true);

    m_pWhenScroll->SetSizer(content);
    page->Add(m_pWhenScroll, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, kGap);
    AddPageFoot(m_pWhenPage, page, m_pWhenCancelButton, &m_pWhenBackButton, m_pSaveButton, "Save");
    m_pWhenPage->SetSizer(page);
}

void SchedulesDialogBase::ConnectEvents()
{
    auto link = [this](wxWindow* source, const auto& type, auto handler) {
        source->Bind(type, handler, this);
        m_Unbind.push_back([source, type, handler, this] { source->Unbind(type, handler, this); });
    };
    using Command = void (SchedulesDialogBase::*)(wxCommandEvent&);
    using SpinHandler = void (SchedulesDialogBase::*)(wxSpinEvent&);
    auto button = [link](wxWindow* source, Command handler) { link(source, wxEVT_BUTTON, handler); };
    auto check = [link](wxWindow* source, Command handler) { link(source, wxEVT_CHECKBOX, handler); };
    // Text changed, Enter and maximum length reached (the fields never raise URL events).
    auto text = [link](wxWindow* source, Command handler) {
        for (const wxEventTypeTag<wxCommandEvent>* type : {&wxEVT_TEXT, &wxEVT_TEXT_ENTER, &wxEVT_TEXT_MAXLEN})
            link(source, *type, handler);
    };
    auto spin = [link](wxWindow* source, SpinHandler handler) {
        for (const auto* type : {&wxEVT_SPIN_UP, &wxEVT_SPIN_DOWN, &wxEVT_SPIN})
            link(source, *type, handler);
    };

    link(this, wxEVT_UPDATE_UI, &SchedulesDialogBase::OnUpdateUI);
    link(m_pTitleText, wxEVT_TEXT, &SchedulesDialogBase::OnTitleTextChanged);
    for (wxWindow* cancel : {m_pBasicsCancelButton, m_pWhatCancelButton, m_pWhenCancelButton})
        button(cancel, &SchedulesDialogBase::OnCancel);
    button(m_pBasicsNextButton, &SchedulesDialogBase::OnValidateBasicsPage);
    check(m_pFullBackupCheck, &SchedulesDialogBase::OnFullBackupChecked);
    check(m_pMirrorBackupCheck, &SchedulesDialogBase::OnMirrorBackupChecked);
    check(m_pMirrorOnlyChangesCheck, &SchedulesDialogBase::OnMirrorOnlyChangesChecked);
    check(m_pKeepMultipleVersionsCheck, &SchedulesDialogBase::OnKeepMultipleVersionsChecked);
    check(m_pDifferentialBackupCheck, &SchedulesDialogBase::OnDifferentialBackupChecked);
    check(m_pIncrementalBackupCheck, &SchedulesDialogBase::OnIncrementalBackupChecked);
    check(m_pBackupTestCheck, &SchedulesDialogBase::OnBackupTestChecked);
    check(m_pTestMostRecentCheck, &SchedulesDialogBase::OnTestMostRecentChecked);
    check(m_pTestAllCheck, &SchedulesDialogBase::OnTestAllChecked);
    button(m_pWhatBackButton, &SchedulesDialogBase::OnWhatBack);
    button(m_pWhatNextButton, &SchedulesDialogBase::OnValidateWhatPage);
    check(m_pOneTimeCheck, &SchedulesDialogBase::OnOneTimeChecked);
    button(m_pOneTimeLink, &SchedulesDialogBase::OnOneTimeLinkClicked);
    check(m_pDailyCheck, &SchedulesDialogBase::OnDailyChecked);
    button(m_pDailyLink, &SchedulesDialogBase::OnDailyLinkClicked);
    check(m_pWeeklyCheck, &SchedulesDialogBase::OnWeeklyChecked);
    button(m_pWeeklyLink, &SchedulesDialogBase::OnWeeklyLinkClicked);
    check(m_pMonthlyCheck, &SchedulesDialogBase::OnMonthlyChecked);
    button(m_pMonthlyLink, &SchedulesDialogBase::OnMonthlyLinkClicked);
    text(m_pOneTimeHourText, &SchedulesDialogBase::OnOneTimeHourText);
    spin(m_pOneTimeHourSpin, &SchedulesDialogBase::OnOneTimeHourSpin);
    text(m_pOneTimeMinuteText, &SchedulesDialogBase::OnOneTimeMinuteText);
    spin(m_pOneTimeMinuteSpin, &SchedulesDialogBase::OnOneTimeMinuteSpin);
    check(m_pDailyRunOnceCheck, &SchedulesDialogBase::OnDailyRunOnceChecked);
    check(m_pDailyRepeatCheck, &SchedulesDialogBase::OnDailyRepeatChecked);
    text(m_pDailyHourText, &SchedulesDialogBase::OnDailyHourText);
    spin(m_pDailyHourSpin, &SchedulesDialogBase::OnDailyHourSpin);
    text(m_pDailyMinuteText, &SchedulesDialogBase::OnDailyMinuteText);
    spin(m_pDailyMinuteSpin, &SchedulesDialogBase::OnDailyMinuteSpin);
    text(m_pDailyIntervalHourText, &SchedulesDialogBase::OnDailyIntervalHourText);
    spin(m_pDailyIntervalHourSpin, &SchedulesDialogBase::OnDailyIntervalHourSpin);
    text(m_pDailyIntervalMinuteText, &SchedulesDialogBase::OnDailyIntervalMinuteText);
    spin(m_pDailyIntervalMinuteSpin, &SchedulesDialogBase::OnDailyIntervalMinuteSpin);
    check(m_pWeeklyRunOnceCheck, &SchedulesDialogBase::OnWeeklyRunOnceChecked);
    check(m_pWeeklyRepeatCheck, &SchedulesDialogBase::OnWeeklyRepeatChecked);
    text(m_pWeeklyHourText, &SchedulesDialogBase::OnWeeklyHourText);
    spin(m_pWeeklyHourSpin, &SchedulesDialogBase::OnWeeklyHourSpin);
    text(m_pWeeklyMinuteText, &SchedulesDialogBase::OnWeeklyMinuteText);
    spin(m_pWeeklyMinuteSpin, &SchedulesDialogBase::OnWeeklyMinuteSpin);
    text(m_pWeeklyIntervalHourText, &SchedulesDialogBase::OnWeeklyIntervalHourText);
    spin(m_pWeeklyIntervalHourSpin, &SchedulesDialogBase::OnWeeklyIntervalHourSpin);
    text(m_pWeeklyIntervalMinuteText, &SchedulesDialogBase::OnWeeklyIntervalMinuteText);
    spin(m_pWeeklyIntervalMinuteSpin, &SchedulesDialogBase::OnWeeklyIntervalMinuteSpin);
    text(m_pMonthlyHourText, &SchedulesDialogBase::OnMonthlyHourText);
    spin(m_pMonthlyHourSpin, &SchedulesDialogBase::OnMonthlyHourSpin);
    text(m_pMonthlyMinuteText, &SchedulesDialogBase::OnMonthlyMinuteText);
    spin(m_pMonthlyMinuteSpin, &SchedulesDialogBase::OnMonthlyMinuteSpin);
    button(m_pWhenBackButton, &SchedulesDialogBase::OnWhenBack);
    button(m_pSaveButton, &SchedulesDialogBase::OnSave);
}
