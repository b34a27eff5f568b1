#include <gtest/gtest.h>

#include "core/jobs/BackupActionEditor.h"
#include "core/jobs/SourcesList.h"

namespace {

Job JobWithSources()
{
    Job job;
    job.Title = "Photos";
    job.BackupSources = {{SourceKind::File, "/home/ann/a.txt"},
                         {SourceKind::Folder, "/home/ann/pictures/"},
                         {SourceKind::Unknown, "/home/ann/odd"},
                         {SourceKind::File, "/home/ann/b.txt"}};
    return job;
}

using Rows = std::vector<wxString>;

}  // namespace

TEST(SourcesList, ShowsFilesAndFoldersButNotUnknownKinds)
{
    Job job = JobWithSources();
    SourcesList list(job);
    EXPECT_EQ(list.Rows(SourceKind::File), (Rows{"/home/ann/a.txt", "/home/ann/b.txt"}));
    EXPECT_EQ(list.Rows(SourceKind::Folder), (Rows{"/home/ann/pictures/"}));
}

TEST(SourcesList, AddsEachPathOnceAndFoldersWithOneSeparator)
{
    struct Case {
        SourceKind kind;
        const char* chosen;
        const char* row;  // empty: refused
    };
    const Case cases[] = {
        {SourceKind::File, "/home/ann/c.txt", "/home/ann/c.txt"},
        {SourceKind::File, "/home/ann/c.txt", ""},  // already a source
        {SourceKind::File, "", ""},
        {SourceKind::Folder, "/srv/music", "/srv/music/"},
        {SourceKind::Folder, "/srv/music/", ""},  // the same folder, chosen again
        {SourceKind::Folder, "/", "/"},           // a root keeps its one separator
        {SourceKind::Folder, "/home/ann/pictures", ""},
        {SourceKind::Unknown, "/x", ""},
    };
    Job job = JobWithSources();
    SourcesList list(job);
    for (const Case& c : cases)
        EXPECT_EQ(list.Add(c.kind, c.chosen), c.row) << c.chosen;
    EXPECT_EQ(list.Rows(SourceKind::Folder), (Rows{"/home/ann/pictures/", "/srv/music/", "/"}));
    EXPECT_EQ(job.BackupSources.size(), 7u);
}

TEST(SourcesList, DeletesByRowAndDeleteAllKeepsTheOtherKind)
{
    Job job = JobWithSources();
    SourcesList list(job);
    EXPECT_FALSE(list.Remove(SourceKind::File, 2));
    ASSERT_TRUE(list.Remove(SourceKind::File, 1));
    EXPECT_EQ(list.Rows(SourceKind::File), (Rows{"/home/ann/a.txt"}));
    list.RemoveAll(SourceKind::File);
    EXPECT_TRUE(list.Rows(SourceKind::File).empty());
    EXPECT_EQ(list.Rows(SourceKind::Folder), (Rows{"/home/ann/pictures/"}));
    list.RemoveAll(SourceKind::Folder);
    // The unknown source stays, so the job still counts as having one.
    ASSERT_EQ(job.BackupSources.size(), 1u);
    EXPECT_EQ(job.BackupSources[0].Type, SourceKind::Unknown);
    EXPECT_TRUE(list.HasSources());
    job.BackupSources.clear();
    EXPECT_FALSE(list.HasSources());
}

TEST(BackupActionEditor, OffersEveryOtherJobAndSelectsTheRushedOne)
{
    const Rows titles = {"Photos", "Music", "photos", "Mail"};
    const Rows choices = BackupActionEditor::RushChoices(titles, "Photos");
    EXPECT_EQ(choices, (Rows{"Music", "photos", "Mail"}));
    EXPECT_TRUE(BackupActionEditor::RushChoices({"Photos"}, "Photos").empty());

    BackupAction rush{BackupActionType::RushJob, "Action: Rush job: Mail", "", "Mail"};
    EXPECT_EQ(BackupActionEditor::ChoiceOf(rush, choices), 2);
    rush.JobTitle = "Gone";
    EXPECT_EQ(BackupActionEditor::ChoiceOf(rush, choices), -1);
    const BackupAction command{BackupActionType::RunCommand, "Action: Run command", "Mail", ""};
    EXPECT_EQ(BackupActionEditor::ChoiceOf(command, choices), -1);

    EXPECT_EQ(BackupActionEditor::Heading(1), "Post backup action");
    EXPECT_EQ(BackupActionEditor::Description(0), "A pre backup action is an action performed before a backup runs.");
    EXPECT_EQ(BackupActionEditor::Heading(7), "");
}

TEST(BackupActionEditor, SaveWritesTheKindsTexts)
{
    using BackupActionEditor::Field;
    struct Case {
        BackupActionType chosen;
        const char* job;
        const char* command;
        bool refused;
        Field target;
        const char* display;
        const char* commandAfter;
        const char* jobAfter;
    };
    // Each case edits the same command action that once rushed "Old".
    const Case cases[] = {
        {BackupActionType::Shutdown, "", "", false, Field::Command, "Action: Shutdown computer", "/bin/sync", "Old"},
        {BackupActionType::Logoff, "", "", false, Field::Command, "Action: Logoff computer", "/bin/sync", "Old"},
        {BackupActionType::Suspend, "", "", false, Field::Command, "Action: Suspend computer", "/bin/sync", "Old"},
        {BackupActionType::RushJob, "Mail", "", false, Field::Command, "Action: Rush job: Mail", "/bin/sync", "Mail"},
        {BackupActionType::RushJob, "", "", true, Field::JobChoice, "Action: Run command", "/bin/sync", "Old"},
        {BackupActionType::RunCommand, "", "  ", false, Field::Command, "Action: Run command", "  ", "Old"},
        {BackupActionType::RunCommand, "Mail", "", true, Field::Command, "Action: Run command", "/bin/sync", "Old"},
    };
    for (const Case& c : cases) {
        BackupAction action{BackupActionType::RunCommand, "Action: Run command", "/bin/sync", "Old"};
        const auto refusal = BackupActionEditor::Save(action, c.chosen, c.job, c.command);
        SCOPED_TRACE(c.display);
        ASSERT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(refusal->Target, c.target);
        }
        EXPECT_EQ(action.Type, c.chosen);
        EXPECT_EQ(action.DisplayText, c.display);
        EXPECT_EQ(action.CommandText, c.commandAfter);
        EXPECT_EQ(action.JobTitle, c.jobAfter);
    }
    BackupAction fresh;
    const auto refusal = BackupActionEditor::Save(fresh, BackupActionType::RunCommand, "", "");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Title, "Please enter a command to execute");
    EXPECT_EQ(refusal->Message, "To execute a command, enter it in this text window.");
}
