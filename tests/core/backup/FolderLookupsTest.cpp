#include <gtest/gtest.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/settings/SettingsFileParser.h"
#include "tests/core/backup/EngineTestSupport.h"

namespace {

class FolderLookupsTest : public EngineFixture {
protected:
    FolderLookupsTest() : m_usePrompts(m_prompts), m_editor(m_prompts.calls), m_useEditor(m_editor) {}

    void ListWithSource(const wxString& title, SourceKind kind, const wxString& path)
    {
        Job job;
        job.Title = title;
        job.AddSource(kind, path);
        JobManager::Get().AddToJobsList(job);
    }

    ScriptedPrompts m_prompts;
    ScopedInstance<BackupPrompts> m_usePrompts;
    RecordingJobEditor m_editor;
    ScopedInstance<JobPrompts> m_useEditor;
};

TEST_F(FolderLookupsTest, AFolderMatchesTheJobsThatBackItUp)
{
    ListWithSource("Data", SourceKind::Folder, "/srv/Data/");
    ListWithSource("Photos", SourceKind::Folder, "/srv/Data/Photos");
    ListWithSource("Prefix", SourceKind::Folder, "/srv/Datab");
    ListWithSource("Notes", SourceKind::File, "/srv/Notes.txt");
    ListWithSource("Lower", SourceKind::Folder, "/srv/data/");

    struct Case {
        const char* path;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"/srv/Data", {"ShowJobBackups Data"}},  // one job: shown without a question
        {"/srv/Data/", {"ShowJobBackups Data"}},
        {"/srv/Data/Photos/2024", {"AskSelectJob"}},        // Data, and Photos by characters
        {"/srv/Database", {"ShowJobBackups Prefix"}},       // only "/srv/Datab", which matches by characters
        {"/srv", {"AskCreateJobForFolder /srv/"}},
        {"/srv/Notes.txt", {"AskCreateJobForFolder /srv/Notes.txt/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_prompts.calls.clear();
        BackupEngine::Get().ShowAvailableBackups(c.path);
        EXPECT_EQ(m_prompts.calls, c.calls);
    }

    m_prompts.calls.clear();
    m_prompts.selectJob = true;
    m_prompts.chosenJob = "Data";
    BackupEngine::Get().ShowAvailableBackups("/srv/Data/Photos/2024");
    EXPECT_EQ(m_prompts.calls, (std::vector<std::string>{"AskSelectJob", "ChooseJob Data Photos", "ShowJobBackups Data"}));
}

TEST_F(FolderLookupsTest, ANewJobIsOfferedForAFileOrFolderThatExists)
{
    const fs::path folder = m_home.Home() / "Photos";
    WriteFile(folder / "report.docx", "x");
    BackupEngine& engine = BackupEngine::Get();
    engine.CreateJobFromPath(FromFsPath(folder));
    engine.CreateJobFromPath(FromFsPath(folder / "report.docx"));
    engine.CreateJobFromPath(FromFsPath(m_home.Home() / "nothing"));
    const std::string root = m_home.Home().string();
    EXPECT_EQ(m_prompts.calls, (std::vector<std::string>{
                                   "RequestAttention",
                                   "NewJobEditor " + root + "/Photos/ 1 Photos",
                                   "RequestAttention",
                                   "NewJobEditor " + root + "/Photos/report.docx 0 report.docx",
                                   "RequestAttention",
                               }));

    m_prompts.calls.clear();
    m_prompts.createJob = true;
    engine.m_ShowBackupsQueue.Push(FromFsPath(folder));
    engine.ServeShowBackupsQueue();
    EXPECT_EQ(m_prompts.calls, (std::vector<std::string>{"AskCreateJobForFolder " + root + "/Photos/",
                                                         "RequestAttention",
                                                         "NewJobEditor " + root + "/Photos/ 1 Photos"}));
    EXPECT_TRUE(engine.m_ShowBackupsQueue.Empty());
    EXPECT_EQ(JobManager::Get().GetJobCount(), 0u) << "a cancelled editor stores nothing";
}

TEST_F(FolderLookupsTest, TheNewJobIsStoredOnlyWhenTheEditorEndsWithOk)
{
    const fs::path folder = m_home.Home() / "Mes documents" / "Überweisungen 2026";
    WriteFile(folder / "Rechnung.pdf", "x");
    m_editor.edit = [](Job& job) {
        job.JobDataType = 3;
        job.Description = "From the file manager";
    };
    BackupEngine::Get().CreateJobFromPath(FromFsPath(folder));
    ASSERT_TRUE(JobManager::Get().HasJob(wxString::FromUTF8("Überweisungen 2026")));
    const Job job = JobManager::Get().GetJob(wxString::FromUTF8("Überweisungen 2026"));
    ASSERT_EQ(job.BackupSources.size(), 1u);
    EXPECT_EQ(job.BackupSources[0].Path, WithTrailingSeparator(FromFsPath(folder)));
    EXPECT_EQ(job.Description, "From the file manager");
    const wxString file = SettingsFileParser::GetJobFilePath(job.Title);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(fs::exists(ToFsPath(file))) << "the new job is written to its file";
}

}  // namespace
