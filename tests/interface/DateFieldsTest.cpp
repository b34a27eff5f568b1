#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "core/jobs/Schedule.h"
#include "interface/editors/DateRangeSelectorDialog.h"
#include "interface/editors/JobWindows.h"
#include "interface/editors/SchedulesDialog.h"
#include "tests/interface/EditorDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/PixelProbe.h"
#include "tests/support/TestSupport.h"

namespace {

void FindPickers(wxWindow* window, std::vector<wxDatePickerCtrl*>& pickers)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* picker = dynamic_cast<wxDatePickerCtrl*>(child))
            pickers.push_back(picker);
        else
            FindPickers(child, pickers);
    }
}

wxComboCtrl* FieldOf(wxDatePickerCtrl* picker)
{
    for (wxWindow* child : picker->GetChildren())
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child))
            return combo;
    return nullptr;
}

// German dates from a locale compiled for the test (the system may have only C), for the
// scope; empty when the system cannot make one.
class GermanDates {
public:
    GermanDates()
    {
        const ToolResult made =
            RunTool({"localedef", "-i", "de_DE", "-f", "UTF-8", (m_Folder.Path() / "de_DE.UTF-8").string()});
        if (made.exitCode != 0 && made.exitCode != 1)  // 1: made, with warnings
            return;
        m_UseFolder.emplace("LOCPATH", m_Folder.Str());
        m_Locale.emplace();
        wxLogNull quiet;  // the catalogues are not looked for
        m_Locale->Init(wxLANGUAGE_GERMAN, wxLOCALE_DONT_LOAD_DEFAULT);
    }

private:
    TempDir m_Folder;
    std::optional<ScopedEnvironment> m_UseFolder;
    std::optional<wxLocale> m_Locale;
};

// Whether `day`'s cell of the calendar is hatched on screen as a day it refuses: the
// hatching crosses the cell's left edge, which for a day it takes is all background.
bool HatchedOnScreen(wxGenericCalendarCtrl* calendar, const wxDateTime& day)
{
    // A hit test lays the calendar out anew each time: a coarse grid finds the cell, then
    // its edges are walked out to one pixel.
    const auto isDay = [&](int x, int y) {
        wxDateTime hit;
        return calendar->HitTest(wxPoint(x, y), &hit) == wxCAL_HITTEST_DAY && hit.IsSameDate(day);
    };
    const wxSize size = calendar->GetClientSize();
    wxPoint inside(-1, -1);
    for (int y = 2; y < size.y && inside.x < 0; y += 6)
        for (int x = 2; x < size.x && inside.x < 0; x += 6)
            if (isDay(x, y))
                inside = wxPoint(x, y);
    if (inside.x < 0) {
        ADD_FAILURE() << day.FormatISODate() << " is not shown";
        return false;
    }
    int left = inside.x, right = inside.x, top = inside.y, bottom = inside.y;
    while (left > 0 && isDay(left - 1, inside.y))
        --left;
    while (right + 1 < size.x && isDay(right + 1, inside.y))
        ++right;
    while (top > 0 && isDay(inside.x, top - 1))
        --top;
    while (bottom + 1 < size.y && isDay(inside.x, bottom + 1))
        ++bottom;
    const wxRect cell(wxPoint(left, top), wxPoint(right, bottom));
    const wxPoint at = calendar->ClientToScreen(cell.GetTopLeft());
    const std::vector<unsigned long> edge = gui::ScreenPixels(at.x + 1, at.y + 1, 3, cell.height - 2);
    return std::any_of(edge.begin(), edge.end(), [&](unsigned long pixel) { return pixel != edge.front(); });
}

}  // namespace

// The date fields of the range selector and the schedule editor write their day as every
// other date of the program, day first ("05/12/2026"), in English (where the locale puts
// the month first) as in German (where it writes "05.12.2026"); the day they hold is the
// one given.
TEST(DateFieldsTest, DateFieldsShowTheDayFirstInEveryLanguage)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const wxDateTime first(5, wxDateTime::Dec, 2026);
    const wxDateTime last(19, wxDateTime::Dec, 2026);
    const struct {
        const char* name;
        std::function<wxTopLevelWindow*()> make;
        std::vector<std::pair<wxString, wxDateTime>> fields;  // shown, held
    } windows[] = {
        {"date range", [&] { return new DateRangeSelectorDialog(gui::Frame(), first, last); },
         {{"05/12/2026", first}, {"19/12/2026", last}}},
        {"schedule editor",
         [&] {
             auto* editor = new SchedulesDialog(gui::Frame());
             BackupSchedule schedule;
             schedule.StartDateTime = first;
             schedule.StartDateTime.SetHour(10);
             editor->LoadBackupSchedule(schedule);
             editor->SelectPage(SchedulePage::When);
             return editor;
         },
         {{"05/12/2026", first}, {"05/12/2026", first}, {"05/12/2026", first}, {"05/12/2026", first}}},
    };
    const struct {
        const char* name;
        bool german;
        const char* localeForm;  // the toolkit's own picker, to see that the locale is in force
    } languages[] = {{"English", false, "12/05/2026"}, {"German", true, "05.12.2026"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.name);
        std::optional<GermanDates> german;
        if (language.german)
            german.emplace();
        auto* plain = new wxDatePickerCtrl(gui::Frame(), wxID_ANY, first);
        const wxString localeForm = FieldOf(plain) ? FieldOf(plain)->GetValue() : wxString();
        plain->Destroy();
        if (localeForm != language.localeForm) {
            ADD_FAILURE() << "the toolkit's picker shows '" << localeForm << "': the locale is not in force";
            continue;
        }
        for (const auto& c : windows) {
            SCOPED_TRACE(c.name);
            wxTopLevelWindow* window = c.make();
            window->Show();
            gui::Settle();
            std::vector<wxDatePickerCtrl*> pickers;
            FindPickers(window, pickers);
            ASSERT_EQ(pickers.size(), c.fields.size());
            for (size_t i = 0; i < pickers.size(); ++i) {
                ASSERT_NE(FieldOf(pickers[i]), nullptr);
                EXPECT_EQ(FieldOf(pickers[i])->GetValue(), c.fields[i].first) << "field " << i;
                EXPECT_TRUE(pickers[i]->GetValue().IsSameDate(c.fields[i].second)) << "field " << i;
            }
            // A field the window shows as text reads as the field does, and is on screen.
            std::vector<wxString> shown;
            for (wxWindow* child : window->GetChildren())
                if (child->GetName() == "ShownDate" && child->IsShownOnScreen())
                    shown.push_back(child->GetLabel());
            if (std::string(c.name) == "date range") {
                ASSERT_EQ(shown.size(), pickers.size());
                for (size_t i = 0; i < pickers.size(); ++i)
                    EXPECT_EQ(shown[i], FieldOf(pickers[i])->GetValue()) << "field " << i;
            }
            window->Destroy();
            gui::Settle();
        }
    }
}

// A schedule's day set, typed or picked on the calendar is read and shown day first; the
// toolkit's own handling would read "05/12/2026" as 12 May in English and not at all in
// German, and put the month first again once the field loses the focus.
TEST(DateFieldsTest, TypedAndPickedDaysAreReadDayFirst)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const struct {
        const char* name;
        bool german;
    } languages[] = {{"English", false}, {"German", true}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.name);
        std::optional<GermanDates> german;
        if (language.german)
            german.emplace();
        auto* editor = new SchedulesDialog(gui::Frame());
        editor->SelectPage(SchedulePage::When);
        editor->Show();
        gui::Settle();
        std::vector<wxDatePickerCtrl*> pickers;
        FindPickers(editor, pickers);
        ASSERT_FALSE(pickers.empty());
        wxDatePickerCtrl* picker = pickers.front();
        wxComboCtrl* field = FieldOf(picker);
        ASSERT_NE(field, nullptr);
        std::vector<wxDateTime> announced;
        picker->Bind(wxEVT_DATE_CHANGED, [&](wxDateEvent& event) {
            announced.push_back(event.GetDate());
            event.Skip();
        });

        picker->SetValue(wxDateTime(19, wxDateTime::Dec, 2026));
        EXPECT_EQ(field->GetValue(), "19/12/2026");

        field->GetTextCtrl()->SetValue("05/12/2026");  // as typed: one text event
        EXPECT_TRUE(picker->GetValue().IsSameDate(wxDateTime(5, wxDateTime::Dec, 2026)));
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_TRUE(announced[0].IsSameDate(wxDateTime(5, wxDateTime::Dec, 2026)));
        field->GetTextCtrl()->SetValue("7/1/202");  // half typed: the day stays
        EXPECT_TRUE(picker->GetValue().IsSameDate(wxDateTime(5, wxDateTime::Dec, 2026)));
        wxFocusEvent lost(wxEVT_KILL_FOCUS, field->GetTextCtrl()->GetId());
        lost.SetEventObject(field->GetTextCtrl());
        field->GetTextCtrl()->GetEventHandler()->ProcessEvent(lost);
        EXPECT_EQ(field->GetValue(), "05/12/2026");
        EXPECT_TRUE(picker->GetValue().IsSameDate(wxDateTime(5, wxDateTime::Dec, 2026)));

        // A day picked on the drop-down calendar.
        auto* calendar = dynamic_cast<wxCalendarCtrl*>(field->GetPopupControl()->GetControl());
        ASSERT_NE(calendar, nullptr);
        field->Popup();
        gui::Settle();
        calendar->SetDate(wxDateTime(9, wxDateTime::Feb, 2027));
        wxCalendarEvent picked(calendar, calendar->GetDate(), wxEVT_CALENDAR_SEL_CHANGED);
        calendar->GetEventHandler()->ProcessEvent(picked);
        gui::Settle();
        EXPECT_TRUE(picker->GetValue().IsSameDate(wxDateTime(9, wxDateTime::Feb, 2027)));
        EXPECT_EQ(field->GetValue(), "09/02/2027");
        if (field->IsPopupShown())
            field->Dismiss();
        editor->Destroy();
        gui::Settle();
    }
}

// With the German catalogue the date fields take the German form of every other date the
// windows show ("05.12.2026"): shown, typed, half typed and written out when the focus goes.
TEST(DateFieldsTest, InTheGermanInterfaceDaysAreShownAndReadInTheGermanForm)
{
    ASSERT_NE(gui::Frame(), nullptr);
    GermanDates locale;
    gui::ScopedGermanCatalogue german;
    ASSERT_TRUE(german.Loaded());
    auto* editor = new SchedulesDialog(gui::Frame());
    editor->SelectPage(SchedulePage::When);
    editor->Show();
    gui::Settle();
    std::vector<wxDatePickerCtrl*> pickers;
    FindPickers(editor, pickers);
    ASSERT_FALSE(pickers.empty());
    wxDatePickerCtrl* picker = pickers.front();
    wxComboCtrl* field = FieldOf(picker);
    ASSERT_NE(field, nullptr);
    picker->SetValue(wxDateTime(19, wxDateTime::Dec, 2026));
    EXPECT_EQ(field->GetValue(), "19.12.2026");
    const struct {
        const char* typed;
        wxDateTime held;
    } cases[] = {
        {"05.12.2026", wxDateTime(5, wxDateTime::Dec, 2026)},
        {"7.1.202", wxDateTime(5, wxDateTime::Dec, 2026)},  // half typed: the day stays
        {"7.1.2027", wxDateTime(7, wxDateTime::Jan, 2027)},
        {"05/12/2026", wxDateTime(7, wxDateTime::Jan, 2027)},  // not this language's form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->GetTextCtrl()->SetValue(c.typed);
        EXPECT_TRUE(picker->GetValue().IsSameDate(c.held)) << picker->GetValue().FormatISODate();
    }
    wxFocusEvent lost(wxEVT_KILL_FOCUS, field->GetTextCtrl()->GetId());
    lost.SetEventObject(field->GetTextCtrl());
    field->GetTextCtrl()->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ(field->GetValue(), "07.01.2027");
    editor->Destroy();
    gui::Settle();
}

// The range chooser's Cancel, clicked for real after another range was picked, keeps the
// range it was opened with; SAVE takes the picked one.
TEST(DateFieldsTest, CancelKeepsTheRangeAndSaveTakesThePickedOne)
{
    const wxDateTime first(1, wxDateTime::Mar, 2024);
    const wxDateTime last(31, wxDateTime::Mar, 2024);
    const struct {
        const char* name;
        const char* button;
        bool taken;
    } cases[] = {{"Cancel", "CancelButton", false}, {"SAVE", "SaveButton", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxDateTime from = first;
        wxDateTime to = last;
        bool chosen = !c.taken;
        editor::InModal<DateRangeSelectorDialog>([&] { chosen = JobWindows().ChooseDateRange(from, to); },
                                         [&](wxDialog* dialog) {
                                             static_cast<DateRangeSelectorDialog*>(dialog)->ApplyPreset(0);  // Today
                                             gui::Settle();
                                             editor::Click(dialog, c.button);
                                             gui::PumpUntil([&] { return !dialog->IsModal(); }, 10s);
                                         });
        EXPECT_EQ(chosen, c.taken);
        if (c.taken) {
            EXPECT_TRUE(from.IsSameDate(wxDateTime::Today())) << from.FormatISODate();
            EXPECT_TRUE(to.IsSameDate(wxDateTime::Today())) << to.FormatISODate();
        } else {
            EXPECT_EQ(from, first);
            EXPECT_EQ(to, last);
        }
    }
}

// Each calendar greys exactly the days it refuses, in the desktop's colour for what cannot be
// chosen, and hatches none (hatching reads as an error); also after its limits moved while it
// kept its month: the end calendar takes every day from the start on, whether the start was
// picked on its calendar or came with a preset.
TEST(DateFieldsTest, CalendarsGreyOnlyTheDaysTheyRefuse)
{
    const wxDateTime today = wxDateTime::Today();
    wxDateTime lastMonth = today;
    lastMonth.SetDay(1);
    lastMonth -= wxDateSpan::Month();
    const auto dayOf = [](wxDateTime month, int day) { return month.SetDay(static_cast<wxDateTime::wxDateTime_t>(day)); };
    const auto show = [](DateRangeSelectorDialog* chooser) {
        chooser->Raise();
        gui::Settle();
        gui::PumpFor(std::chrono::milliseconds(300));
    };
    const auto greyed = [](wxGenericCalendarCtrl* calendar, const wxDateTime& day) {
        const wxCalendarDateAttr* attr = calendar->GetAttr(day.GetDay());
        EXPECT_FALSE(HatchedOnScreen(calendar, day)) << day.FormatISODate();
        return attr && attr->HasTextColour() &&
               attr->GetTextColour() == wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    };
    {
        SCOPED_TRACE("start picked");
        auto* chooser = new DateRangeSelectorDialog(gui::Frame(), dayOf(lastMonth, 20), dayOf(lastMonth, 20));
        chooser->Show();
        show(chooser);
        EXPECT_TRUE(greyed(chooser->GetEndCalendar(), dayOf(lastMonth, 10)));
        EXPECT_FALSE(greyed(chooser->GetEndCalendar(), dayOf(lastMonth, 25)));
        EXPECT_FALSE(greyed(chooser->GetStartCalendar(), dayOf(lastMonth, 10)));
        chooser->ChangeStart(dayOf(lastMonth, 5));
        show(chooser);
        EXPECT_TRUE(chooser->GetEndCalendar()->GetDate().IsSameDate(dayOf(lastMonth, 20)));
        EXPECT_FALSE(greyed(chooser->GetEndCalendar(), dayOf(lastMonth, 10)));
        EXPECT_TRUE(greyed(chooser->GetEndCalendar(), dayOf(lastMonth, 3)));
        chooser->Destroy();
        gui::Settle();
    }
    if (today.GetDay() > 1) {  // on the 1st no day of the month lies before today
        SCOPED_TRACE("Last 30 Days");
        auto* chooser = new DateRangeSelectorDialog(gui::Frame(), wxDateTime(), wxDateTime());
        chooser->Show();
        show(chooser);
        const wxDateTime first = dayOf(today, 1);
        EXPECT_TRUE(greyed(chooser->GetEndCalendar(), first)) << "on Today the end takes today on";
        chooser->ApplyPreset(2);
        show(chooser);
        EXPECT_TRUE(chooser->GetStartCalendar()->GetDate().IsSameDate(today - wxDateSpan::Days(30)));
        EXPECT_FALSE(greyed(chooser->GetEndCalendar(), first));
        chooser->Destroy();
        gui::Settle();
    }
    if (today.GetDay() < wxDateTime::GetNumberOfDays(today.GetMonth(), today.GetYear())) {
        SCOPED_TRACE("days to come");
        auto* chooser = new DateRangeSelectorDialog(gui::Frame(), wxDateTime(), wxDateTime());
        chooser->Show();
        show(chooser);
        for (wxGenericCalendarCtrl* calendar : {chooser->GetStartCalendar(), chooser->GetEndCalendar()}) {
            EXPECT_FALSE(greyed(calendar, today));
            EXPECT_TRUE(greyed(calendar, today + wxDateSpan::Day()));
        }
        chooser->Destroy();
        gui::Settle();
    }
}

// Both calendars colour the days from the start to the end, the two ends among them, and no
// other day of their month, whose weekends keep their mark outside the span: the chosen span
// reads as one, its weekends included, and it follows each new pick.
TEST(DateFieldsTest, CalendarsMarkTheDaysOfTheRange)
{
    wxDateTime month = wxDateTime::Today();
    month.SetDay(1);
    month -= wxDateSpan::Month();
    const auto dayOf = [](wxDateTime in, int day) { return in.SetDay(static_cast<wxDateTime::wxDateTime_t>(day)); };
    auto* chooser = new DateRangeSelectorDialog(gui::Frame(), dayOf(month, 5), dayOf(month, 20));
    // In the span's shade: coloured, and not in the grey of a day the calendar refuses.
    const auto marked = [](const wxGenericCalendarCtrl* calendar, int day) {
        const wxCalendarDateAttr* attr = calendar->GetAttr(static_cast<size_t>(day));
        return attr && attr->HasTextColour() &&
               attr->GetTextColour() != wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    };
    const struct {
        int end;
        std::vector<int> inside, outside;
    } cases[] = {
        {20, {5, 6, 12, 20}, {1, 4, 21, 28}},
        {8, {5, 8}, {4, 9, 20}},  // the end picked anew
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        chooser->ChangeEnd(dayOf(month, c.end));
        for (const wxGenericCalendarCtrl* calendar : {chooser->GetStartCalendar(), chooser->GetEndCalendar()}) {
            for (int day : c.inside)
                EXPECT_TRUE(marked(calendar, day)) << day;
            // A weekend inside the span is drawn in the span's shade, not as a holiday.
            for (int day = 5; day <= c.end; ++day)
                EXPECT_FALSE(calendar->GetAttr(static_cast<size_t>(day))->IsHoliday()) << day;
            for (int day : c.outside)
                EXPECT_FALSE(marked(calendar, day)) << day;
        }
    }
    // Its first and last day ringed, and no day between them nor outside.
    const auto ringed = [](const wxGenericCalendarCtrl* calendar, int day) {
        const wxCalendarDateAttr* attr = calendar->GetAttr(static_cast<size_t>(day));
        return attr && attr->HasBorder() && attr->GetBorder() == wxCAL_BORDER_ROUND;
    };
    for (const wxGenericCalendarCtrl* calendar : {chooser->GetStartCalendar(), chooser->GetEndCalendar()})
        for (int day = 1; day <= 28; ++day)
            EXPECT_EQ(ringed(calendar, day), day == 5 || day == 8) << day;
    chooser->ChangeStart(dayOf(month, 7));
    EXPECT_FALSE(marked(chooser->GetStartCalendar(), 5)) << "the old start is left out";
    EXPECT_FALSE(ringed(chooser->GetEndCalendar(), 5));
    EXPECT_TRUE(ringed(chooser->GetEndCalendar(), 7));
    EXPECT_TRUE(marked(chooser->GetEndCalendar(), 7));
    for (int day = 1; day <= 28; ++day) {
        const wxCalendarDateAttr* attr = chooser->GetStartCalendar()->GetAttr(static_cast<size_t>(day));
        ASSERT_NE(attr, nullptr) << day;
        const bool inside = day == 7 || day == 8;
        EXPECT_EQ(attr->IsHoliday(), !inside && !dayOf(month, day).IsWorkDay()) << day;
    }
    chooser->Destroy();
    gui::Settle();
}

// The range's date fields only show the calendars' days, and neither calendar offers a day to
// come: no backup, test or report lies there.
TEST(DateFieldsTest, RangeFieldsShowTheCalendarsDaysAndNoCalendarOffersADayToCome)
{
    const wxDateTime today = wxDateTime::Today();
    wxDateTime lastMonth = today;
    lastMonth.SetDay(1);
    lastMonth -= wxDateSpan::Month();
    const auto dayOf = [](wxDateTime month, int day) { return month.SetDay(static_cast<wxDateTime::wxDateTime_t>(day)); };
    auto* chooser = new DateRangeSelectorDialog(gui::Frame(), dayOf(lastMonth, 10), dayOf(lastMonth, 20));
    chooser->Show();
    gui::Settle();
    EXPECT_FALSE(chooser->GetStartDateField()->IsEnabled());
    EXPECT_FALSE(chooser->GetEndDateField()->IsEnabled());
    EXPECT_TRUE(chooser->GetStartDateField()->GetValue().IsSameDate(dayOf(lastMonth, 10)));
    EXPECT_TRUE(chooser->GetEndDateField()->GetValue().IsSameDate(dayOf(lastMonth, 20)));
    // A day to come is refused, picked on a calendar or set from outside; so is an end
    // before the start. Each calendar and its field keep the day they had.
    const wxDateTime tomorrow = today + wxDateSpan::Day();
    const struct {
        const char* name;
        bool start;
        wxDateTime day;
    } refusals[] = {
        {"start tomorrow", true, tomorrow},
        {"end tomorrow", false, tomorrow},
        {"end before the start", false, dayOf(lastMonth, 9)},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        wxGenericCalendarCtrl* calendar = refusal.start ? chooser->GetStartCalendar() : chooser->GetEndCalendar();
        wxDatePickerCtrl* field = refusal.start ? chooser->GetStartDateField() : chooser->GetEndDateField();
        const wxDateTime before = calendar->GetDate();
        calendar->SetDate(refusal.day);
        wxCalendarEvent picked(calendar, calendar->GetDate(), wxEVT_CALENDAR_SEL_CHANGED);
        calendar->ProcessWindowEvent(picked);
        EXPECT_TRUE(calendar->GetDate().IsSameDate(before)) << calendar->GetDate().FormatISODate();
        EXPECT_TRUE(field->GetValue().IsSameDate(before));
        if (refusal.start)
            chooser->ChangeStart(refusal.day);
        else
            chooser->ChangeEnd(refusal.day);
        EXPECT_TRUE(calendar->GetDate().IsSameDate(before)) << calendar->GetDate().FormatISODate();
    }
    EXPECT_TRUE(chooser->GetStartDateField()->GetValue().IsSameDate(dayOf(lastMonth, 10)));
    EXPECT_TRUE(chooser->GetEndDateField()->GetValue().IsSameDate(dayOf(lastMonth, 20)));
    chooser->Destroy();
    gui::Settle();
}
