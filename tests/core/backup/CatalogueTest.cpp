#include <algorithm>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "tests/core/backup/EngineTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

std::string GoldenFolder()
{
    return ProjectSourceDir() + "/tests/core/backup/golden/";
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Compares with the golden file (the sandbox root written as @ROOT@), or rewrites it when
// HARBELL_UPDATE_GOLDEN is set.
void ExpectGolden(const fs::path& written, const std::string& golden, const std::string& root)
{
    const std::string actual = Replace(ReadFile(written), root, "@ROOT@");
    const std::string path = GoldenFolder() + golden;
    if (std::getenv("HARBELL_UPDATE_GOLDEN")) {
        WriteFile(path, actual);
        return;
    }
    EXPECT_EQ(actual, ReadFile(path)) << golden;
}

class CatalogueTest : public EngineFixture {
protected:
    CatalogueTest() : m_job(MakeJob("Docs")) {}

    fs::path BackupsFile() const { return ToFsPath(BackupEngine::GetBackupsFilePath(m_job)); }

    // A file of `size` bytes below the sandbox, as a recorded archive.
    wxString Archive(const std::string& name, size_t size = 3)
    {
        const fs::path path = m_home.Home() / "destination" / name;
        WriteFile(path, std::string(size, 'z'));
        return FromFsPath(path);
    }

    void WriteBackups(const std::string& records)
    {
        WriteFile(BackupsFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Backups>\n" + records + "</Backups>\n");
    }

    Job m_job;
};

TEST_F(CatalogueTest, WritersProduceTheGoldenFilesThatPythonReads)
{
    BackupEngine& engine = BackupEngine::Get();
    const wxString archive = Archive("_fDocs_04-03-2021-17-05-09.zip", 1234);
    const fs::path mirror = m_home.Home() / "destination" / "Mirror Backup - Basic Mirror";
    WriteFile(mirror / "a.txt", "abc");
    engine.SaveBackupInfo(m_job, LocalTime(2021, 3, 4, 17, 5, 9), archive, "Full", 1234, "Local", false, false, false,
                          false, false);
    engine.SaveBackupInfo(m_job, LocalTime(2021, 3, 5, 8, 0, 0), FromFsPath(mirror) + "/", "Mirror", 3, "Local",
                          false, false, false, false, false);
    engine.UpdateBackupSyncStatus(m_job, archive, StorageService::PCloud);
    engine.SaveFailedBackup(m_job, "Full Backup Creation", "2021-03-06-10:11:12");
    engine.SaveFailedBackup(m_job, "Mirror Backup Creation", "2021-03-07-10:11:12");
    BackupNote note{"04/03/2021 - 05:05 PM", LocalTime(2021, 3, 8, 9, 0, 0), archive, "first & <text>"};
    engine.SaveBackupNote(m_job, note);
    note.Note = "second \"text\"";
    note.LastSaved = LocalTime(2021, 3, 9, 9, 30, 0);
    engine.SaveBackupNote(m_job, note);

    const std::string root = m_home.Home().string();
    const fs::path failed = ToFsPath(BackupEngine::GetFailedBackupsFilePath(m_job));
    const fs::path notes = ToFsPath(BackupEngine::GetBackupNotesFilePath(m_job));
    ExpectGolden(BackupsFile(), "Backups.hbpb", root);
    ExpectGolden(failed, "FailedBackups.hfb", root);
    ExpectGolden(notes, "BackupNotes.hbn", root);

    const ToolResult parsed = RunTool(
        {"/usr/bin/python3", "-c",
         "import sys, xml.etree.ElementTree as ET\n"
         "for path in sys.argv[1:]:\n"
         "    root = ET.parse(path).getroot()\n"
         "    print(root.tag)\n"
         "    for child in root:\n"
         "        print(' ', child.tag, ' '.join(k + '=' + v for k, v in child.attrib.items()))\n",
         BackupsFile().string(), failed.string(), notes.string()});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
    const std::string expected = Replace(
        "Backups\n"
        "  Backup Path=@A Type=Full UploadedToDropbox=0 UploadedToGoogleDrive=0 UploadedToOneDrive=0 "
        "UploadedToFTP=0 Date=2021-03-04T17:05:09 Size=1234 SyncStatus=Remote UploadedToPCloud=1\n"
        "  Backup Path=@M Type=Mirror SyncStatus=Local UploadedToDropbox=0 UploadedToPCloud=0 "
        "UploadedToGoogleDrive=0 UploadedToOneDrive=0 UploadedToFTP=0 Date=2021-03-05T08:00:00 Size=3\n"
        "FailedBackups\n"
        "  FailedBackup type=Full Backup Creation time=2021-03-06-10:11:12\n"
        "  FailedBackup type=Mirror Backup Creation time=2021-03-07-10:11:12\n"
        "BackupNotes\n"
        "  Note file=@A createdon=04/03/2021 - 05:05 PM note=second \"text\" lastsaved=2021-03-09T09:30:00\n",
        "@A", archive.utf8_string());
    EXPECT_EQ(parsed.output, Replace(expected, "@M", FromFsPath(mirror).utf8_string() + "/"));
}

TEST_F(CatalogueTest, LoadingKeepsUsableRecordsMeasuresUnknownSizesAndSkipsTheRest)
{
    const wxString kept = Archive("kept.zip", 10);
    const wxString unknown = Archive("unknown.zip", 42);
    const wxString noSize = Archive("nosize.zip", 7);
    const wxString dupFirst = Archive("first.zip");
    const wxString dupSecond = Archive("second.zip");
    const fs::path mirror = m_home.Home() / "destination" / "mirror";
    WriteFile(mirror / "x", std::string(100, 'x'));
    WriteFile(mirror / "sub" / "y", std::string(23, 'y'));
    const std::string m = FromFsPath(mirror).utf8_string() + "/";
    auto record = [](const wxString& path, const char* type, const char* date, const char* rest) {
        return wxString::Format("  <Backup Path=\"%s\" Type=\"%s\" SyncStatus=\"Local\" Date=\"%s\" %s/>\n", path,
                                type, date, rest)
            .utf8_string();
    };
    WriteBackups(record(kept, "Full", "2021-01-01T10:00:00", "Size=\"10\" UploadedToPCloud=\"yes\"") +
                 record(unknown, "Full", "2021-01-02T10:00:00", "Size=\"18446744073709551615\"") +
                 record(noSize, "Differential", "2021-01-03T10:00:00", "") +
                 record(m, "Mirror", "2021-01-04T10:00:00", "UploadedToFTP=\"1\"") +
                 record(FromFsPath(m_home.Home() / "deleted.zip"), "Full", "2021-01-05T10:00:00", "Size=\"5\"") +
                 record(kept, "Full", "2021-01-06 10:00:00", "Size=\"5\"") +
                 record(dupFirst, "Incremental", "2021-01-07T10:00:00", "Size=\"1\"") +
                 record(dupSecond, "Incremental", "2021-01-07T10:00:00", "Size=\"2\"") +
                 record("", "Full", "2021-01-08T10:00:00", "Size=\"1\"") +
                 "  <Other Path=\"x\"/>\n");

    BackupEngine::Get().LoadBackupInfo(m_job);

    struct Expected {
        wxDateTime date;
        wxString path;
        const char* type;
        uint64_t size;
        bool pcloud;
        bool ftp;
    };
    const Expected expected[] = {
        {LocalTime(2021, 1, 1, 10), kept, "Full", 10, true, false},
        {LocalTime(2021, 1, 2, 10), unknown, "Full", 42, false, false},
        {LocalTime(2021, 1, 3, 10), noSize, "Differential", 7, false, false},
        {LocalTime(2021, 1, 4, 10), m, "Mirror", 123, false, false},
        {LocalTime(2021, 1, 7, 10), dupSecond, "Incremental", 2, false, false},
    };
    ASSERT_EQ(m_job.Backups.size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path.utf8_string());
        const auto it = m_job.Backups.find(e.date);
        ASSERT_NE(it, m_job.Backups.end());
        EXPECT_EQ(it->second.Path, e.path);
        EXPECT_EQ(it->second.Type, e.type);
        EXPECT_EQ(it->second.Size, e.size);
        EXPECT_EQ(it->second.UploadedToPCloud, e.pcloud);
        EXPECT_EQ(it->second.UploadedToFTP, e.ftp);
        EXPECT_EQ(it->second.SyncStatus, "Local");
    }

    // Measured sizes were written back once; skipped records stay in the file.
    const std::string text = ReadFile(BackupsFile());
    EXPECT_NE(text.find("Size=\"42\""), std::string::npos);
    EXPECT_EQ(text.find("18446744073709551615"), std::string::npos);
    EXPECT_NE(text.find("Size=\"7\""), std::string::npos);
    EXPECT_NE(text.find("Size=\"123\""), std::string::npos);
    EXPECT_NE(text.find("deleted.zip"), std::string::npos);
    EXPECT_NE(text.find("<Other"), std::string::npos);
    Job again = m_job;
    BackupEngine::Get().LoadBackupInfo(again);
    EXPECT_EQ(again.Backups.size(), std::size(expected));
    EXPECT_EQ(ReadFile(BackupsFile()), text);
}

// A load that measures nothing writes nothing: the file keeps its bytes, here a layout
// the writers would not produce. A load that measures a size writes the file back.
TEST_F(CatalogueTest, OnlyALoadThatMeasuresASizeRewritesTheCatalogue)
{
    const wxString archive = Archive("known.zip", 10);
    const std::string known = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Backups><Backup Path=\"" +
                              archive.utf8_string() +
                              "\" Type=\"Full\" SyncStatus=\"Local\" Date=\"2021-01-01T10:00:00\" Size=\"10\"/></Backups>\n";
    WriteFile(BackupsFile(), known);
    BackupEngine::Get().LoadBackupInfo(m_job);
    ASSERT_EQ(m_job.Backups.size(), 1u);
    EXPECT_EQ(ReadFile(BackupsFile()), known);

    WriteFile(BackupsFile(), Replace(known, "Size=\"10\"", "Size=\"18446744073709551615\""));
    BackupEngine::Get().LoadBackupInfo(m_job);
    EXPECT_EQ(m_job.Backups.begin()->second.Size, 10u);
    const std::string rewritten = ReadFile(BackupsFile());
    EXPECT_NE(rewritten.find("Size=\"10\""), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("\n  <Backup "), std::string::npos) << "saved with indent 2: " << rewritten;
}

TEST_F(CatalogueTest, ATruncatedCatalogueIsReportedSetAsideAndItsCompleteRecordsSurvive)
{
    const wxString first = Archive("first.zip");
    const wxString second = Archive("second.zip");
    const wxString third = Archive("third.zip");
    BackupEngine& engine = BackupEngine::Get();
    engine.SaveBackupInfo(m_job, LocalTime(2021, 1, 1), first, "Full", 3, "Local", false, false, false, false, false);
    engine.SaveBackupInfo(m_job, LocalTime(2021, 1, 2), second, "Differential", 3, "Local", false, false, false, false,
                          false);
    engine.SaveBackupInfo(m_job, LocalTime(2021, 1, 3), third, "Incremental", 3, "Local", false, false, false, false,
                          false);
    const std::string whole = ReadFile(BackupsFile());
    const std::string cut = whole.substr(0, whole.find("third.zip") + 4);  // as a crash mid-write leaves it
    WriteFile(BackupsFile(), cut);
    Logger::Get().ClearNotifications();

    engine.LoadBackupInfo(m_job);

    ASSERT_EQ(m_job.Backups.size(), 2u);
    EXPECT_EQ(m_job.Backups.begin()->second.Path, first);
    EXPECT_EQ(m_job.Backups.rbegin()->second.Path, second);
    const auto notes = Notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Kind, NotificationType::Error);
    EXPECT_NE(notes[0].Message.Find("2 records were recovered"), wxNOT_FOUND) << notes[0].Message;

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(BackupsFile().parent_path()))
        if (entry.path().filename().string().starts_with("Backups.hbpb.damaged-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), cut);  // kept as it was

    const ToolResult parsed = RunTool({"/usr/bin/python3", "-c",
                                       "import sys, xml.etree.ElementTree as ET\n"
                                       "print(len(ET.parse(sys.argv[1]).getroot()))",
                                       BackupsFile().string()});
    EXPECT_EQ(parsed.output, "2\n");

    // New records are appended to the repaired file, not lost.
    engine.SaveBackupInfo(m_job, LocalTime(2021, 1, 4), third, "Full", 3, "Local", false, false, false, false, false);
    Job reloaded = MakeJob("Docs");
    engine.LoadBackupInfo(reloaded);
    EXPECT_EQ(reloaded.Backups.size(), 3u);
}

// A record nested 300,000 levels deep reads as damage, not as a crash: the catalogue is
// set aside and its sound records survive.
TEST_F(CatalogueTest, ADeepCatalogueIsSetAsideAndItsSoundRecordsSurvive)
{
    const wxString first = Archive("first.zip");
    BackupEngine& engine = BackupEngine::Get();
    engine.SaveBackupInfo(m_job, LocalTime(2021, 1, 1), first, "Full", 3, "Local", false, false, false, false, false);
    std::string text = ReadFile(BackupsFile());
    std::string deep = NestedXml("Backup", 300000);
    deep.erase(0, deep.find("<Backup>"));
    text.insert(text.rfind("</Backups>"), deep);
    WriteFile(BackupsFile(), text);
    Logger::Get().ClearNotifications();

    Job loaded = MakeJob("Docs");
    engine.LoadBackupInfo(loaded);

    ASSERT_EQ(loaded.Backups.size(), 1u);
    EXPECT_EQ(loaded.Backups.begin()->second.Path, first);
    const auto notes = Notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Kind, NotificationType::Error);
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(BackupsFile().parent_path()))
        setAside = setAside || (entry.path().filename().string().starts_with("Backups.hbpb.damaged-") &&
                                ReadFile(entry.path()) == text);
    EXPECT_TRUE(setAside);
}

TEST_F(CatalogueTest, AnAppendToADamagedFileKeepsTheOldRecords)
{
    const wxString first = Archive("first.zip");
    WriteBackups("  <Backup Path=\"" + first.utf8_string() +
                 "\" Type=\"Full\" SyncStatus=\"Local\" Date=\"2021-01-01T00:00:00\" Size=\"3\"/>\n  <Backup Pa");
    const std::string damaged = ReadFile(BackupsFile());
    WriteFile(BackupsFile(), damaged.substr(0, damaged.size() - std::string("</Backups>\n").size()));
    const wxString second = Archive("second.zip");
    BackupEngine::Get().SaveBackupInfo(m_job, LocalTime(2021, 1, 2), second, "Full", 3, "Local", false, false, false,
                                       false, false);
    BackupEngine::Get().LoadBackupInfo(m_job);
    ASSERT_EQ(m_job.Backups.size(), 2u);
    EXPECT_EQ(m_job.Backups.begin()->second.Path, first);
    EXPECT_EQ(m_job.Backups.rbegin()->second.Path, second);
}

TEST_F(CatalogueTest, ConcurrentWritersLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 20;
    const wxString archive = Archive("shared.zip");
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // Each writer has its own copies, as workers do: a wxString is not safe to share.
        std::vector<wxDateTime> dates;
        for (int i = 0; i < kEach; ++i)
            dates.push_back(LocalTime(2020, 1 + t, 1 + i));
        writers.emplace_back([job = m_job, path = archive, dates, t] {
            for (int i = 0; i < kEach; ++i) {
                BackupEngine::Get().SaveBackupInfo(job, dates[i], path, "Full", 3, "Local", false, false, false,
                                                   false, false);
                BackupEngine::Get().SaveFailedBackup(job, "Full Backup Creation",
                                                     wxString::Format("2020-%02d-%02d-00:00:00", 1 + t, 1 + i));
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    BackupEngine::Get().LoadBackupInfo(m_job);
    BackupEngine::Get().LoadFailedBackups(m_job);
    EXPECT_EQ(m_job.Backups.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(m_job.FailedBackups.size(), static_cast<size_t>(kThreads * kEach));
}

TEST_F(CatalogueTest, SyncStatusChangesExactlyMatchingFileBackups)
{
    const wxString archive = Archive("a.zip");
    const fs::path mirror = m_home.Home() / "destination" / "m";
    WriteFile(mirror / "f", "1");
    const std::string m = FromFsPath(mirror).utf8_string();
    auto record = [](const std::string& path, const char* type, const char* date) {
        return "  <Backup Path=\"" + path + "\" Type=\"" + type + "\" SyncStatus=\"Local\" Date=\"" + date +
               "\" Size=\"3\"/>\n";
    };
    WriteBackups(record(archive.utf8_string(), "Full", "2021-01-01T00:00:00") +
                 record(archive.utf8_string(), "Full", "2021-01-02T00:00:00") + record(m, "Mirror", "2021-01-03T00:00:00"));
    BackupEngine& engine = BackupEngine::Get();
    const std::string before = ReadFile(BackupsFile());

    wxString upper = archive;
    upper.Replace("a.zip", "A.zip");
    engine.UpdateBackupSyncStatus(m_job, upper, StorageService::FTP);
    EXPECT_EQ(ReadFile(BackupsFile()).find("UploadedToFTP"), std::string::npos);
    engine.UpdateBackupSyncStatus(m_job, m, StorageService::FTP);  // mirrors never change
    EXPECT_EQ(ReadFile(BackupsFile()).find("UploadedToFTP"), std::string::npos);

    engine.UpdateBackupSyncStatus(m_job, archive, StorageService::FTP);
    Job loaded = m_job;
    engine.LoadBackupInfo(loaded);
    ASSERT_EQ(loaded.Backups.size(), 3u);
    int remote = 0;
    for (const auto& [date, entry] : loaded.Backups) {
        if (entry.Type == "Mirror") {
            EXPECT_EQ(entry.SyncStatus, "Local");
            EXPECT_FALSE(entry.UploadedToFTP);
        } else {
            EXPECT_EQ(entry.SyncStatus, "Remote");
            EXPECT_TRUE(entry.UploadedToFTP);
            ++remote;
        }
    }
    EXPECT_EQ(remote, 2);

    // A missing catalogue stays missing.
    Job other = MakeJob("NoCatalogue");
    engine.UpdateBackupSyncStatus(other, archive, StorageService::Dropbox);
    EXPECT_FALSE(fs::exists(ToFsPath(BackupEngine::GetBackupsFilePath(other))));
}

TEST_F(CatalogueTest, SyncStatusReachesTheStoredJobAndTheCallersCopy)
{
    const wxString archive = Archive("a.zip");
    Job job = ListJob(m_job);
    JobManager::Get().SetBackupEntry(job, LocalTime(2021, 1, 1), archive, "Full", 3, "Local", {});
    BackupEngine::Get().SaveBackupInfo(job, LocalTime(2021, 1, 1), archive, "Full", 3, "Local", false, false, false,
                                       false, false);
    BackupEngine::Get().UpdateBackupSyncStatus(job, archive, StorageService::Dropbox);
    const BackupEntry stored = JobManager::Get().GetJob("Docs").Backups.at(LocalTime(2021, 1, 1));
    EXPECT_TRUE(stored.UploadedToDropbox);
    EXPECT_EQ(stored.SyncStatus, "Remote");
    EXPECT_TRUE(job.Backups.at(LocalTime(2021, 1, 1)).UploadedToDropbox);
}

TEST_F(CatalogueTest, FindLastBackupNeverChoosesAMirrorAsParent)
{
    struct Case {
        const char* name;
        std::vector<const char*> types;  // one per day, oldest first
        const char* type;
        bool any;
        const char* expected;  // the type of the expected backup, with its day, e.g. "Full2"
    };
    const Case cases[] = {
        {"empty", {}, "Full", false, ""},
        {"no full", {"Differential", "Incremental"}, "Full", false, ""},
        {"newest of any", {"Differential", "Incremental"}, "", true, "Incremental2"},
        {"old full", {"Full", "Differential", "Incremental"}, "Full", false, "Full1"},
        {"newest full", {"Full", "Full", "Incremental"}, "Full", false, "Full2"},
        {"mirror newest", {"Full", "Mirror"}, "", true, "Full1"},
        {"only mirror", {"Mirror"}, "", true, ""},
        {"case counts", {"full"}, "Full", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        int day = 1;
        for (const char* type : c.types) {
            job.Backups[LocalTime(2021, 1, day)] = BackupEntry{wxString::Format("%s%d", type, day), type, "Local", 1};
            ++day;
        }
        EXPECT_EQ(BackupEngine::FindLastBackup(job, c.type, c.any), wxString(c.expected));
    }
}

TEST_F(CatalogueTest, NotesAndFailedRunsLoadOncePerRecordAcrossReloads)
{
    const wxString archive = Archive("a.zip");
    BackupEngine& engine = BackupEngine::Get();
    engine.SaveBackupNote(m_job, {"01/01/2021 - 10:00 AM", LocalTime(2021, 2, 1, 8), archive, "one"});
    engine.SaveBackupNote(m_job, {"01/01/2021 - 10:00 AM", LocalTime(2021, 2, 2, 8), archive, "two"});
    // Another backup of the same minute keeps a note of its own: notes belong to paths.
    engine.SaveBackupNote(m_job, {"01/01/2021 - 10:00 AM", LocalTime(2021, 2, 3, 8), Archive("b.zip"), "other"});
    engine.SaveFailedBackup(m_job, "Full Backup Creation", "2021-01-01-00:00:00");
    engine.SaveBackupInfo(m_job, LocalTime(2021, 1, 1, 10), archive, "Full", 3, "Local", false, false, false, false,
                          false);
    ListJob(m_job);

    engine.LoadBackupsThread();
    engine.LoadBackupsThread();  // a second load (after an import) adds nothing
    WaitForEngine();

    const Job stored = JobManager::Get().GetJob("Docs");
    ASSERT_EQ(stored.BackupNotes.size(), 2u);
    EXPECT_EQ(stored.BackupNotes[0].Note, "two");
    EXPECT_EQ(stored.BackupNotes[0].LastSaved, LocalTime(2021, 2, 2, 8));
    EXPECT_EQ(stored.BackupNotes[1].Note, "other");
    EXPECT_EQ(stored.FailedBackups.size(), 1u);
    EXPECT_EQ(stored.Backups.size(), 1u);
}

}  // namespace
