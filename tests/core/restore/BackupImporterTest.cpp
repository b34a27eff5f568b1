#include <gtest/gtest.h>

#include <wx/xml/xml.h>

#include "core/backup/BackupImporter.h"
#include "core/common/zip/ZipWriter.h"
#include "core/settings/AtomicFile.h"
#include "tests/core/restore/ChainTestSupport.h"

using namespace chain_tests;

namespace {

class RecordingObserver final : public ImportObserver {
public:
    void OnArchiveStarted(std::size_t index, const wxString&) override { events.push_back("start " + std::to_string(index)); }
    void OnArchiveImported(std::size_t index, const wxString&) override { events.push_back("done " + std::to_string(index)); }
    std::vector<std::string> events;
};

// Imports into a second job, "Other", whose sources and folder differ from those of the
// job "Docs" that made the archives.
class BackupImporterTest : public ChainFixture {
protected:
    BackupImporterTest()
    {
        Job other;
        other.Title = "Other";
        other.FileComparisonMode = 0;
        fs::create_directories(Sources() / "elsewhere");
        other.AddSource(SourceKind::Folder, WxFolder(Sources() / "elsewhere"));
        other.BackupLocation = WxFolder(m_home.Home() / "other-destination");
        JobManager::Get().AddToJobsList(other);
    }

    static Job OtherJob() { return JobManager::Get().GetJob("Other"); }
    fs::path OtherFolder() const { return m_home.Home() / "other-destination" / "Harbell" / "Other"; }

    bool Import(const wxString& path)
    {
        BackupImporter importer(OtherJob(), Wx(OtherFolder()));
        return importer.ImportOne(path);
    }

    // The catalogue records of the job "Other" with that path.
    static int CatalogueRecords(const wxString& path)
    {
        wxXmlDocument document;
        if (!LoadXmlFile(document, BackupEngine::GetBackupsFilePath(OtherJob())))
            return 0;
        int count = 0;
        for (wxXmlNode* backup = document.GetRoot()->GetChildren(); backup; backup = backup->GetNext())
            count += backup->GetName() == "Backup" && backup->GetAttribute("Path") == path;
        return count;
    }
    static int MapRecords(const wxString& path)
    {
        int count = 0;
        for (const auto& [date, entry] : OtherJob().Backups)
            count += entry.Path == path;
        return count;
    }
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(OtherFolder(), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Notified(const std::string& part) const
    {
        for (const Notification& notification : Logger::Get().GetNotifications())
            if (Utf8(notification.Message).find(part) != std::string::npos)
                return true;
        return false;
    }
    static std::vector<std::string> EntryNames(const wxString& archive)
    {
        ZipReader reader;
        EXPECT_TRUE(reader.Open(archive).Ok()) << Utf8(archive);
        std::vector<std::string> names;
        for (const ZipEntry& entry : reader.Entries())
            names.push_back(Utf8(entry.name));
        std::sort(names.begin(), names.end());
        return names;
    }
    static wxXmlDocument InfoOf(const wxString& archive, const fs::path& work)
    {
        wxString extracted;
        wxXmlDocument document;
        EXPECT_TRUE(BackupEngine::ExtractFileFromBackup(archive, Wx(work), extracted));
        EXPECT_TRUE(LoadXmlFile(document, extracted));
        return document;
    }
};

TEST_F(BackupImporterTest, PlainChainImportsIntoTheJobAndIsRecordedOnce)
{
    ListJob({"Docs"});
    WriteFile(Sources() / "Docs" / "a.txt", "alpha");
    WriteFile(Sources() / "Docs" / "sub" / "big.bin", RandomBytes(300000, 3));
    const wxString full = Backup(ActivityType::Full);
    WriteFile(Sources() / "Docs" / "b.txt", "beta");
    const wxString differential = Backup(ActivityType::Differential);
    const std::set<std::string> scratchBefore = ScratchFolders();
    const std::string fullBytes = ReadFile(ToFsPath(full));

    RecordingObserver observer;
    BackupImporter importer(OtherJob(), Wx(OtherFolder()));
    EXPECT_EQ(importer.ImportAll({full, differential}, observer), 2u);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"start 0", "done 0", "start 1", "done 1"}));

    const wxString fullTarget = Wx(OtherFolder() / ToFsPath(full).filename());
    const wxString diffTarget = Wx(OtherFolder() / ToFsPath(differential).filename());
    EXPECT_EQ(EntryNames(fullTarget), EntryNames(full));
    EXPECT_TRUE(ZipReader().Open(fullTarget).Ok());
    {
        ZipReader reader;
        ASSERT_TRUE(reader.Open(diffTarget).Ok());
        EXPECT_TRUE(reader.TestAll().status.Ok());
    }
    EXPECT_EQ(ReadFile(ToFsPath(full)), fullBytes) << "the chosen archive is only read";

    // The information entry names the job's sources and a parent in its folder.
    wxXmlDocument info = InfoOf(diffTarget, m_home.Home() / "info");
    wxString parent, sources;
    for (wxXmlNode* child = info.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() == "AssociatedParentBackup")
            parent = child->GetAttribute("ParentBackup");
        if (child->GetName() == "BackupSource")
            for (wxXmlNode* source = child->GetChildren(); source; source = source->GetNext())
                sources += source->GetAttribute("Path") + ";";
    }
    EXPECT_EQ(parent, fullTarget);
    EXPECT_EQ(sources, WxFolder(Sources() / "elsewhere") + ";");

    for (const wxString& target : {fullTarget, diffTarget}) {
        EXPECT_EQ(CatalogueRecords(target), 1) << Utf8(target);
        EXPECT_EQ(MapRecords(target), 1) << Utf8(target);
    }
    EXPECT_EQ(OtherJob().Backups.begin()->second.Type, "Full");
    EXPECT_EQ(OtherJob().Backups.rbegin()->second.Type, "Differential");

    // Twice, and the archive that already lies in the folder: still one record each.
    EXPECT_TRUE(Import(full));
    EXPECT_TRUE(Import(fullTarget));
    EXPECT_EQ(CatalogueRecords(fullTarget), 1);
    EXPECT_EQ(MapRecords(fullTarget), 1);
    EXPECT_EQ(FolderNames().size(), 2u) << "no work files left in the folder";
    EXPECT_EQ(ScratchFolders(), scratchBefore);
    EXPECT_FALSE(Notified("Import Error"));
}

TEST_F(BackupImporterTest, ANameTakenByAnotherFileIsNeverReplaced)
{
    ListJob({"Docs"});
    WriteFile(Sources() / "Docs" / "a.txt", "alpha");
    const wxString full = Backup(ActivityType::Full);
    const fs::path taken = OtherFolder() / ToFsPath(full).filename();
    WriteFile(taken, "someone else's backup");

    EXPECT_FALSE(Import(full));
    EXPECT_EQ(ReadFile(taken), "someone else's backup");
    EXPECT_EQ(MapRecords(Wx(taken)), 0);
    EXPECT_EQ(CatalogueRecords(Wx(taken)), 0);
    EXPECT_TRUE(Notified("a different backup of that name"));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{taken.filename().string()}));
}

TEST_F(BackupImporterTest, ArchivesThatCannotBeRecordedLeaveNothingBehind)
{
    struct Case {
        const char* name;
        std::string info;  // empty: no information entry at all
    };
    const Case cases[] = {
        {"no information entry", ""},
        {"no creation date", "<BackupInfo><BackupType Type=\"Full\"/></BackupInfo>"},
        {"no type", "<BackupInfo><DateTime><BackupCreatedOn Date=\"2026-01-02T03:04:05\"/></DateTime></BackupInfo>"},
        {"a blank for the T",
         "<BackupInfo><BackupType Type=\"Full\"/><DateTime><BackupCreatedOn Date=\"2026-01-02 03:04:05\"/>"
         "</DateTime></BackupInfo>"},
        {"not XML", "<BackupInfo>"},
    };
    const std::set<std::string> scratchBefore = ScratchFolders();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        const fs::path archive = m_home.Home() / "made" / "Odd.zip";
        fs::create_directories(archive.parent_path());
        {
            ZipWriter writer;
            ASSERT_TRUE(writer.Open(Wx(archive)).Ok());
            ASSERT_TRUE(writer.AddBuffer("a.txt", "alpha", 5, 6, wxDateTime::Now()).Ok());
            if (!c.info.empty()) {
                ASSERT_TRUE(writer.AddBuffer(".harbellinfo", c.info.data(), c.info.size(), 6, wxDateTime::Now()).Ok());
            }
            ASSERT_TRUE(writer.Close().Ok());
        }
        EXPECT_FALSE(Import(Wx(archive)));
        EXPECT_TRUE(FolderNames().empty());
        EXPECT_TRUE(OtherJob().Backups.empty());
        EXPECT_TRUE(Notified("Import Error: Failed to import: \"" + archive.string() + "\"."));
    }
    EXPECT_EQ(ScratchFolders(), scratchBefore);
}

TEST_F(BackupImporterTest, EncryptedArchivesNeedTheSavedPassword)
{
    ListJob({"Docs"}, /*encrypted*/ true);
    WriteFile(Sources() / "Docs" / "a.txt", "alpha");
    const wxString encrypted = Backup(ActivityType::Full);
    ASSERT_TRUE(encrypted.EndsWith(".aes")) << Utf8(encrypted);
    const std::string bytes = ReadFile(ToFsPath(encrypted));
    const std::set<std::string> scratchBefore = ScratchFolders();
    const wxString target = Wx(OtherFolder() / ToFsPath(encrypted).stem());

    struct Case {
        const char* name;
        const char* password;
        const char* notification;
    };
    const Case refused[] = {
        {"no saved password", "", "is encrypted and no backup password is saved"},
        {"wrong password", "wrong horse", "Import Error: Failed to decrypt: \""},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        UsePassword(c.password);
        EXPECT_FALSE(Import(encrypted));
        EXPECT_TRUE(Notified(c.notification));
        EXPECT_TRUE(FolderNames().empty());
        EXPECT_EQ(ScratchFolders(), scratchBefore) << "no decrypted copy is left";
    }
    EXPECT_TRUE(Notified("password is incorrect"));

    UsePassword("correct horse");
    ASSERT_TRUE(Import(encrypted));
    ASSERT_TRUE(Import(encrypted));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{ToFsPath(target).filename().string()}));
    EXPECT_TRUE(ZipReader().Open(target).Ok()) << "the imported backup is a plain archive";
    EXPECT_EQ(CatalogueRecords(target), 1);
    EXPECT_EQ(MapRecords(target), 1);
    EXPECT_EQ(ReadFile(ToFsPath(encrypted)), bytes);
    EXPECT_EQ(ScratchFolders(), scratchBefore);
}

}  // namespace
