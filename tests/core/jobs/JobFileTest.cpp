#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include <unistd.h>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobBundle.h"
#include "core/jobs/JobEditorModel.h"
#include "core/jobs/JobManager.h"
#include "core/settings/SettingsFileParser.h"
#include "platform/fake/FakeSecretProtector.h"
#include "tests/core/jobs/JobsTestSupport.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

const fs::path kGoldenFolder = fs::path(ProjectSourceDir()) / "tests/core/jobs/golden";

// Compares `actual` with the golden file, or rewrites it when HARBELL_UPDATE_GOLDEN=1.
void ExpectGolden(const std::string& name, const std::string& actual)
{
    const fs::path golden = kGoldenFolder / name;
    if (const char* update = std::getenv("HARBELL_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        WriteFile(golden, actual);
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; run with HARBELL_UPDATE_GOLDEN=1";
    EXPECT_EQ(actual, ReadFile(golden)) << "differs from " << golden;
}

Job ReadJobText(const std::string& children)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Job>" + children + "</Job>";
    wxMemoryInputStream stream(text.data(), text.size());
    wxXmlDocument document;
    Job job;
    if (!document.Load(stream, "UTF-8") || !document.GetRoot()) {
        ADD_FAILURE() << "test XML does not parse";
        return job;
    }
    SettingsFileParser::ReadJob(document.GetRoot()->GetChildren(), job);
    return job;
}

class JobFileTest : public ::testing::Test {
protected:
    SandboxHome m_home;
    ScopedTimeZone m_zone{"Europe/Berlin"};
    FakeClock m_clock{At(2024, 3, 5, 9, 15, 30)};
    ScopedInstance<Clock> m_useClock{m_clock};
    FakeSecretProtector m_secrets{"alice"};
    ScopedInstance<SecretProtector> m_useSecrets{m_secrets};
    ScriptedPrompts m_prompts;
    ScopedInstance<JobPrompts> m_usePrompts{m_prompts};
    RecordingListView m_view;
    ScopedInstance<JobListView> m_useView{m_view};
    FreshManagers<JobManager> m_managers;
};

}  // namespace

// A job that uses every element of the file.
Job RichJob()
{
    Job job;
    job.Title = wxString::FromUTF8("Fotos & <Dokumente> \"2024\"");
    job.Description = "Everything that matters";
    job.BackupLocation = "/mnt/backup";
    job.ArchiveCompressionLevel = 9;
    job.JobDataType = 0;
    job.UseVss = true;
    job.FileComparisonMode = 2;
    job.EncryptBackups = true;
    job.RunOnDeviceConnected = true;
    job.AddSource(SourceKind::Folder, "/home/u/Pictures");
    job.AddSource(SourceKind::File, wxString::FromUTF8("/home/u/Überblick.odt"));

    BackupSchedule weekly;
    weekly.Title = "Weekdays";
    weekly.Description = "every 4 hours";
    weekly.Enabled = true;
    weekly.WeeklyBackupOption = true;
    weekly.RepeatedFrequency = true;
    weekly.StartDateTime = At(2024, 3, 4, 8, 0, 0);
    weekly.IntervalTime = {4, 0, 0};
    weekly.JobDays = {"Monday", "Wednesday", "Friday", "bogus"};
    weekly.ScheduleType = 2;
    job.AddBackupSchedule(weekly);

    BackupSchedule monthly;
    monthly.Title = "Month ends";
    monthly.Enabled = true;
    monthly.MonthlyBackupOption = true;
    monthly.OnceFrequency = true;
    monthly.MonthlyRunOnDays = true;
    monthly.StartDateTime = At(2024, 1, 10, 23, 30, 0);
    monthly.IntervalTime = {0, 0, 0};
    monthly.MonthlyListOfMonths = {0, 1, 11};
    monthly.MonthlyRunDays = {31, 15};
    monthly.MonthlyRunRules = {0, 4};
    monthly.MonthlyRunRuleDays = {0, 6};
    monthly.ScheduleType = 3;
    monthly.MirrorOnlyChanges = true;
    monthly.KeepMultipleMirrorBackups = true;
    job.AddBackupSchedule(monthly);

    BackupSchedule inactive;  // Enabled without a mode: written "0"
    inactive.Title = "Sleeping";
    inactive.Enabled = true;
    inactive.StartDateTime = At(2024, 2, 29, 12, 0, 0);
    inactive.IntervalTime = {1, 2, 3};
    inactive.DailyRepeatDays = -1;
    inactive.ScheduleType = 0;
    job.AddBackupSchedule(inactive);

    TestSchedule test;
    test.Title = "Check";
    test.Enabled = true;
    test.DailyBackupOption = true;
    test.OnceFrequency = true;
    test.DailyRepeatDays = 2;
    test.StartDateTime = At(2024, 3, 1, 3, 0, 0);
    test.IntervalTime = {0, 30, 0};
    test.TestMostRecentOnly = false;
    test.TestAllAvailable = true;
    job.AddTestSchedule(test);

    job.Dropbox = {true, "Alice", "alice@example.org", "dropbox-token"};
    job.pCloud.DisplayName = "Alice P";
    job.pCloud.Email = "p@example.org";
    job.pCloud.AccessToken = "pcloud-token";
    job.pCloud.BackupsBaseFolderId = 12345;
    job.pCloud.FolderId = -1;
    job.GoogleDrive.Enabled = false;
    job.GoogleDrive.DisplayName = "G";
    job.GoogleDrive.AccessToken = "g-access";
    job.GoogleDrive.RefreshToken = "g-refresh";
    job.GoogleDrive.BackupsBaseFolderId = "0AbC-folder";
    job.FTP = {true, "ftp.example.org", "bob", "s3cret pass", "/backups", 2121, 0};
    job.ExcludeFilesGreaterThanFilter = 18446744073709551615ULL;
    job.ExcludeFilesLessThanFilter = 1;
    job.IncludedFileFilter = "*.jpg, *.png";
    job.ExcludedFileFilter = "*.tmp";
    job.AddExcludedFile("/home/u/Pictures/private.jpg");
    job.AddExcludedFile("/home/u/Pictures/other.jpg");
    job.AddExcludedFolder("/home/u/Pictures/cache");
    job.AddPreBackupAction({BackupActionType::RunCommand, "Mount", "/usr/local/bin/mount-backup -hbdestination", ""});
    job.AddPreBackupAction({BackupActionType::RushJob, "Rush other", "", "Other job"});
    job.AddPostBackupAction({BackupActionType::Shutdown, "Power off", "", ""});
    job.AddPostBackupAction({BackupActionType::None, "Switched off", "/bin/echo -hbfile", ""});
    job.AddStorageDevice({true, "USB STICK", "/media/u/USB", "3735928559"});
    return job;
}

namespace {

void ExpectSameStoredFields(const Job& a, const Job& b)
{
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Description, b.Description);
    EXPECT_EQ(a.GetBackupLocation(), b.BackupLocation);
    EXPECT_EQ(a.ArchiveCompressionLevel, b.ArchiveCompressionLevel);
    EXPECT_EQ(a.JobDataType, b.JobDataType);
    EXPECT_EQ(a.UseVss, b.UseVss);
    EXPECT_EQ(a.FileComparisonMode, b.FileComparisonMode);
    EXPECT_EQ(a.EncryptBackups, b.EncryptBackups);
    EXPECT_EQ(a.RunOnPowerResumed, b.RunOnPowerResumed);
    EXPECT_EQ(a.RunOnSystemStartup, b.RunOnSystemStartup);
    EXPECT_EQ(a.RunOnDeviceConnected, b.RunOnDeviceConnected);
    ASSERT_EQ(a.BackupSources.size(), b.BackupSources.size());
    for (size_t i = 0; i < a.BackupSources.size(); ++i) {
        EXPECT_EQ(a.BackupSources[i].Type, b.BackupSources[i].Type);
        EXPECT_EQ(a.BackupSources[i].Path, b.BackupSources[i].Path);
    }
    ASSERT_EQ(a.BackupSchedules.size(), b.BackupSchedules.size());
    for (size_t i = 0; i < a.BackupSchedules.size(); ++i) {
        const BackupSchedule& x = a.BackupSchedules[i];
        BackupSchedule y = b.BackupSchedules[i];
        SCOPED_TRACE(x.Title.utf8_string());
        EXPECT_EQ(x.Title, y.Title);
        EXPECT_EQ(x.Description, y.Description);
        EXPECT_EQ(x.IsActive(), y.Enabled);
        y.Enabled = x.Enabled;
        std::vector<wxString> days;
        for (const wxString& day : x.JobDays)
            if (day != "bogus")
                days.push_back(day);
        EXPECT_EQ(days, y.JobDays);
        y.JobDays = x.JobDays;
        EXPECT_TRUE(x.IsEqual(y));
        EXPECT_EQ(x.DailyRepeatDays, y.DailyRepeatDays);
        EXPECT_EQ(x.WeeklyRepeatWeeks, y.WeeklyRepeatWeeks);
        EXPECT_EQ(x.MonthlyRunOnDays, y.MonthlyRunOnDays);
        EXPECT_EQ(x.MonthlyRunOnRule, y.MonthlyRunOnRule);
        EXPECT_EQ(x.MonthlyRunRules, y.MonthlyRunRules);
        EXPECT_EQ(x.MonthlyRunRuleDays, y.MonthlyRunRuleDays);
        EXPECT_EQ(x.MonthlyListOfMonths, y.MonthlyListOfMonths);
        EXPECT_EQ(x.MonthlyRunDays, y.MonthlyRunDays);
        EXPECT_EQ(y.WeekdayNames.size(), 7u);
    }
    ASSERT_EQ(a.TestSchedules.size(), b.TestSchedules.size());
    for (size_t i = 0; i < a.TestSchedules.size(); ++i) {
        EXPECT_TRUE(a.TestSchedules[i].IsEqual(b.TestSchedules[i]));
        EXPECT_EQ(a.TestSchedules[i].DailyRepeatDays, b.TestSchedules[i].DailyRepeatDays);
    }
    for (auto [x, y] : {std::pair{&a.Dropbox, &b.Dropbox}, std::pair<const CloudAccount*, const CloudAccount*>{&a.pCloud, &b.pCloud},
                        std::pair<const CloudAccount*, const CloudAccount*>{&a.GoogleDrive, &b.GoogleDrive},
                        std::pair<const CloudAccount*, const CloudAccount*>{&a.OneDrive, &b.OneDrive}}) {
        EXPECT_EQ(x->Enabled, y->Enabled);
        EXPECT_EQ(x->DisplayName, y->DisplayName);
        EXPECT_EQ(x->Email, y->Email);
        EXPECT_EQ(x->AccessToken, y->AccessToken);
    }
    EXPECT_EQ(a.pCloud.BackupsBaseFolderId, b.pCloud.BackupsBaseFolderId);
    EXPECT_EQ(a.pCloud.FolderId, b.pCloud.FolderId);
    EXPECT_EQ(a.GoogleDrive.RefreshToken, b.GoogleDrive.RefreshToken);
    EXPECT_EQ(a.GoogleDrive.BackupsBaseFolderId, b.GoogleDrive.BackupsBaseFolderId);
    EXPECT_EQ(a.OneDrive.RefreshToken, b.OneDrive.RefreshToken);
    EXPECT_EQ(a.FTP.Enabled, b.FTP.Enabled);
    EXPECT_EQ(a.FTP.RemoteAddress, b.FTP.RemoteAddress);
    EXPECT_EQ(a.FTP.RemotePort, b.FTP.RemotePort);
    EXPECT_EQ(a.FTP.LogonType, b.FTP.LogonType);
    EXPECT_EQ(a.FTP.RemoteUser, b.FTP.RemoteUser);
    EXPECT_EQ(a.FTP.RemotePass, b.FTP.RemotePass);
    EXPECT_EQ(a.FTP.RemoteFolder, b.FTP.RemoteFolder);
    EXPECT_EQ(a.ExcludeFilesGreaterThanFilter, b.ExcludeFilesGreaterThanFilter);
    EXPECT_EQ(a.ExcludeFilesLessThanFilter, b.ExcludeFilesLessThanFilter);
    EXPECT_EQ(a.IncludedFileFilter, b.IncludedFileFilter);
    EXPECT_EQ(a.ExcludedFileFilter, b.ExcludedFileFilter);
    EXPECT_EQ(a.ExcludedFiles, b.ExcludedFiles);
    EXPECT_EQ(a.ExcludedFolders, b.ExcludedFolders);
    for (auto [x, y] : {std::pair{&a.PreBackupActions, &b.PreBackupActions}, std::pair{&a.PostBackupActions, &b.PostBackupActions}}) {
        ASSERT_EQ(x->size(), y->size());
        for (size_t i = 0; i < x->size(); ++i) {
            EXPECT_EQ((*x)[i].Type, (*y)[i].Type);
            EXPECT_EQ((*x)[i].DisplayText, (*y)[i].DisplayText);
            EXPECT_EQ((*x)[i].CommandText, (*y)[i].CommandText);
            EXPECT_EQ((*x)[i].JobTitle, (*y)[i].JobTitle);
        }
    }
    ASSERT_EQ(a.StorageDevices.size(), b.StorageDevices.size());
    for (size_t i = 0; i < a.StorageDevices.size(); ++i) {
        EXPECT_EQ(a.StorageDevices[i].BackupToDevice, b.StorageDevices[i].BackupToDevice);
        EXPECT_EQ(a.StorageDevices[i].DeviceDrive, b.StorageDevices[i].DeviceDrive);
        EXPECT_EQ(a.StorageDevices[i].DeviceLabel, b.StorageDevices[i].DeviceLabel);
        EXPECT_EQ(a.StorageDevices[i].DeviceSerial, b.StorageDevices[i].DeviceSerial);
    }
}

Job LoadBack(const wxString& path)
{
    wxXmlDocument document;
    EXPECT_TRUE(document.Load(path, "UTF-8"));
    Job job;
    if (document.GetRoot())
        SettingsFileParser::ReadJob(document.GetRoot()->GetChildren(), job);
    return job;
}

TEST_F(JobFileTest, RoundTripMatchesTheGoldenFile)
{
    const Job job = RichJob();
    ASSERT_TRUE(SettingsFileParser::SaveJob(job));
    const wxString path = SettingsFileParser::GetJobFilePath(job.Title);
    EXPECT_EQ(path, GetJobsFolder() + job.Title + ".harbelljob");
    const std::string bytes = ReadFile(ToFsPath(path));
    ExpectGolden("Rich.harbelljob", bytes);
    EXPECT_EQ(bytes.find("dropbox-token"), std::string::npos) << "secrets are never written in the clear";
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    EXPECT_EQ(fs::status(ToFsPath(path)).permissions() & fs::perms::others_read, fs::perms::none);

    ExpectSameStoredFields(job, LoadBack(path));

    // The same bytes again: reading and writing change nothing.
    const Job again = LoadBack(path);
    ASSERT_TRUE(SettingsFileParser::SaveJob(again));
    EXPECT_EQ(ReadFile(ToFsPath(path)), bytes);
}

TEST_F(JobFileTest, EmptyJobWritesEveryContainer)
{
    Job job;
    job.Title = "Empty";
    ASSERT_TRUE(SettingsFileParser::SaveJob(job));
    const std::string bytes = ReadFile(ToFsPath(SettingsFileParser::GetJobFilePath("Empty")));
    ExpectGolden("Empty.harbelljob", bytes);
    const Job back = LoadBack(SettingsFileParser::GetJobFilePath("Empty"));
    EXPECT_TRUE(back.BackupSources.empty() && back.BackupSchedules.empty() && back.TestSchedules.empty() &&
                back.ExcludedFiles.empty() && back.PreBackupActions.empty() && back.StorageDevices.empty());
    EXPECT_EQ(back.JobDataType, 5);
    EXPECT_EQ(back.FileComparisonMode, 3);
}

// An independent reader sees the layout: element order, option attributes, number forms.
TEST_F(JobFileTest, PythonElementTreeReadsTheFile)
{
    const Job job = RichJob();
    ASSERT_TRUE(SettingsFileParser::SaveJob(job));
    const std::string script = R"PY(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.tag)
print(",".join(c.tag for c in root))
b = root.find("Basics")
print(",".join(c.tag for c in b))
print(b.find("Title").get("option"))
print(root.find("pCloud").get("FolderId"))
s = root.find("BackupSchedules")[0]
print(s.get("Title"), ",".join(c.tag for c in s.find("When")))
print(",".join(sorted(s.find("When").find("JobDays").attrib)))
m = root.find("BackupSchedules")[1].find("When")
print(m.find("MonthlyRunDays").get("option"), ",".join(m.find("MonthlyListOfMonths").attrib))
print(root.find("BackupSchedules")[2].find("Basic").find("Enabled").get("option"))
print(",".join(c.tag for c in root.find("TestSchedules")[0].find("When"))[:60])
print(",".join(c.tag for c in root.find("ExcludedFiles")))
print(root.find("ExcludeFilesGreaterThanFilter").get("option"))
)PY";
    const ToolResult result = RunTool({Python(), "-c", script, SettingsFileParser::GetJobFilePath(job.Title).utf8_string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string expected =
        "Job\n"
        "Basics,BackupSources,BackupSchedules,TestSchedules,Dropbox,pCloud,GoogleDrive,OneDrive,FTP,"
        "ExcludeFilesGreaterThanFilter,ExcludeFilesLessThanFilter,IncludedFileFilter,ExcludedFileFilter,"
        "ExcludedFiles,ExcludedFolders,PreBackupActions,PostBackupActions,StorageDevices\n"
        "Title,Description,BackupLocation,ArchiveCompressionLevel,JobDataType,UseVss,FileComparisonMode,"
        "EncryptBackups,RunOnPowerResumed,RunOnSystemStartup,RunOnDeviceConnected\n" +
        job.Title.utf8_string() +
        "\n"
        "18446744073709551615\n"
        "Weekdays OneTimeBackupOption,DailyBackupOption,WeeklyBackupOption,MonthlyBackupOption,OnceFrequency,"
        "RepeatedFrequency,MonthlyRunOnDays,MonthlyRunOnRule,StartDateTime,IntervalHour,IntervalMinute,"
        "IntervalSecond,JobDays,DailyRepeatDays,WeeklyRepeatWeeks,MonthlyRunRules,MonthlyRunRuleDays,"
        "MonthlyListOfMonths,MonthlyRunDays,MirrorOnlyChanges,KeepMultipleMirrorBackups\n"
        "Friday,Monday,Wednesday\n"
        "31,15 January,February,December\n"
        "0\n"
        "OneTimeTestOption,DailyTestOption,WeeklyTestOption,MonthlyTe\n"
        "File1,File2\n"
        "18446744073709551615\n";
    EXPECT_EQ(result.output, expected);
}

struct ReadCase {
    const char* name;
    std::string children;
    std::function<void(const Job&)> check;
};

TEST_F(JobFileTest, DamagedAndUnusualContentTable)
{
    const std::string basics = "<Basics><Title option=\"T\"/></Basics>";
    const ReadCase cases[] = {
        {"compression 12", "<Basics><ArchiveCompressionLevel option=\"12\"/></Basics>",
         [](const Job& j) { EXPECT_EQ(j.ArchiveCompressionLevel, 5); }},
        {"compression -3", "<Basics><ArchiveCompressionLevel option=\"18446744073709551613\"/></Basics>",
         [](const Job& j) { EXPECT_EQ(j.ArchiveCompressionLevel, 5); }},
        {"compression not a number", "<Basics><ArchiveCompressionLevel option=\"high\"/></Basics>",
         [](const Job& j) { EXPECT_EQ(j.ArchiveCompressionLevel, 0); }},
        {"compression 7", "<Basics><ArchiveCompressionLevel option=\"7\"/></Basics>",
         [](const Job& j) { EXPECT_EQ(j.ArchiveCompressionLevel, 7); }},
        {"-1 comes back as -1", "<Basics><JobDataType option=\"18446744073709551615\"/></Basics>",
         [](const Job& j) { EXPECT_EQ(j.JobDataType, -1); }},
        {"booleans", "<Basics><UseVss option=\"yes\"/><EncryptBackups option=\"0\"/><RunOnPowerResumed option=\"\"/>"
                     "<RunOnSystemStartup/><RunOnDeviceConnected option=\"2\"/></Basics>",
         [](const Job& j) {
             EXPECT_TRUE(j.UseVss);
             EXPECT_FALSE(j.EncryptBackups || j.RunOnPowerResumed || j.RunOnSystemStartup);
             EXPECT_TRUE(j.RunOnDeviceConnected);
         }},
        {"empty title leaves the title", "<Basics><Title option=\"\"/><Description option=\"\"/></Basics>",
         [](const Job& j) { EXPECT_EQ(j.Title, "T"); }},
        {"sources", "<BackupSources><Source Type=\"File\" Path=\"/f\"/><Source Type=\"file\" Path=\"/g\"/>"
                    "<Source Type=\"Unknown\" Path=\"/h\"/><Source Path=\"/i\"/><Source Type=\"File\" Path=\"\"/>"
                    "<Source Type=\"Folder\" Path=\"/f\"/><!-- note --></BackupSources>",
         [](const Job& j) {
             ASSERT_EQ(j.BackupSources.size(), 4u);
             EXPECT_EQ(j.BackupSources[0].Type, SourceKind::File);
             for (size_t i = 1; i < 4; ++i)
                 EXPECT_EQ(j.BackupSources[i].Type, SourceKind::Folder);
         }},
        {"File1, File3", "<ExcludedFiles><File1 option=\"/a\"/><File3 option=\"/c\"/></ExcludedFiles>",
         [](const Job& j) { EXPECT_EQ(j.ExcludedFiles, std::vector<wxString>{"/a"}); }},
        {"File2, File1", "<ExcludedFiles><File2 option=\"/b\"/><File1 option=\"/a\"/></ExcludedFiles>",
         [](const Job& j) { EXPECT_TRUE(j.ExcludedFiles.empty()); }},
        {"File1, Note, File3",
         "<ExcludedFolders><Folder1 option=\"/a\"/><Note/><Folder3 option=\"/c\"/><Folder4 option=\"/a\"/></ExcludedFolders>",
         [](const Job& j) { EXPECT_EQ(j.ExcludedFolders, (std::vector<wxString>{"/a", "/c"})); }},
        {"damaged actions are dropped, never Shutdown",
         "<PreBackupActions><Action/><Action Type=\"\" DisplayText=\"a\"/><Action Type=\"abc\" DisplayText=\"b\"/>"
         "<Action Type=\"7\" DisplayText=\"c\"/><Action Type=\"-1\" DisplayText=\"d\"/><!-- x -->"
         "<Action Type=\"4\" DisplayText=\"e\" CommandText=\"/bin/x\"/><Other Type=\"1\" DisplayText=\"f\"/>"
         "<Action Type=\"1\" DisplayText=\"f\"/></PreBackupActions>"
         "<PostBackupActions><Action Type=\"0\" DisplayText=\"off\"/><Action Type=\"5\" DisplayText=\"idle\"/></PostBackupActions>",
         [](const Job& j) {
             ASSERT_EQ(j.PreBackupActions.size(), 2u);
             EXPECT_EQ(j.PreBackupActions[0].Type, BackupActionType::RunCommand);
             EXPECT_EQ(j.PreBackupActions[1].Type, BackupActionType::Logoff);
             ASSERT_EQ(j.PostBackupActions.size(), 2u);
             EXPECT_EQ(j.PostBackupActions[0].Type, BackupActionType::Shutdown);
             EXPECT_EQ(j.PostBackupActions[1].Type, BackupActionType::None);
         }},
        {"devices with one serial", "<StorageDevices><Device DeviceSerial=\"1\" DeviceLabel=\"a\"/>"
                                    "<Device DeviceSerial=\"1\" DeviceLabel=\"b\" BackupToDevice=\"1\"/></StorageDevices>",
         [](const Job& j) {
             ASSERT_EQ(j.StorageDevices.size(), 1u);
             EXPECT_EQ(j.StorageDevices[0].DeviceLabel, "b");
         }},
        {"accounts", "<Dropbox DisplayName=\"d\" AccessToken=\"clear-token\"/><FTP RemoteAddress=\"h\" RemotePass=\"pw\"/>",
         [](const Job& j) {
             EXPECT_FALSE(j.Dropbox.Enabled) << "an element without Enabled";
             EXPECT_EQ(j.Dropbox.AccessToken, "clear-token") << "clear values read as they stand";
             EXPECT_TRUE(j.pCloud.Enabled) << "an absent element keeps the default";
             EXPECT_EQ(j.FTP.RemotePort, 0);
             EXPECT_EQ(j.FTP.LogonType, 0);
             EXPECT_EQ(j.FTP.RemotePass, "pw");
         }},
        {"unknown and repeated elements", "<Unknown/><IncludedFileFilter option=\"*.a\"/><IncludedFileFilter option=\"*.b\"/>"
                                          "<ExcludeFilesLessThanFilter option=\"99999999999\"/>",
         [](const Job& j) {
             EXPECT_EQ(j.IncludedFileFilter, "*.b");
             EXPECT_EQ(j.ExcludeFilesLessThanFilter, 99999999999ULL);
         }},
        {"schedule quirks",
         "<BackupSchedules>"
         "<Schedule Title=\"late basic\"><When><DailyBackupOption option=\"1\"/></When>"
         "<Basic><ScheduleType option=\"1\"/><Enabled option=\"1\"/><Description option=\"x\"/></Basic></Schedule>"
         "<Schedule Title=\"words\"><Basic><ScheduleType option=\"7\"/><Enabled option=\"1\"/></Basic><When>"
         "<WeeklyBackupOption option=\"true\"/><DailyBackupOption option=\"true\"/><MonthlyBackupOption option=\"2\"/>"
         "<StartDateTime option=\"2024-03-05T10:30:00Z\"/><MonthlyRunDays option=\"1,,3\"/>"
         "<JobDays Monday=\"0\" Friday=\"yes\" monday=\"1\"/><IntervalHour option=\"30\"/><IntervalMinute option=\"5\"/>"
         "<TestAllAvailable option=\"1\"/></When></Schedule>"
         "<Schedule Title=\"bad time\"><When><StartDateTime option=\"05/03/2024 10:30\"/><OneTimeBackupOption option=\"1\"/></When></Schedule>"
         "<Schedule Title=\"no when\"><Basic/></Schedule>"
         "</BackupSchedules>",
         [](const Job& j) {
             ASSERT_EQ(j.BackupSchedules.size(), 3u);
             const BackupSchedule& late = j.BackupSchedules[0];
             EXPECT_EQ(late.ScheduleType, 4);
             EXPECT_FALSE(late.Enabled);
             EXPECT_EQ(late.Description, "");
             const BackupSchedule& words = j.BackupSchedules[1];
             EXPECT_EQ(words.ScheduleType, 7);
             EXPECT_FALSE(words.WeeklyBackupOption);
             EXPECT_TRUE(words.DailyBackupOption);
             EXPECT_TRUE(words.MonthlyBackupOption);
             EXPECT_EQ(words.StartDateTime, At(2024, 3, 5, 10, 30, 0));
             EXPECT_EQ(words.MonthlyRunDays, (std::vector<int>{1, 0, 3}));
             EXPECT_EQ(words.JobDays, std::vector<wxString>{"Friday"});
             EXPECT_EQ(words.IntervalTime, (TimeOfDay{9, 5, 30})) << "hour out of range ignored; the second from the clock";
             EXPECT_FALSE(j.BackupSchedules[2].StartDateTime.IsValid());
         }},
        {"test schedule forms",
         "<TestSchedules><Schedule Title=\"t\"><Basic><ScheduleType option=\"1\"/><Enabled option=\"1\"/></Basic><When>"
         "<MonthlyTestOption option=\"1\"/><MonthlyTestOption option=\"0\"/><DailyBackupOption option=\"1\"/>"
         "<MirrorOnlyChanges option=\"1\"/><TestMostRecentOnly option=\"0\"/></When></Schedule>"
         "<Schedule Title=\"t\"><Basic><Enabled option=\"1\"/></Basic><When><MonthlyTestOption option=\"0\"/>"
         "<DailyBackupOption option=\"1\"/><TestMostRecentOnly option=\"0\"/></When></Schedule></TestSchedules>",
         [](const Job& j) {
             ASSERT_EQ(j.TestSchedules.size(), 1u) << "two identical schedules give one";
             EXPECT_FALSE(j.TestSchedules[0].MonthlyBackupOption) << "the later of two names wins";
             EXPECT_TRUE(j.TestSchedules[0].DailyBackupOption);
             EXPECT_FALSE(j.TestSchedules[0].TestMostRecentOnly);
         }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(ReadJobText(basics + c.children));
    }

    // A value protected for another user is taken as it stands.
    FakeSecretProtector bob("bob");
    const std::string foreign = bob.Protect("token");
    const Job j = ReadJobText("<Dropbox AccessToken=\"" + foreign + "\"/>");
    EXPECT_EQ(j.Dropbox.AccessToken, wxString::FromUTF8(foreign));
}

// What each damaged file comes to at start-up: skipped, dropped, offered for repair.
TEST_F(JobFileTest, LoadingDamagedFilesTable)
{
    const std::string valid = "<Basics><Title option=\"%s\"/><JobDataType option=\"1\"/>"
                              "<FileComparisonMode option=\"0\"/></Basics>";
    auto body = [&](const std::string& title) {
        std::string text = valid;
        text.replace(text.find("%s"), 2, title);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Job>" + text + "</Job>\n";
    };
    const std::string golden = ReadFile(kGoldenFolder / "Rich.harbelljob");
    struct LoadCase {
        const char* name;
        std::string content;
        JobLoadOutcome outcome;
        std::vector<std::string> asked;  // titles offered for repair
    };
    const LoadCase cases[] = {
        {"not XML", "this is no job", JobLoadOutcome::Unreadable, {}},
        {"empty file", "", JobLoadOutcome::Unreadable, {}},
        {"truncated", golden.substr(0, golden.size() / 2), JobLoadOutcome::Unreadable, {}},
        {"binary junk", std::string("\0\xff\xfe<Job>", 8), JobLoadOutcome::Unreadable, {}},
        {"valid", body("Valid"), JobLoadOutcome::Added, {}},
        {"root of another name",
         "<Other><Basics><Title option=\"Other root\"/><JobDataType option=\"1\"/><FileComparisonMode option=\"0\"/></Basics></Other>",
         JobLoadOutcome::Added, {}},
        {"same title again", body("Valid"), JobLoadOutcome::Duplicate, {}},
        {"empty title", body(""), JobLoadOutcome::Invalid, {""}},
        {"title climbing out", body("../../etc"), JobLoadOutcome::Invalid, {"../../etc"}},
        {"title with a control character", body("a&#9;b"), JobLoadOutcome::Invalid, {"a\tb"}},
        {"not a job", "<?xml version=\"1.0\"?><Settings><General/></Settings>", JobLoadOutcome::Invalid, {""}},
        {"the rich golden job", golden, JobLoadOutcome::Added, {}},
    };
    int n = 0;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.InvalidAsked.clear();
        const fs::path file = m_home.Home() / "load" / (std::to_string(n++) + ".harbelljob");
        WriteFile(file, c.content);
        EXPECT_EQ(SettingsFileParser::LoadJobFromFile(FromFsPath(file)), c.outcome);
        EXPECT_EQ(m_prompts.InvalidAsked, c.asked);
        EXPECT_TRUE(fs::exists(file)) << "the file read is left as it is";
    }
    EXPECT_EQ(JobManager::Get().GetJobTitles(),
              (std::vector<wxString>{"Valid", "Other root", RichJob().Title}));
    EXPECT_EQ(JobManager::Get().GetJob("Valid").Status, JobStatus::Manual);
    EXPECT_EQ(JobManager::Get().GetJob(RichJob().Title).Status, JobStatus::Scheduled);
    EXPECT_EQ(JobManager::Get().m_TimerRestartQueue.Size(), 3u);
}

TEST_F(JobFileTest, InvalidJobRepairedInTheEditorIsSavedUnderItsNewTitle)
{
    const fs::path file = m_home.Home() / "broken.harbelljob";
    WriteFile(file, "<Job><Basics><Title option=\"Broken\"/></Basics></Job>");
    m_prompts.RepairInvalid = true;
    m_prompts.Editor = [](Job& job) {
        job.Title = "Fixed";
        job.JobDataType = 4;
        job.FileComparisonMode = 0;
        return true;
    };
    EXPECT_EQ(SettingsFileParser::LoadJobFromFile(FromFsPath(file)), JobLoadOutcome::Repaired);
    EXPECT_EQ(m_prompts.InvalidAsked, std::vector<std::string>{"Broken"});
    EXPECT_TRUE(JobManager::Get().HasJob("Fixed"));
    EXPECT_TRUE(fs::exists(ToFsPath(SettingsFileParser::GetJobFilePath("Fixed"))));
    EXPECT_TRUE(fs::exists(file));

    m_prompts.Editor = nullptr;  // the editor cancelled
    EXPECT_EQ(SettingsFileParser::LoadJobFromFile(FromFsPath(file)), JobLoadOutcome::Invalid);
    EXPECT_EQ(m_prompts.EditorOpened, 2);
}

TEST_F(JobFileTest, FailedSavesKeepTheOldFile)
{
    Job job = RichJob();
    ASSERT_TRUE(SettingsFileParser::SaveJob(job));
    const fs::path path = ToFsPath(SettingsFileParser::GetJobFilePath(job.Title));
    const std::string before = ReadFile(path);

    m_secrets.SetFailing(true);
    job.Description = "changed";
    EXPECT_FALSE(SettingsFileParser::SaveJob(job)) << "a secret that can't be protected is never written in the clear";
    m_secrets.SetFailing(false);
    EXPECT_EQ(ReadFile(path), before);

    fs::permissions(path.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool writable = ::access(path.parent_path().c_str(), W_OK) == 0;  // root ignores modes
    if (!writable) {
        EXPECT_FALSE(SettingsFileParser::SaveJob(job));
    }
    fs::permissions(path.parent_path(), fs::perms::owner_all);
    EXPECT_EQ(ReadFile(path), before);

    job.Title = "../outside";
    EXPECT_FALSE(SettingsFileParser::SaveJob(job));
    EXPECT_FALSE(fs::exists(path.parent_path().parent_path() / "outside.harbelljob"));
}

}  // namespace

namespace {

// One stored field of a job: the element that holds it, a non-default value, and
// whether two jobs hold the same value. `editorKeeps`: the job editor's Save keeps
// it (it writes FileComparisonMode and UseVss afresh).
struct FieldCase {
    const char* element;
    std::function<void(Job&)> set;
    std::function<bool(const Job&, const Job&)> same;
    bool editorKeeps = true;
};

template <class T, class Owner>
std::function<bool(const Job&, const Job&)> SameMember(T Owner::*member)
{
    return [member](const Job& a, const Job& b) { return a.*member == b.*member; };
}

bool SameCloud(const CloudAccount& a, const CloudAccount& b)
{
    return a.Enabled == b.Enabled && a.DisplayName == b.DisplayName && a.Email == b.Email &&
           a.AccessToken == b.AccessToken;
}

bool SameDrive(const CloudDriveAccount& a, const CloudDriveAccount& b)
{
    return SameCloud(a, b) && a.RefreshToken == b.RefreshToken && a.BackupsBaseFolderId == b.BackupsBaseFolderId;
}

bool SameActions(const std::vector<BackupAction>& a, const std::vector<BackupAction>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const BackupAction& x, const BackupAction& y) {
        return x.Type == y.Type && x.DisplayText == y.DisplayText && x.CommandText == y.CommandText &&
               x.JobTitle == y.JobTitle;
    });
}

CloudDriveAccount Drive(const char* name)
{
    CloudDriveAccount account;
    account.Enabled = false;
    account.DisplayName = name;
    account.Email = wxString(name) + "@example.org";
    account.AccessToken = wxString(name) + "-access";
    account.RefreshToken = wxString(name) + "-refresh";
    account.BackupsBaseFolderId = wxString(name) + "-folder";
    return account;
}

const std::vector<FieldCase>& FieldCases()
{
    static const std::vector<FieldCase> cases = {
        {"Title", [](Job& j) { j.Title = "Renamed job"; }, SameMember(&Job::Title)},
        {"Description", [](Job& j) { j.Description = "Said otherwise"; }, SameMember(&Job::Description)},
        {"BackupLocation", [](Job& j) { j.BackupLocation = "/mnt/elsewhere/"; }, SameMember(&Job::BackupLocation)},
        {"ArchiveCompressionLevel", [](Job& j) { j.ArchiveCompressionLevel = 8; },
         SameMember(&Job::ArchiveCompressionLevel)},
        {"JobDataType", [](Job& j) { j.JobDataType = 3; }, SameMember(&Job::JobDataType)},
        {"UseVss", [](Job& j) { j.UseVss = true; }, SameMember(&Job::UseVss), false},
        {"FileComparisonMode", [](Job& j) { j.FileComparisonMode = 1; }, SameMember(&Job::FileComparisonMode), false},
        {"EncryptBackups", [](Job& j) { j.EncryptBackups = true; }, SameMember(&Job::EncryptBackups)},
        {"RunOnPowerResumed", [](Job& j) { j.RunOnPowerResumed = true; }, SameMember(&Job::RunOnPowerResumed)},
        {"RunOnSystemStartup", [](Job& j) { j.RunOnSystemStartup = true; }, SameMember(&Job::RunOnSystemStartup)},
        {"RunOnDeviceConnected", [](Job& j) { j.RunOnDeviceConnected = true; },
         SameMember(&Job::RunOnDeviceConnected)},
        {"BackupSources", [](Job& j) { j.AddSource(SourceKind::File, "/home/u/more.txt"); },
         [](const Job& a, const Job& b) {
             return std::equal(a.BackupSources.begin(), a.BackupSources.end(), b.BackupSources.begin(),
                               b.BackupSources.end(), [](const SourceEntry& x, const SourceEntry& y) {
                                   return x.Type == y.Type && x.Path == y.Path;
                               });
         }},
        {"BackupSchedules",
         [](Job& j) {
             BackupSchedule schedule;
             schedule.Title = "Nightly";
             schedule.DailyBackupOption = true;
             schedule.OnceFrequency = true;
             schedule.StartDateTime = At(2024, 3, 6, 1, 30, 0);
             schedule.ScheduleType = 1;
             j.AddBackupSchedule(schedule);
         },
         [](const Job& a, const Job& b) {
             return std::equal(a.BackupSchedules.begin(), a.BackupSchedules.end(), b.BackupSchedules.begin(),
                               b.BackupSchedules.end(), [](const BackupSchedule& x, const BackupSchedule& y) {
                                   return x.Title == y.Title && x.IsEqual(y);
                               });
         }},
        {"TestSchedules",
         [](Job& j) {
             TestSchedule schedule;
             schedule.Title = "Weekly check";
             schedule.WeeklyBackupOption = true;
             schedule.JobDays = {"Sunday"};
             schedule.StartDateTime = At(2024, 3, 10, 4, 0, 0);
             schedule.TestAllAvailable = true;
             j.AddTestSchedule(schedule);
         },
         [](const Job& a, const Job& b) {
             return std::equal(a.TestSchedules.begin(), a.TestSchedules.end(), b.TestSchedules.begin(),
                               b.TestSchedules.end(), [](const TestSchedule& x, const TestSchedule& y) {
                                   return x.Title == y.Title && x.IsEqual(y);
                               });
         }},
        {"Dropbox", [](Job& j) { j.Dropbox = {false, "Box", "box@example.org", "box-token"}; },
         [](const Job& a, const Job& b) { return SameCloud(a.Dropbox, b.Dropbox); }},
        {"pCloud",
         [](Job& j) {
             j.pCloud.DisplayName = "P";
             j.pCloud.AccessToken = "p-token";
             j.pCloud.BackupsBaseFolderId = 77;
             j.pCloud.FolderId = 78;
         },
         [](const Job& a, const Job& b) {
             return SameCloud(a.pCloud, b.pCloud) && a.pCloud.BackupsBaseFolderId == b.pCloud.BackupsBaseFolderId &&
                    a.pCloud.FolderId == b.pCloud.FolderId;
         }},
        {"GoogleDrive", [](Job& j) { j.GoogleDrive = Drive("google"); },
         [](const Job& a, const Job& b) { return SameDrive(a.GoogleDrive, b.GoogleDrive); }},
        {"OneDrive", [](Job& j) { j.OneDrive = Drive("one"); },
         [](const Job& a, const Job& b) { return SameDrive(a.OneDrive, b.OneDrive); }},
        {"FTP", [](Job& j) { j.FTP = {true, "127.0.0.1", "carol", "pass word", "/up", 2121, 0}; },
         [](const Job& a, const Job& b) {
             return a.FTP.Enabled == b.FTP.Enabled && a.FTP.RemoteAddress == b.FTP.RemoteAddress &&
                    a.FTP.RemoteUser == b.FTP.RemoteUser && a.FTP.RemotePass == b.FTP.RemotePass &&
                    a.FTP.RemoteFolder == b.FTP.RemoteFolder && a.FTP.RemotePort == b.FTP.RemotePort &&
                    a.FTP.LogonType == b.FTP.LogonType;
         }},
        {"ExcludeFilesGreaterThanFilter", [](Job& j) { j.ExcludeFilesGreaterThanFilter = 700; },
         SameMember(&Job::ExcludeFilesGreaterThanFilter)},
        {"ExcludeFilesLessThanFilter", [](Job& j) { j.ExcludeFilesLessThanFilter = 3; },
         SameMember(&Job::ExcludeFilesLessThanFilter)},
        {"IncludedFileFilter", [](Job& j) { j.IncludedFileFilter = "*.odt"; }, SameMember(&Job::IncludedFileFilter)},
        {"ExcludedFileFilter", [](Job& j) { j.ExcludedFileFilter = "*.bak"; }, SameMember(&Job::ExcludedFileFilter)},
        {"ExcludedFiles", [](Job& j) { j.AddExcludedFile("/home/u/Pictures/a.jpg"); },
         SameMember(&Job::ExcludedFiles)},
        {"ExcludedFolders", [](Job& j) { j.AddExcludedFolder("/home/u/Pictures/tmp/"); },
         SameMember(&Job::ExcludedFolders)},
        {"PreBackupActions", [](Job& j) { j.AddPreBackupAction({BackupActionType::RushJob, "Rush", "", "Other"}); },
         [](const Job& a, const Job& b) { return SameActions(a.PreBackupActions, b.PreBackupActions); }},
        {"PostBackupActions",
         [](Job& j) { j.AddPostBackupAction({BackupActionType::RunCommand, "Echo", "/bin/echo -hbfile", ""}); },
         [](const Job& a, const Job& b) { return SameActions(a.PostBackupActions, b.PostBackupActions); }},
        {"StorageDevices", [](Job& j) { j.AddStorageDevice({true, "STICK", "/media/u/STICK", "42"}); },
         [](const Job& a, const Job& b) {
             return std::equal(a.StorageDevices.begin(), a.StorageDevices.end(), b.StorageDevices.begin(),
                               b.StorageDevices.end(), [](const StorageDevice& x, const StorageDevice& y) {
                                   return x.BackupToDevice == y.BackupToDevice && x.DeviceLabel == y.DeviceLabel &&
                                          x.DeviceDrive == y.DeviceDrive && x.DeviceSerial == y.DeviceSerial;
                               });
         }},
    };
    return cases;
}

// A job the editor accepts: a title, a type and a source.
Job EditableJob()
{
    Job job;
    job.Title = "Every field";
    job.JobDataType = 0;
    job.BackupLocation = "/mnt/backup/";
    job.AddSource(SourceKind::Folder, "/home/u/Documents");
    return job;
}

}  // namespace

TEST_F(JobFileTest, EveryFieldSurvivesTheFileTheCopiesAndTheEditor)
{
    for (const FieldCase& c : FieldCases()) {
        SCOPED_TRACE(c.element);
        const Job plain = EditableJob();
        Job job = plain;
        c.set(job);
        ASSERT_FALSE(c.same(plain, job)) << "the case must change the field";

        ASSERT_TRUE(SettingsFileParser::SaveJob(job));
        const Job back = LoadBack(SettingsFileParser::GetJobFilePath(job.Title));
        EXPECT_TRUE(c.same(job, back)) << "written and read back";

        const Job constructed(job);
        EXPECT_TRUE(c.same(job, constructed)) << "copy construction";
        Job assigned;
        assigned = job;
        EXPECT_TRUE(c.same(job, assigned)) << "assignment";

        JobEditorModel model;
        model.Open(job, true);
        EXPECT_EQ(model.Save(model.LoadFields(), {}), std::nullopt);
        EXPECT_EQ(c.same(job, model.GetJob()), c.editorKeeps) << "opened and saved in the editor";
    }
}

// A child the file writes that the table above leaves out would be a field no test guards.
TEST_F(JobFileTest, TheFieldTableNamesEveryStoredElement)
{
    ASSERT_TRUE(SettingsFileParser::SaveJob(EditableJob()));
    wxXmlDocument document;
    ASSERT_TRUE(document.Load(SettingsFileParser::GetJobFilePath("Every field"), "UTF-8"));
    std::vector<wxString> written;
    for (const wxXmlNode* node = document.GetRoot()->GetChildren(); node; node = node->GetNext()) {
        if (node->GetName() != "Basics")
            written.push_back(node->GetName());
        else
            for (const wxXmlNode* basic = node->GetChildren(); basic; basic = basic->GetNext())
                written.push_back(basic->GetName());
    }
    std::vector<wxString> named;
    for (const FieldCase& c : FieldCases())
        named.emplace_back(c.element);
    EXPECT_EQ(written, named);
}

// The stored fixture was written by the file format as it stands; it must keep reading
// into the same job.
TEST_F(JobFileTest, AStoredFileReadsIntoTheSameJob)
{
    wxXmlDocument document;
    ASSERT_TRUE(document.Load(wxString::FromUTF8((kGoldenFolder / "Rich.harbelljob").string()), "UTF-8"));
    Job job;
    SettingsFileParser::ReadJob(document.GetRoot()->GetChildren(), job);
    ExpectSameStoredFields(RichJob(), job);
}
