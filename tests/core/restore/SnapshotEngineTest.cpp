#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/restore/ScriptedSnapshotPrompts.h"
#include "core/restore/SnapshotEngine.h"
#include "tests/core/restore/RecordingSnapshotObserver.h"
#include "tests/core/restore/ChainTestSupport.h"
#include "tests/core/restore/DamageEntry.h"

using namespace chain_tests;

namespace {

std::string Content(int version, std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "version " + std::to_string(version) + " line " + std::to_string(text.size()) + "\n";
    return text;
}

class SnapshotTest : public ChainFixture {
protected:
    SnapshotTest() : m_usePrompts(m_prompts) {}

    fs::path Out() const { return m_home.Home() / "out"; }

    // Chooses the backup `archive` in the version chooser, saves to `destination`, and
    // runs the snapshot of `file` to its end.
    void Snapshot(const fs::path& file, const wxString& archive, const fs::path& destination)
    {
        ScriptedSnapshotPrompts::Script script;
        script.snapshot = [archive](const SnapshotMap& versions) -> std::optional<SnapshotEntry> {
            for (const auto& [date, entry] : versions)
                if (entry.Path == archive)
                    return entry;
            return std::nullopt;
        };
        script.saveLocation = Wx(destination);
        m_prompts.SetScript(script);
        Logger::Get().ClearNotifications();
        m_observer.Clear();
        SnapshotEngine::Get().ViewSnapshots(Wx(file));
        SnapshotEngine::Get().GetThreadFactory().WaitForAll();
    }

    // The end of the one snapshot the last Snapshot() ran, as the observer heard it.
    SnapshotResult Ended() const
    {
        const std::vector<SnapshotResult> finished = m_observer.Finished();
        EXPECT_EQ(finished.size(), 1u);
        return finished.empty() ? SnapshotResult{} : finished.back();
    }

    std::vector<std::string> Questions() const
    {
        std::vector<std::string> questions;
        for (const wxString& question : m_prompts.GetQuestions())
            questions.push_back(Utf8(question));
        return questions;
    }
    bool Asked(const std::string& question) const
    {
        const std::vector<std::string> questions = Questions();
        return std::find(questions.begin(), questions.end(), question) != questions.end();
    }
    std::vector<Notification> Notifications() const
    {
        const auto history = Logger::Get().GetNotifications();
        return {history.begin(), history.end()};
    }

    ScriptedSnapshotPrompts m_prompts;
    ScopedInstance<SnapshotPrompts> m_usePrompts;
    RecordingSnapshotObserver m_observer;
};

struct ChainCase {
    const char* name;
    bool encrypted;
    bool twoSources;  // not a single-folder job: the backups store the files below "Docs/"
};

class SnapshotChainTest : public SnapshotTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(SnapshotChainTest, EveryVersionOfADeepFileRestoresByteIdentically)
{
    const ChainCase& c = GetParam();
    std::vector<std::string> folders{"Docs"};
    if (c.twoSources)
        folders.push_back("Music");
    ListJob(folders, c.encrypted);
    const fs::path docs = Sources() / "Docs";
    const fs::path deep = docs / "deep" / "sub" / "a.txt";
    const fs::path shallow = docs / "a.txt";  // the same name, higher up
    if (c.twoSources)
        WriteFile(Sources() / "Music" / "a.txt", "a song");

    // The deep file changes in some links and stays in others; the shallow one changes
    // where the deep one does not.
    std::vector<std::string> deepVersions{Content(1, 200000), Content(2, 200000), Content(2, 200000),
                                          Content(2, 200000) + "appended", Content(5, 70000)};
    std::vector<std::string> shallowVersions{"shallow 1", "shallow 1", "shallow 3", "shallow 3", "shallow 3"};
    const ActivityType kinds[] = {ActivityType::Full, ActivityType::Differential, ActivityType::Incremental,
                                  ActivityType::Incremental, ActivityType::Incremental};
    std::vector<wxString> backups;
    for (std::size_t i = 0; i < deepVersions.size(); ++i) {
        WriteFile(deep, deepVersions[i]);
        WriteFile(shallow, shallowVersions[i]);
        backups.push_back(Backup(kinds[i]));
        ASSERT_FALSE(backups.back().empty());
        if (c.encrypted) {
            EXPECT_TRUE(backups.back().EndsWith(".aes")) << backups.back();
        }
    }
    const std::set<std::string> scratch = ScratchFolders();
    // Sources change after the last backup: only the backups count.
    WriteFile(deep, "now");
    WriteFile(shallow, "now");

    for (std::size_t i = 0; i < backups.size(); ++i) {
        SCOPED_TRACE("version " + std::to_string(i + 1));
        const fs::path saved = Out() / ("deep" + std::to_string(i) + ".txt");
        Snapshot(deep, backups[i], saved);
        ASSERT_TRUE(fs::exists(saved)) << ::testing::PrintToString(Questions());
        EXPECT_TRUE(ReadFile(saved) == deepVersions[i]);
        EXPECT_TRUE(Asked("restored " + saved.string()));
        const SnapshotResult ended = Ended();
        EXPECT_EQ(ended.status, OperationStatus::Successful) << Utf8(ended.problem);
        EXPECT_EQ(ended.file, Wx(deep));
        EXPECT_EQ(ended.archive, backups[i]);
        EXPECT_TRUE(ended.problem.empty());
        const std::vector<Notification> notifications = Notifications();
        ASSERT_FALSE(notifications.empty());
        EXPECT_EQ(notifications.back().Kind, NotificationType::Success) << Utf8(notifications.back().Message);
        EXPECT_EQ(Utf8(notifications.back().Message),
                  "Job: \"Docs\" Snapshot Restore Completed Successfully. Time taken: under 1 s.");
    }
    const SnapshotMap offered = m_prompts.GetOfferedVersions();
    ASSERT_EQ(offered.size(), backups.size());
    std::vector<std::string> types;
    for (const auto& [date, entry] : offered)
        types.push_back(Utf8(entry.Type));
    EXPECT_EQ(types, (std::vector<std::string>{"Full", "Differential", "Incremental", "Incremental", "Incremental"}));

    for (std::size_t i : {0u, 2u, 4u}) {
        SCOPED_TRACE("shallow version " + std::to_string(i + 1));
        const fs::path saved = Out() / ("shallow" + std::to_string(i) + ".txt");
        Snapshot(shallow, backups[i], saved);
        EXPECT_EQ(Ended().status, OperationStatus::Successful);
        ASSERT_TRUE(fs::exists(saved));
        EXPECT_EQ(ReadFile(saved), shallowVersions[i]);
    }
    EXPECT_EQ(ScratchFolders(), scratch) << "decrypted copies and rebuilt trees are removed";
}

INSTANTIATE_TEST_SUITE_P(Chains, SnapshotChainTest,
                         ::testing::Values(ChainCase{"plain", false, false}, ChainCase{"encrypted", true, false},
                                           ChainCase{"two_sources", false, true},
                                           ChainCase{"encrypted_two_sources", true, true}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST_F(SnapshotTest, AFileAddedAndDeletedInTheChainExistsOnlyInBetween)
{
    ListJob({"Docs"});
    const fs::path file = Sources() / "Docs" / "new" / "b.txt";
    WriteFile(Sources() / "Docs" / "keep.txt", "kept");
    const wxString full = Backup(ActivityType::Full);
    WriteFile(file, "new in the first incremental");
    const wxString added = Backup(ActivityType::Incremental);
    fs::remove(file);
    const wxString deleted = Backup(ActivityType::Incremental);

    Snapshot(file, added, Out() / "b.txt");
    EXPECT_EQ(ReadFile(Out() / "b.txt"), "new in the first incremental");

    for (const wxString& backup : {full, deleted}) {
        SCOPED_TRACE(Utf8(backup));
        Snapshot(file, backup, Out() / "none.txt");
        EXPECT_TRUE(Asked("missing")) << ::testing::PrintToString(Questions());
        EXPECT_FALSE(fs::exists(Out() / "none.txt"));
        EXPECT_EQ(Ended().status, OperationStatus::Failed);
        EXPECT_EQ(m_observer.Missing(), std::vector<std::string>{"Docs"}) << "the job reads Failed";
        ASSERT_FALSE(Notifications().empty());
        EXPECT_EQ(Utf8(Notifications().back().Message), "Job: \"Docs\" Snapshot Restore Failed. Time taken: under 1 s.");
    }
}

// A link comes back as a link to its stored target with its stored time, from a full
// backup and from a later link of the chain alike.
TEST_F(SnapshotTest, ALinkKeepsItsTargetAndTime)
{
    ListJob({"Docs"});
    const fs::path link = Sources() / "Docs" / "current";
    WriteFile(Sources() / "Docs" / "keep.txt", "kept");
    const struct {
        const char* target;
        time_t mtime;
        ActivityType kind;
    } versions[] = {
        {"keep.txt", 1500000000, ActivityType::Full},
        {"elsewhere.txt", 1600000000, ActivityType::Incremental},
    };
    std::vector<wxString> backups;
    for (const auto& v : versions) {
        fs::remove(link);
        fs::create_symlink(v.target, link);
        const struct timespec times[2] = {{v.mtime, 0}, {v.mtime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, link.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        backups.push_back(Backup(v.kind));
        ASSERT_FALSE(backups.back().empty());
    }
    for (std::size_t i = 0; i < backups.size(); ++i) {
        SCOPED_TRACE(versions[i].target);
        const fs::path saved = Out() / ("link" + std::to_string(i));
        Snapshot(link, backups[i], saved);
        EXPECT_EQ(Ended().status, OperationStatus::Successful) << Utf8(Ended().problem);
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(saved)));
        EXPECT_EQ(fs::read_symlink(saved), versions[i].target);
        struct stat facts {};
        ASSERT_EQ(::lstat(saved.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mtime, versions[i].mtime);
    }
}

TEST_F(SnapshotTest, FailingStepsFailTheSnapshot)
{
    ListJob({"Docs"}, true);
    const fs::path file = Sources() / "Docs" / "a.txt";
    WriteFile(file, "alpha");
    const wxString full = Backup(ActivityType::Full);
    WriteFile(file, "beta");
    const wxString incremental = Backup(ActivityType::Incremental);

    // No saved password: the encrypted links cannot be read.
    UsePassword("");
    for (const wxString& backup : {full, incremental}) {
        SCOPED_TRACE(Utf8(backup));
        Snapshot(file, backup, Out() / "a.txt");
        EXPECT_FALSE(fs::exists(Out() / "a.txt"));
        EXPECT_FALSE(Asked("save a.txt"));
        const SnapshotResult ended = Ended();
        EXPECT_EQ(ended.status, OperationStatus::Failed);
        EXPECT_NE(Utf8(ended.problem).find("No password set for encrypted backups"), std::string::npos)
            << Utf8(ended.problem);
        // The user is told why, before the run's summary.
        const std::vector<Notification> notifications = Notifications();
        ASSERT_GE(notifications.size(), 2u);
        EXPECT_EQ(notifications[notifications.size() - 2].Message,
                  wxString::Format("Snapshot restore of \"%s\" failed: %s", Wx(file), ended.problem));
    }

    // A parent that is gone.
    UsePassword("correct horse");
    const fs::path moved = m_home.Home() / "moved.aes";
    fs::rename(ToFsPath(full), moved);
    Snapshot(file, incremental, Out() / "a.txt");
    EXPECT_FALSE(fs::exists(Out() / "a.txt"));
    EXPECT_EQ(Ended().status, OperationStatus::Failed);
    EXPECT_FALSE(Ended().problem.empty());
    fs::rename(moved, ToFsPath(full));

    // The save dialog cancelled: nothing written, no message.
    ScriptedSnapshotPrompts::Script script;
    script.snapshot = [](const SnapshotMap& versions) { return std::optional<SnapshotEntry>(versions.begin()->second); };
    m_prompts.SetScript(script);
    Logger::Get().ClearNotifications();
    m_observer.Clear();
    SnapshotEngine::Get().ViewSnapshots(Wx(file));
    SnapshotEngine::Get().GetThreadFactory().WaitForAll();
    EXPECT_TRUE(Asked("save a.txt"));
    EXPECT_EQ(Ended().status, OperationStatus::Failed);
    EXPECT_TRUE(Ended().problem.empty()) << "the user gave up";
    EXPECT_EQ(Utf8(m_prompts.GetSaveMessage()), "Select a location to save \"a.txt\" to: ");
    EXPECT_EQ(Utf8(m_prompts.GetSaveWildcard()), "TXT files (*.txt)|*.txt");
    // The dialog opens in the file's own folder, not in the program's working folder.
    EXPECT_EQ(Utf8(m_prompts.GetSaveFolder()), file.parent_path().string());
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Utf8(Notifications().back().Message), "Job: \"Docs\" Snapshot Restore Failed. Time taken: under 1 s.");
    EXPECT_FALSE(SnapshotEngine::Get().HasOperations());
}

TEST_F(SnapshotTest, DamageInTheChainCostsOnlyTheVersionsItTouched)
{
    ListJob({"Docs"});
    const fs::path text = Sources() / "Docs" / "a.txt";
    const fs::path big = Sources() / "Docs" / "big.bin";
    std::string bigContent = RandomBytes(200000, 3);
    WriteFile(text, Content(1, 3000));
    WriteFile(big, bigContent);
    Backup(ActivityType::Full);
    WriteFile(text, Content(2, 3000));
    bigContent.replace(100000, 64, RandomBytes(64, 4));
    WriteFile(big, bigContent);
    const wxString first = Backup(ActivityType::Incremental);
    WriteFile(text, Content(3, 3000));
    const wxString second = Backup(ActivityType::Incremental);
    ASSERT_FALSE(HasFailure());
    std::string damaged;
    {
        ZipReader reader;
        ASSERT_TRUE(reader.Open(first).Ok());
        for (const ZipEntry& entry : reader.Entries())
            if (Utf8(entry.name).rfind(".patchdata/big.bin", 0) == 0)
                damaged = Utf8(entry.name);
    }
    ASSERT_FALSE(damaged.empty());
    DamageEntryData(ToFsPath(first), damaged);

    // A file the damage did not touch comes back in its version.
    Snapshot(text, second, Out() / "a.txt");
    EXPECT_EQ(Ended().status, OperationStatus::Successful);
    EXPECT_EQ(ReadFile(Out() / "a.txt"), Content(3, 3000));

    // The file whose patch is damaged is not given back in any other version.
    Snapshot(big, second, Out() / "big.bin");
    EXPECT_FALSE(fs::exists(Out() / "big.bin"));
    EXPECT_FALSE(Asked("missing")) << ::testing::PrintToString(Questions());
    EXPECT_TRUE(m_observer.Missing().empty());
    const SnapshotResult ended = Ended();
    EXPECT_EQ(ended.status, OperationStatus::Failed);
    EXPECT_NE(Utf8(ended.problem).find("This version of \"big.bin\" could not be rebuilt: the backup is damaged."),
              std::string::npos)
        << Utf8(ended.problem);
    const std::vector<Notification> notifications = Notifications();
    ASSERT_GE(notifications.size(), 2u);
    EXPECT_EQ(notifications[notifications.size() - 2].Message,
              wxString::Format("Snapshot restore of \"%s\" failed: %s", Wx(big), ended.problem));
    EXPECT_EQ(notifications.back().Kind, NotificationType::Error);
    EXPECT_EQ(ScratchFolders(), std::set<std::string>());
}

// The caller's run is made once the job and the version are chosen, under the chosen job's
// title, and the snapshot reports into it; a chooser declined makes none.
TEST_F(SnapshotTest, TheCallersRunIsMadeOnceTheJobAndVersionAreChosen)
{
    ListJob({"Docs"});
    const fs::path file = Sources() / "Docs" / "a.txt";
    WriteFile(file, "first");
    const wxString full = Backup(ActivityType::Full);
    ASSERT_FALSE(full.empty());
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a version chosen" : "the chooser declined");
        ScriptedSnapshotPrompts::Script script;
        script.snapshot = [chosen](const SnapshotMap& versions) {
            return chosen ? std::optional<SnapshotEntry>(versions.begin()->second) : std::nullopt;
        };
        script.saveLocation = Wx(Out() / "a.txt");
        m_prompts.SetScript(script);
        m_observer.Clear();
        std::vector<std::shared_ptr<::Run>> made;
        std::vector<bool> askedBeforeChoice;
        SnapshotEngine::Get().ViewSnapshots(Wx(file), [&](const Job& job) {
            askedBeforeChoice.push_back(!Asked("choose snapshot Restore Snapshot of: \"" + file.string() + "\""));
            made.push_back(std::make_shared<::Run>(RunKind::Snapshot, job.Title));
            return made.back();
        });
        SnapshotEngine::Get().GetThreadFactory().WaitForAll();
        if (!chosen) {
            EXPECT_TRUE(made.empty());
            EXPECT_TRUE(m_observer.Finished().empty());
            continue;
        }
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(askedBeforeChoice, std::vector<bool>{false}) << "the run was made before the version was chosen";
        EXPECT_EQ(made[0]->JobTitle(), "Docs");
        EXPECT_EQ(made[0]->Caption(), "Snapshot Restore");
        ASSERT_TRUE(made[0]->Outcome());
        EXPECT_EQ(made[0]->Outcome()->End.Status, OperationStatus::Successful);
        EXPECT_EQ(Ended().status, OperationStatus::Successful);
        EXPECT_EQ(ReadFile(Out() / "a.txt"), "first");
    }
}

TEST_F(SnapshotTest, JobsAndVersionsOnOffer)
{
    const fs::path file = Sources() / "Shared" / "report.docx";
    WriteFile(file, "report");
    const auto addJob = [&](const wxString& title, SourceKind kind, const fs::path& source) {
        Job job;
        job.Title = title;
        job.AddSource(kind, kind == SourceKind::Folder ? WxFolder(source) : Wx(source));
        job.BackupLocation = WxFolder(Destination());
        const wxString base = WxFolder(Destination() / "Harbell" / title.utf8_string());
        job.SetBackupEntry(LocalTime(2026, 1, 1, 10, 0, 0), base + "f.zip", "Full", 1, "Local", {});
        job.SetBackupEntry(LocalTime(2026, 1, 2, 10, 0, 0), base + "m", "Mirror", 1, "Local", {});
        job.SetBackupEntry(LocalTime(2026, 1, 3, 10, 0, 0), base + "i.zip", "Incremental", 1, "Local", {});
        job.BackupNotes.push_back({"", wxDateTime(), base + "i.zip", "first note"});
        job.BackupNotes.push_back({"", wxDateTime(), base + "i.zip", "second note"});
        JobManager::Get().AddToJobsList(job);
    };
    addJob("Folder job", SourceKind::Folder, Sources() / "Shared");
    addJob("File job", SourceKind::File, file);

    // Nobody's file: the offer of a new job, declined.
    SnapshotEngine::Get().ViewSnapshots(Wx(Sources() / "elsewhere.txt"));
    EXPECT_EQ(Questions(), (std::vector<std::string>{"create job " + (Sources() / "elsewhere.txt").string()}));

    // Two jobs hold the file: declining the question starts nothing.
    m_prompts.SetScript({});
    SnapshotEngine::Get().ViewSnapshots(Wx(file));
    EXPECT_EQ(Questions(), (std::vector<std::string>{"select job"}));

    ScriptedSnapshotPrompts::Script script;
    script.selectJob = true;
    script.job = "File job";
    m_prompts.SetScript(script);
    SnapshotEngine::Get().ViewSnapshots(Wx(file));
    EXPECT_EQ(Questions(), (std::vector<std::string>{"select job", "choose job", "attention",
                                                     "choose snapshot Restore Snapshot of: \"" + file.string() + "\""}));
    const SnapshotMap offered = m_prompts.GetOfferedVersions();
    ASSERT_EQ(offered.size(), 2u) << "the mirror is not a version";
    EXPECT_TRUE(offered.begin()->second.Path.EndsWith("/File job/f.zip"));
    EXPECT_EQ(Utf8(offered.begin()->second.Notes), "No Notes Saved");
    EXPECT_EQ(Utf8(offered.rbegin()->second.Notes), "second note");
    EXPECT_FALSE(SnapshotEngine::Get().HasOperations()) << "the chooser was cancelled";
}

TEST(SnapshotNames, StoredNamesAndWildcards)
{
    const auto job = [](std::vector<SourceEntry> sources) {
        Job made;
        made.BackupSources = std::move(sources);
        return made;
    };
    const Job single = job({{SourceKind::Folder, "/home/u/Docs/"}});
    const Job several = job({{SourceKind::Folder, "/home/u/Docs/"}, {SourceKind::File, "/home/u/x.txt"}});
    struct Case {
        const char* name;
        Job job;
        const char* path;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"single folder", single, "/home/u/Docs/deep/sub/a.txt", "deep/sub/a.txt"},
        {"single folder, top", single, "/home/u/Docs/a.txt", "a.txt"},
        {"several sources", several, "/home/u/Docs/deep/sub/a.txt", "Docs/deep/sub/a.txt"},
        {"file source", several, "/home/u/x.txt", "x.txt"},
        {"outside", several, "/home/u/Docsx/a.txt", std::nullopt},
        {"the folder itself", single, "/home/u/Docs/", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<wxString> stored = SnapshotEngine::StoredNameOf(c.job, c.path);
        ASSERT_EQ(stored.has_value(), c.stored.has_value());
        if (stored) {
            EXPECT_EQ(Utf8(*stored), *c.stored);
        }
    }

    EXPECT_EQ(Utf8(SnapshotEngine::SaveDialogWildcard("/d/report.docx")), "DOCX files (*.docx)|*.docx");
    // A name without an extension: a filter that lists every file, not "*.".
    EXPECT_EQ(Utf8(SnapshotEngine::SaveDialogWildcard("/d/README")), "All files (*.*)|*");
}

}  // namespace
