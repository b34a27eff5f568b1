// The schedule editor without its window: page checks, the duplicate-title rule, the
// save's order and partial writes, and the When page to a record and back.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/jobs/ScheduleEditorModel.h"
#include "tests/core/jobs/JobsTestSupport.h"

namespace {

class ScheduleEditorModelTest : public ::testing::Test {
protected:
    FakeClock m_clock{At(2024, 3, 5, 12, 0, 0)};
    ScopedInstance<Clock> m_useClock{m_clock};
};

std::string TipOf(const std::optional<SchedulePrompt>& prompt)
{
    return prompt ? prompt->TipTitle.utf8_string() : "";
}

ScheduleWhat Full()
{
    ScheduleWhat what;
    what.BackupType = 0;
    return what;
}

ScheduleWhen DailyAt(const char* hour, const char* minute)
{
    ScheduleWhen when;
    when.Kind = ScheduleKind::Daily;
    when.Daily.RunOnce = true;
    when.Daily.Date = At(2024, 4, 1);
    when.Daily.Start = {hour, minute};
    when.Daily.Interval = {"0", "0"};
    when.Daily.Count = "1";
    return when;
}

BackupSchedule Named(const char* title, int type = 0)
{
    BackupSchedule schedule;
    schedule.Title = title;
    schedule.ScheduleType = type;
    return schedule;
}

TestSchedule NamedTest(const char* title)
{
    TestSchedule schedule;
    schedule.Title = title;
    return schedule;
}

TEST_F(ScheduleEditorModelTest, BasicsAndWhatChecksInOrder)
{
    struct Basics {
        const char* title;
        const char* description;
        const char* tip;
    };
    const Basics basics[] = {
        {"", "d", "Each schedule requires a title:"},
        {"", "", "Each schedule requires a title:"},
        {"a/b", "d", "We've found invalid characters in your title:"},
        {"a:b", "d", "We've found invalid characters in your title:"},
        {"a?b", "d", "We've found invalid characters in your title:"},
        {"a*b", "d", "We've found invalid characters in your title:"},
        {"a\"b", "d", "We've found invalid characters in your title:"},
        {"a<b", "d", "We've found invalid characters in your title:"},
        {"a>b", "d", "We've found invalid characters in your title:"},
        {"a|b", "d", "We've found invalid characters in your title:"},
        {"Nightly", "", "Your schedule description is empty"},
        {" ", " ", ""},  // blanks count as text
        {"Nightly", "Every night", ""},
    };
    for (const Basics& c : basics)
        EXPECT_EQ(TipOf(ScheduleEditorModel::CheckBasics(wxString::FromUTF8(c.title), c.description)), c.tip)
            << c.title;

    struct What {
        int type;
        bool test, onlyChanges, keepVersions, mostRecent, all;
        const char* tip;
    };
    const What whats[] = {
        {4, false, false, false, false, false, "You need to select a schedule type:"},
        {4, true, false, false, false, false, "You need to select a test schedule type:"},
        {4, true, false, false, true, true, "You need to select only one test schedule type:"},
        {0, false, false, false, true, true, "You need to select only one test schedule type:"},
        {3, false, true, true, false, false, "You need to select only one mirror backup schedule type:"},
        {0, false, true, true, false, false, "You need to select only one mirror backup schedule type:"},
        {3, false, false, false, false, false, ""},  // a mirror with neither option passes
        {4, true, false, false, false, true, ""},
        {2, false, false, false, false, false, ""},
    };
    for (const What& c : whats) {
        ScheduleWhat what{c.type, c.test, c.onlyChanges, c.keepVersions, c.mostRecent, c.all};
        EXPECT_EQ(TipOf(ScheduleEditorModel::CheckWhat(what)), c.tip) << c.type << " " << c.test;
    }
}

TEST_F(ScheduleEditorModelTest, TitleTakenByAnotherScheduleOfTheJob)
{
    const std::vector<BackupSchedule> backups{Named("Nightly"), Named("Weekly")};
    const std::vector<TestSchedule> tests{NamedTest("Check")};
    ScheduleEditorModel model;
    model.NewSchedule(backups, tests);
    EXPECT_TRUE(model.TitleExists("Nightly"));
    EXPECT_TRUE(model.TitleExists("Check"));
    EXPECT_FALSE(model.TitleExists("nightly")) << "case counts";
    EXPECT_FALSE(model.TitleExists("Night"));

    model.PrepareEdit(backups, tests);
    model.LoadBackupSchedule(backups[0]);
    EXPECT_FALSE(model.TitleExists("Nightly")) << "its own title";
    EXPECT_TRUE(model.TitleExists("Weekly"));
    EXPECT_TRUE(model.TitleExists("Check"));

    // Editing the test "Check": a backup schedule titled "Check" would still count.
    model.PrepareEdit({Named("Check")}, tests);
    model.LoadTestSchedule(tests[0]);
    EXPECT_TRUE(model.TitleExists("Check"));
}

// A new schedule starts fresh: nothing of the schedule shown before carries over, and its
// repeat step is an hour, not the time of day the record's default takes.
TEST_F(ScheduleEditorModelTest, ANewScheduleStartsFromFreshDefaults)
{
    m_clock.Set(At(2024, 3, 5, 23, 56, 0));
    BackupSchedule old = Named("Nightly");
    old.WeeklyBackupOption = true;
    old.RepeatedFrequency = true;
    old.IntervalTime = {5, 15, 0};
    old.JobDays = {"Monday"};
    old.MonthlyListOfMonths = {2};
    old.MonthlyRunRules = {1};
    old.ScheduleType = 2;
    ScheduleEditorModel model;
    model.PrepareEdit({old}, {});
    model.LoadBackupSchedule(old);
    model.NewSchedule({old}, {});
    EXPECT_EQ(model.GetBackupSchedule().ScheduleType, 4);
    EXPECT_FALSE(model.GetBackupSchedule().WeeklyBackupOption || model.GetBackupSchedule().RepeatedFrequency);
    EXPECT_TRUE(model.GetBackupSchedule().MonthlyRunRules.empty());
    EXPECT_TRUE(model.GetBackupSchedule().Title.empty());

    const ScheduleWhen when = ScheduleEditorModel::NewWhen(m_clock.Now());
    EXPECT_EQ(when.Kind, ScheduleKind::None);
    EXPECT_EQ(when.OneTimeDate, m_clock.Now());
    EXPECT_EQ(when.OneTimeStart.Hour, "23");
    EXPECT_EQ(when.OneTimeStart.Minute, "56");
    for (const RepeatSection* section : {&when.Daily, &when.Weekly}) {
        EXPECT_EQ(section->Interval.Hour, "1");
        EXPECT_EQ(section->Interval.Minute, "0");
        EXPECT_EQ(section->Count, "1");
        EXPECT_FALSE(section->RunOnce || section->Repeat);
    }
    EXPECT_EQ(when.Weekdays, (std::array<bool, 7>{}));
    EXPECT_EQ(when.Months, (std::array<bool, 12>{}));
    EXPECT_TRUE(when.MonthDays.empty());
}

TEST_F(ScheduleEditorModelTest, SaveChecksInOrderAndShowsTheFaultysPage)
{
    ScheduleEditorModel model;
    model.NewSchedule({Named("Nightly")}, {});
    struct Case {
        const char* title;
        const char* description;
        ScheduleWhat what;
        ScheduleWhen when;
        const char* tip;
        std::optional<SchedulePage> page;
    };
    ScheduleWhen none;
    const Case cases[] = {
        {"Nightly", "", Full(), DailyAt("2", "0"), "Schedule title already exists:", SchedulePage::Basics},
        {"", "d", Full(), DailyAt("2", "0"), "Each schedule requires a title:", SchedulePage::Basics},
        {"a/b", "d", Full(), DailyAt("2", "0"), "Invalid characters used:", SchedulePage::Basics},
        {"Late", "", Full(), DailyAt("2", "0"), "Your schedule description is empty:", SchedulePage::Basics},
        {"Late", "d", ScheduleWhat{}, DailyAt("2", "0"), "You need to select a schedule type:", SchedulePage::What},
        {"Late", "d", Full(), none, "You need to select when this schedule runs:", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto prompt = model.Save(c.title, c.description, c.what, c.when);
        EXPECT_EQ(TipOf(prompt), c.tip) << c.title;
        if (prompt) {
            EXPECT_EQ(prompt->Page, c.page) << c.title;
        }
    }
    // A refused save may already have written the title into the working record.
    EXPECT_EQ(model.GetBackupSchedule().Title, "Late");

    ASSERT_FALSE(model.Save("Late", "Every night", Full(), DailyAt("23", "5")));
    const BackupSchedule& saved = model.GetBackupSchedule();
    EXPECT_EQ(saved.ScheduleType, 0);
    EXPECT_TRUE(saved.Enabled);
    EXPECT_TRUE(saved.DailyBackupOption);
    EXPECT_EQ(saved.StartDateTime, At(2024, 4, 1, 23, 5, 30));
}

TEST_F(ScheduleEditorModelTest, WhenChecks)
{
    struct Case {
        const char* name;
        std::function<void(ScheduleWhen&)> setup;
        const char* tip;
        ScheduleTarget target;
    };
    const Case cases[] = {
        {"no kind", [](ScheduleWhen& w) { w.Kind = ScheduleKind::None; }, "You need to select when this schedule runs:",
         ScheduleTarget::OneTime},
        {"one time", [](ScheduleWhen& w) { w.Kind = ScheduleKind::OneTime; }, "", ScheduleTarget::Dialog},
        {"daily neither", [](ScheduleWhen& w) { w.Daily.RunOnce = false; }, "No run time set:",
         ScheduleTarget::DailyRunOnce},
        {"daily no count", [](ScheduleWhen& w) { w.Daily.Count = ""; }, "No repeat interval set:",
         ScheduleTarget::DailyRepeatDays},
        {"daily count 000", [](ScheduleWhen& w) { w.Daily.Count = "000"; }, "No valid repeat interval set:",
         ScheduleTarget::DailyRepeatDays},
        {"daily count 7", [](ScheduleWhen& w) { w.Daily.Count = "7"; }, "", ScheduleTarget::Dialog},
        {"daily repeat without a step",
         [](ScheduleWhen& w) {
             w.Daily.RunOnce = false;
             w.Daily.Repeat = true;
         },
         "No valid repeat time set:", ScheduleTarget::DailyIntervalHour},
        {"daily repeat every 15 min",
         [](ScheduleWhen& w) {
             w.Daily.Repeat = true;
             w.Daily.Interval = {"0", "15"};
         },
         "", ScheduleTarget::Dialog},
        {"weekly neither",
         [](ScheduleWhen& w) {
             w.Kind = ScheduleKind::Weekly;
             w.Weekly.Count = "1";
         },
         "No run time set:", ScheduleTarget::WeeklyRunOnce},
        {"weekly no count",
         [](ScheduleWhen& w) {
             w.Kind = ScheduleKind::Weekly;
             w.Weekly.RunOnce = true;
         },
         "No repeat interval set:", ScheduleTarget::WeeklyRepeatWeeks},
        {"weekly count 0",
         [](ScheduleWhen& w) {
             w.Kind = ScheduleKind::Weekly;
             w.Weekly.RunOnce = true;
             w.Weekly.Count = "0";
         },
         "No valid repeat interval set:", ScheduleTarget::WeeklyRepeatWeeks},
        {"weekly repeat without a step",
         [](ScheduleWhen& w) {
             w.Kind = ScheduleKind::Weekly;
             w.Weekly.Repeat = true;
             w.Weekly.Count = "1";
             w.Weekly.Interval = {"0", "0"};
             w.Weekdays[0] = true;
         },
         "No valid repeat time set:", ScheduleTarget::WeeklyIntervalHour},
        {"weekly no day",
         [](ScheduleWhen& w) {
             w.Kind = ScheduleKind::Weekly;
             w.Weekly.RunOnce = true;
             w.Weekly.Count = "1";
         },
         "No week day(s) selected:", ScheduleTarget::Monday},
        {"monthly no month", [](ScheduleWhen& w) { w.Kind = ScheduleKind::Monthly; }, "No month(s) selected:",
         ScheduleTarget::January},
    };
    for (const Case& c : cases) {
        ScheduleWhen when = DailyAt("1", "0");
        c.setup(when);
        const auto prompt = ScheduleEditorModel::CheckWhen(when);
        EXPECT_EQ(TipOf(prompt), c.tip) << c.name;
        if (prompt) {
            EXPECT_EQ(prompt->Target, c.target) << c.name;
        }
    }

    // Days of the month: at least one, each 1 to 31.
    struct Days {
        const char* text;
        bool valid;
    };
    const Days days[] = {{"1", true}, {"1,15,31", true}, {" 2 , 3", true}, {"", false}, {"0", false},
                         {"5,40", false}, {"1,,31", false}, {"x", false}, {"32", false}, {"-1", false}};
    for (const Days& d : days) {
        ScheduleWhen when;
        when.Kind = ScheduleKind::Monthly;
        when.Months[2] = true;
        when.MonthDays = d.text;
        EXPECT_EQ(TipOf(ScheduleEditorModel::CheckWhen(when)), d.valid ? "" : "No valid day(s) of the month set:")
            << d.text;
    }
}

// Every kind and field: a record shown on the When page and stored again keeps its
// timing (seconds become 30), and a kind's store leaves the other kinds' fields alone.
TEST_F(ScheduleEditorModelTest, WhenPageRoundTripOfEveryKind)
{
    struct Case {
        const char* name;
        std::function<void(Schedule&)> setup;
    };
    const Case cases[] = {
        {"one time", [](Schedule& s) { s.OneTimeBackupOption = true; }},
        {"daily once every 3 days",
         [](Schedule& s) {
             s.DailyBackupOption = true;
             s.OnceFrequency = true;
             s.DailyRepeatDays = 3;
         }},
        {"daily repeated every 2:15",
         [](Schedule& s) {
             s.DailyBackupOption = true;
             s.RepeatedFrequency = true;
             s.IntervalTime = {2, 15, 30};
         }},
        {"weekly Monday Friday Sunday every 2 weeks",
         [](Schedule& s) {
             s.WeeklyBackupOption = true;
             s.OnceFrequency = true;
             s.WeeklyRepeatWeeks = 2;
             s.JobDays = {"Monday", "Friday", "Sunday"};
         }},
        {"weekly repeated all days",
         [](Schedule& s) {
             s.WeeklyBackupOption = true;
             s.RepeatedFrequency = true;
             s.IntervalTime = {0, 45, 30};
             s.JobDays = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
         }},
        {"monthly",
         [](Schedule& s) {
             s.MonthlyBackupOption = true;
             s.OnceFrequency = true;
             s.MonthlyRunOnDays = true;
             s.MonthlyListOfMonths = {0, 5, 11};
             s.MonthlyRunDays = {1, 15, 31};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupSchedule original;
        original.Enabled = true;
        original.StartDateTime = At(2024, 6, 7, 9, 5, 30);
        original.IntervalTime = {0, 0, 30};
        c.setup(original);

        const ScheduleWhen when = ScheduleEditorModel::LoadWhen(original);
        EXPECT_EQ(when.Daily.Start.Hour, "9") << "no leading zeros";
        EXPECT_EQ(when.Daily.Start.Minute, "5");
        ASSERT_FALSE(ScheduleEditorModel::CheckWhen(when));

        BackupSchedule stored;  // another record: the editor's working one from an earlier use
        stored.MonthlyListOfMonths = {3};
        stored.MonthlyRunDays = {9};
        ScheduleEditorModel::StoreWhen(when, stored);
        EXPECT_TRUE(stored.Enabled);
        EXPECT_EQ(stored.OneTimeBackupOption, original.OneTimeBackupOption);
        EXPECT_EQ(stored.DailyBackupOption, original.DailyBackupOption);
        EXPECT_EQ(stored.WeeklyBackupOption, original.WeeklyBackupOption);
        EXPECT_EQ(stored.MonthlyBackupOption, original.MonthlyBackupOption);
        EXPECT_EQ(stored.StartDateTime, original.StartDateTime);
        if (original.DailyBackupOption || original.WeeklyBackupOption) {
            EXPECT_EQ(stored.OnceFrequency, original.OnceFrequency);
            EXPECT_EQ(stored.RepeatedFrequency, original.RepeatedFrequency);
            EXPECT_EQ(stored.IntervalTime, original.IntervalTime);
        }
        if (original.DailyBackupOption) {
            EXPECT_EQ(stored.DailyRepeatDays, original.DailyRepeatDays);
        }
        if (original.WeeklyBackupOption) {
            EXPECT_EQ(stored.WeeklyRepeatWeeks, original.WeeklyRepeatWeeks);
            EXPECT_EQ(stored.JobDays, original.JobDays);
        }
        if (original.MonthlyBackupOption) {
            EXPECT_EQ(stored.MonthlyListOfMonths, original.MonthlyListOfMonths);
            EXPECT_EQ(stored.MonthlyRunDays, original.MonthlyRunDays);
            EXPECT_TRUE(stored.OnceFrequency);
        } else {
            EXPECT_EQ(stored.MonthlyListOfMonths, std::vector<int>{3}) << "another kind's fields stay";
            EXPECT_EQ(stored.MonthlyRunDays, std::vector<int>{9});
        }
    }
}

// A whole schedule loaded into the editor and saved unchanged comes back as it was: every
// backup type with its mirror options and both test choices, over every kind of timing.
TEST_F(ScheduleEditorModelTest, EditedUnchangedEveryTypeAndOptionComesBack)
{
    struct Case {
        const char* name;
        int type;  // 0-3 a backup type; -1 a test
        bool first;   // mirror only changes / test the most recent only
        bool second;  // keep several mirror versions / test all
    };
    const Case cases[] = {
        {"full", 0, false, false},          {"differential", 1, false, false}, {"incremental", 2, false, false},
        {"mirror of changes", 3, true, false}, {"mirror with versions", 3, false, true},
        {"test most recent", -1, true, false}, {"test all", -1, false, true},
    };
    const std::function<void(Schedule&)> kinds[] = {
        [](Schedule& s) { s.OneTimeBackupOption = true; },
        [](Schedule& s) {
            s.DailyBackupOption = true;
            s.RepeatedFrequency = true;
            s.IntervalTime = {1, 20, 30};
        },
        [](Schedule& s) {
            s.WeeklyBackupOption = true;
            s.OnceFrequency = true;
            s.WeeklyRepeatWeeks = 3;
            s.JobDays = {"Tuesday", "Saturday"};
        },
        [](Schedule& s) {
            s.MonthlyBackupOption = true;
            s.OnceFrequency = true;
            s.MonthlyRunOnDays = true;
            s.MonthlyListOfMonths = {1, 6};
            s.MonthlyRunDays = {2, 28};
        },
    };
    size_t row = 0;
    for (const Case& c : cases) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(c.name) + ", timing " + std::to_string(row++ % std::size(kinds)));
            Schedule timing;
            timing.Enabled = true;
            timing.StartDateTime = At(2024, 6, 7, 21, 45, 30);
            timing.IntervalTime = {0, 0, 30};
            timing.Title = "Evening";
            timing.Description = "After dinner";
            kind(timing);

            ScheduleEditorModel model;
            model.PrepareEdit({}, {});
            ScheduleWhat what;
            BackupSchedule backup;
            TestSchedule test;
            if (c.type >= 0) {
                static_cast<Schedule&>(backup) = timing;
                backup.ScheduleType = c.type;
                backup.MirrorOnlyChanges = c.first;
                backup.KeepMultipleMirrorBackups = c.second;
                what = model.LoadBackupSchedule(backup);
            } else {
                static_cast<Schedule&>(test) = timing;
                test.TestMostRecentOnly = c.first;
                test.TestAllAvailable = c.second;
                what = model.LoadTestSchedule(test);
            }
            ASSERT_FALSE(model.Save(timing.Title, timing.Description, what, ScheduleEditorModel::LoadWhen(timing)));
            const Schedule& saved = c.type >= 0 ? static_cast<const Schedule&>(model.GetBackupSchedule())
                                                : static_cast<const Schedule&>(model.GetTestSchedule());
            EXPECT_EQ(saved.Title, timing.Title);
            EXPECT_EQ(saved.Description, timing.Description);
            EXPECT_EQ(saved.DailyRepeatDays, timing.DailyRepeatDays);
            EXPECT_EQ(saved.WeeklyRepeatWeeks, timing.WeeklyRepeatWeeks);
            EXPECT_EQ(saved.MonthlyListOfMonths, timing.MonthlyListOfMonths);
            EXPECT_EQ(saved.MonthlyRunDays, timing.MonthlyRunDays);
            if (c.type >= 0)
                EXPECT_TRUE(model.GetBackupSchedule().IsEqual(backup));
            else
                EXPECT_TRUE(model.GetTestSchedule().IsEqual(test));
        }
    }
}

TEST_F(ScheduleEditorModelTest, TimeFieldsAndRecordsBetweenUses)
{
    EXPECT_EQ(ScheduleEditorModel::ReadTimeField("99", 23), 23);
    EXPECT_EQ(ScheduleEditorModel::ReadTimeField("75", 59), 59);
    EXPECT_EQ(ScheduleEditorModel::ReadTimeField("9", 23), 9);
    EXPECT_EQ(ScheduleEditorModel::ReadTimeField("", 59), 0);
    EXPECT_EQ(ScheduleEditorModel::ReadTimeField("x1", 59), 0);

    // A test schedule saved: the test record comes back; the backup type stays "none".
    ScheduleEditorModel model;
    model.NewSchedule({}, {});
    ScheduleWhat test;
    test.Test = true;
    test.TestAll = true;
    ASSERT_FALSE(model.Save("Check", "Test all", test, DailyAt("4", "0")));
    EXPECT_FALSE(test.IsBackupTypeChosen());
    EXPECT_EQ(model.GetTestSchedule().Title, "Check");
    EXPECT_TRUE(model.GetTestSchedule().TestAllAvailable);
    EXPECT_FALSE(model.GetTestSchedule().TestMostRecentOnly);
    EXPECT_EQ(model.GetBackupSchedule().ScheduleType, 4);
    EXPECT_EQ(model.WindowTitle("Check"), "New schedule: \"Check\"");

    // Loading fills the What boxes and marks the record's monthly days in use.
    BackupSchedule mirror = Named("Mirror", 3);
    mirror.KeepMultipleMirrorBackups = true;
    model.PrepareEdit({mirror}, {});
    const ScheduleWhat what = model.LoadBackupSchedule(mirror);
    EXPECT_EQ(what.BackupType, 3);
    EXPECT_TRUE(what.KeepMultipleVersions);
    EXPECT_TRUE(model.GetBackupSchedule().MonthlyRunOnDays);
    EXPECT_EQ(model.WindowTitle("Mirror"), "Editing schedule: \"Mirror\"");
}

}  // namespace
