#include <signal.h>
#include <sys/resource.h>

#include <set>

#include <gtest/gtest.h>

#include "core/backup/ParentResolver.h"
#include "core/common/Paths.h"
#include "core/settings/AtomicFile.h"
#include "tests/core/backup/ChangeTestSupport.h"

#include <wx/xml/xml.h>

namespace {

// A catalogue record as the file holds it.
struct Record {
    std::string path;
    std::string size;
    bool operator==(const Record& other) const { return path == other.path && size == other.size; }
};

std::ostream& operator<<(std::ostream& out, const Record& record)
{
    return out << "{" << record.path << ", " << record.size << "}";
}

std::string SizeOf(const wxString& path)
{
    return std::to_string(fs::file_size(ToFsPath(path)));
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Path -> (type, size) of a job's backup map, for comparing maps.
std::map<std::string, std::pair<std::string, std::uint64_t>> Entries(const Job& job)
{
    std::map<std::string, std::pair<std::string, std::uint64_t>> entries;
    for (const auto& [created, entry] : job.Backups)
        entries[entry.Path.utf8_string()] = {entry.Type.utf8_string(), entry.Size};
    return entries;
}

class StoredBackupEncryptionTest : public ChangeBackupFixture {
protected:
    StoredBackupEncryptionTest() { ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, Password()); }

    static wxString Password() { return wxString::FromUTF8("s3cret pässword"); }

    wxString CatalogueFile() { return BackupEngine::GetBackupsFilePath(Docs()); }

    std::vector<Record> Catalogue()
    {
        wxXmlDocument document;
        EXPECT_TRUE(LoadXmlFile(document, CatalogueFile()));
        std::vector<Record> records;
        if (!document.GetRoot())
            return records;
        for (const wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "Backup")
                records.push_back({child->GetAttribute("Path").utf8_string(), child->GetAttribute("Size").utf8_string()});
        return records;
    }

    // The backup folder's files (hidden ones too), the catalogue's bytes and the
    // stored job's map: everything a failed conversion must leave alone.
    struct State {
        TestTree folder;
        std::string catalogue;
        std::map<std::string, std::pair<std::string, std::uint64_t>> entries;
        bool operator==(const State& other) const
        {
            return folder == other.folder && catalogue == other.catalogue && entries == other.entries;
        }
    };
    State Snapshot() { return {ReadTree(BackupFolder()), ReadFile(ToFsPath(CatalogueFile())), Entries(Docs())}; }

    bool Notified(const std::string& text) const
    {
        for (const Notification& notification : Notifications())
            if (notification.Kind == NotificationType::Error && notification.Message.utf8_string() == text)
                return true;
        return false;
    }

    void WriteSources()
    {
        WriteFile(m_source / "a.txt", "alpha");
        WriteFile(m_source / "sub" / "b.bin", RandomBytes(70000, 3));
    }
};

// The size of an AES Crypt version 2 file of n content bytes.
std::uint64_t EncryptedSize(std::uint64_t n)
{
    return 301 + (n + 15) / 16 * 16;
}

TEST_F(StoredBackupEncryptionTest, EncryptingAndDecryptingMoveEveryRecordToTheNewFile)
{
    ListDocs();
    WriteSources();
    const wxString full = Made(ActivityType::Full);
    const std::string name = ToFsPath(full).filename().string();
    const std::string plain = ReadFile(ToFsPath(full));
    const wxDateTime created = Docs().Backups.begin()->first;
    BackupEngine& engine = BackupEngine::Get();

    Job job = Docs();
    ASSERT_TRUE(engine.EncryptBackup(full, job));
    const wxString encrypted = full + ".aes";
    // The source stays as it was; the new file lies beside it, and nothing else does.
    EXPECT_EQ(ReadFile(ToFsPath(full)), plain);
    EXPECT_EQ(Names(BackupFolder()), (std::set<std::string>{name, name + ".aes"}));
    EXPECT_EQ(fs::file_size(ToFsPath(encrypted)), EncryptedSize(plain.size()));
    // One record, moved: no trace of the old path, no second record.
    EXPECT_EQ(Catalogue(), (std::vector<Record>{{encrypted.utf8_string(), SizeOf(encrypted)}}));
    for (const Job& holder : {job, Docs()}) {
        ASSERT_EQ(holder.Backups.size(), 1u);
        EXPECT_EQ(holder.Backups.begin()->first, created);
        EXPECT_EQ(holder.Backups.begin()->second.Path, encrypted);
        EXPECT_EQ(holder.Backups.begin()->second.Type, "Full");
        EXPECT_EQ(holder.Backups.begin()->second.Size, fs::file_size(ToFsPath(encrypted)));
    }
    Job reloaded = Docs();
    engine.LoadBackupInfo(reloaded);
    EXPECT_EQ(Entries(reloaded), Entries(Docs()));

    // The caller deletes the source after success; decrypting gives it back byte for byte.
    fs::remove(ToFsPath(full));
    ASSERT_TRUE(engine.DecryptBackup(encrypted, job));
    EXPECT_EQ(ReadFile(ToFsPath(full)), plain);
    EXPECT_EQ(Names(BackupFolder()), (std::set<std::string>{name, name + ".aes"}));
    EXPECT_EQ(Catalogue(), (std::vector<Record>{{full.utf8_string(), std::to_string(plain.size())}}));
    EXPECT_EQ(Entries(job), (decltype(Entries(job)){{full.utf8_string(), {"Full", plain.size()}}}));
    EXPECT_EQ(Entries(Docs()), Entries(job));
    EXPECT_EQ(BackupEngine::BackupTypeFromBackup(full), "Full");
}

TEST_F(StoredBackupEncryptionTest, AJobTheListDoesNotHoldHasOnlyItsCatalogueUpdated)
{
    ListDocs();
    WriteSources();
    const wxString full = Made(ActivityType::Full);
    Job loose = Docs();
    loose.Title = "Loose";
    BackupEngine& engine = BackupEngine::Get();
    engine.SaveBackupInfo(loose, LocalTime(2026, 1, 2, 3, 4, 5), full, "Full", 1, "Local", false, false, false, false,
                          false);
    const std::string docsCatalogue = ReadFile(ToFsPath(CatalogueFile()));

    ASSERT_TRUE(engine.EncryptBackup(full, loose));
    // The new file goes beside the backup, not to the job's own backup folder.
    EXPECT_NE(loose.GetBackupFolder(), GetFolderOfFile(full));
    const wxString encrypted = full + ".aes";
    Job reloaded = loose;
    engine.LoadBackupInfo(reloaded);
    EXPECT_EQ(Entries(reloaded),
              (decltype(Entries(reloaded)){{encrypted.utf8_string(), {"Full", fs::file_size(ToFsPath(encrypted))}}}));
    EXPECT_EQ(Entries(loose), Entries(Docs()));  // the caller's copy as it was
    EXPECT_EQ(ReadFile(ToFsPath(CatalogueFile())), docsCatalogue);
    EXPECT_EQ(Entries(Docs()), (decltype(Entries(Docs())){{full.utf8_string(), {"Full", fs::file_size(ToFsPath(full))}}}));
}

// Every failure leaves the backup folder, the catalogue and the job as they were and
// names its own reason; only a wrong password raises the notification.
TEST_F(StoredBackupEncryptionTest, AFailedConversionLeavesFilesAndRecordsAsTheyWere)
{
    ListDocs();
    WriteSources();
    const wxString full = Made(ActivityType::Full);
    BackupEngine& engine = BackupEngine::Get();
    {
        Job job = Docs();
        ASSERT_TRUE(engine.EncryptBackup(full, job));
    }
    fs::remove(ToFsPath(full));
    const wxString encrypted = full + ".aes";
    const std::string good = ReadFile(ToFsPath(encrypted));
    ASSERT_GT(good.size(), 1000u);
    const fs::path stray = m_home.Home() / "stray.zip";
    WriteFile(stray, "not a backup of this job");

    enum class Damage { None, Header, Body, Trailer, Truncate };
    struct Case {
        const char* name;
        bool encrypt;
        wxString path;
        wxString password;
        Damage damage;
        AesCryptError code;
    };
    const Case cases[] = {
        {"wrong password", false, encrypted, "wrong", Damage::None, AesCryptError::WrongPassword},
        {"damaged header", false, encrypted, Password(), Damage::Header, AesCryptError::BadHeader},
        {"damaged body", false, encrypted, Password(), Damage::Body, AesCryptError::Damaged},
        {"damaged trailer", false, encrypted, Password(), Damage::Trailer, AesCryptError::Damaged},
        {"truncated", false, encrypted, Password(), Damage::Truncate, AesCryptError::Truncated},
        {"empty password", false, encrypted, "", Damage::None, AesCryptError::EmptyPassword},
        {"missing backup", false, encrypted + "x.aes", Password(), Damage::None, AesCryptError::InputError},
        {"decrypting a plain file", false, Wx(stray), Password(), Damage::None, AesCryptError::NotEncrypted},
        {"encrypting a missing backup", true, full, Password(), Damage::None, AesCryptError::InputError},
        {"encrypting without a password", true, Wx(stray), "", Damage::None, AesCryptError::EmptyPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        switch (c.damage) {
        case Damage::None: break;
        case Damage::Header: bytes[1] ^= 0x01; break;
        case Damage::Body: bytes[400] ^= 0x20; break;
        case Damage::Trailer: bytes[bytes.size() - 5] ^= 0x01; break;
        case Damage::Truncate: bytes.resize(bytes.size() - 20); break;
        }
        WriteFile(ToFsPath(encrypted), bytes);
        Logger::Get().ClearNotifications();
        const State before = Snapshot();

        Job job = Docs();
        const AesCryptStatus status =
            c.encrypt ? engine.EncryptBackup(c.path, job, c.password) : engine.DecryptBackup(c.path, job, c.password);
        EXPECT_EQ(status.code, c.code) << status.detail;
        EXPECT_FALSE(status.message.empty());
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(Entries(job), before.entries);
        EXPECT_EQ(Notified("Error: Your encryption password is incorrect."), c.code == AesCryptError::WrongPassword);
    }

    // The saved password is the one the plain entry points use.
    WriteFile(ToFsPath(encrypted), good);
    Job job = Docs();
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "");
    EXPECT_FALSE(engine.DecryptBackup(encrypted, job));
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "wrong");
    EXPECT_FALSE(engine.DecryptBackup(encrypted, job));
    EXPECT_FALSE(fs::exists(ToFsPath(full)));
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, Password());
    EXPECT_TRUE(engine.DecryptBackup(encrypted, job));
    EXPECT_EQ(Catalogue(), (std::vector<Record>{{full.utf8_string(), SizeOf(full)}}));
}

// Decrypting onto the name of another recorded backup would leave two records for one
// file: refused, nothing changed.
TEST_F(StoredBackupEncryptionTest, ANameHeldByAnotherRecordedBackupIsNotTakenOver)
{
    ListDocs();
    WriteSources();
    const wxString full = Made(ActivityType::Full);
    BackupEngine& engine = BackupEngine::Get();
    Job job = Docs();
    ASSERT_TRUE(engine.EncryptBackup(full, job));
    const wxDateTime other = LocalTime(2027, 1, 1);
    engine.SaveBackupInfo(job, other, full, "Full", 5, "Local", false, false, false, false, false);
    JobManager::Get().SetBackupEntry(job, other, full, "Full", fs::file_size(ToFsPath(full)), "Local", {});
    const State before = Snapshot();

    const AesCryptStatus status = engine.DecryptBackup(full + ".aes", job, Password());
    EXPECT_EQ(status.code, AesCryptError::OutputError);
    EXPECT_TRUE(Snapshot() == before);
}

// A catalogue that cannot be written leaves everything as it was, down to a file that
// had the new file's name before.
TEST_F(StoredBackupEncryptionTest, ACatalogueWriteFailureLeavesTheOldCatalogue)
{
    ListDocs();
    WriteSources();
    WriteFile(m_source / "sub" / "b.bin", "small");
    const wxString full = Made(ActivityType::Full);
    BackupEngine& engine = BackupEngine::Get();
    // A catalogue far larger than the encrypted backup, so that a size limit between the
    // two lets the encryption through and stops the catalogue's save.
    std::string catalogue = ReadFile(ToFsPath(CatalogueFile()));
    std::string more;
    for (int i = 0; i < 400; ++i)
        more += "  <Backup Path=\"/nowhere/backup-" + std::to_string(i) +
                ".zip\" Type=\"Full\" SyncStatus=\"Local\" Date=\"2020-01-01T00:00:00\" Size=\"1\"/>\n";
    catalogue.insert(catalogue.rfind("</Backups>"), more);
    WriteFile(ToFsPath(CatalogueFile()), catalogue);
    const wxString encrypted = full + ".aes";
    WriteFile(ToFsPath(encrypted), "an older file of that name");
    const std::uint64_t limit = 16 * 1024;
    ASSERT_GT(fs::file_size(ToFsPath(CatalogueFile())), 2 * limit);
    ASSERT_LT(EncryptedSize(fs::file_size(ToFsPath(full))), limit);
    const State before = Snapshot();

    Job job = Docs();
    AesCryptStatus status;
    {
        FileSizeLimit small(limit);
        if (!small.Ok())
            GTEST_SKIP() << "no file size limit";
        status = engine.EncryptBackup(full, job, Password());
    }
    EXPECT_EQ(status.code, AesCryptError::OutputError) << status.detail;
    EXPECT_NE(status.detail.Find("catalogue"), wxNOT_FOUND) << status.detail;
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(Entries(job), before.entries);

    // With room again the same call goes through and replaces the older file.
    ASSERT_TRUE(engine.EncryptBackup(full, job));
    const std::vector<Record> records = Catalogue();
    ASSERT_EQ(records.size(), 401u);
    EXPECT_EQ(records.front(), (Record{encrypted.utf8_string(), SizeOf(encrypted)}));
    EXPECT_EQ(fs::file_size(ToFsPath(encrypted)), EncryptedSize(fs::file_size(ToFsPath(full))));
}

// Children made before their parents were encrypted or decrypted still find them: a
// full, differential, incremental chain whose full and differential are encrypted (and
// the plain files deleted) rebuilds to the trees the sources had, the engine's next
// incremental backup rebuilds through it, and a child that names an encrypted parent
// finds it after it was decrypted.
TEST_F(StoredBackupEncryptionTest, AChainRebuildsAfterItsLinksAreEncryptedAndDecrypted)
{
    ListDocs();
    WriteSources();
    BackupEngine& engine = BackupEngine::Get();
    const wxString password = Password();
    const auto encrypt = [&](const wxString& path) {
        Job job = Docs();
        ASSERT_TRUE(engine.EncryptBackup(path, job));
        fs::remove(ToFsPath(path));
    };

    const wxString full = Made(ActivityType::Full);
    const TreeDigest fullTree = Digest(m_source, false);
    WriteFile(m_source / "a.txt", "alpha, edited");
    WriteFile(m_source / "new" / "c.txt", "gamma");
    const wxString differential = Made(ActivityType::Differential);
    const TreeDigest differentialTree = Digest(m_source);
    fs::remove(m_source / "a.txt");
    WriteFile(m_source / "sub" / "b.bin", RandomBytes(70000, 4));
    const wxString incremental = Made(ActivityType::Incremental);
    const TreeDigest incrementalTree = Digest(m_source);
    ASSERT_EQ(BackupEngine::ParentBackup(incremental), differential);

    encrypt(full);
    encrypt(differential);
    EXPECT_EQ(Rebuilt(full + ".aes", password, false), fullTree);
    EXPECT_EQ(Rebuilt(differential + ".aes", password), differentialTree);
    EXPECT_EQ(Rebuilt(incremental, password), incrementalTree);

    WriteFile(m_source / "d.txt", "delta");
    const wxString next = Made(ActivityType::Incremental);
    EXPECT_EQ(Rebuilt(next, password), Digest(m_source));

    // A child recorded while its parent was encrypted.
    encrypt(next);
    WriteFile(m_source / "e.txt", "epsilon");
    const wxString last = Made(ActivityType::Incremental);
    ASSERT_EQ(BackupEngine::ParentBackup(last), next + ".aes");
    Job job = Docs();
    ASSERT_TRUE(engine.DecryptBackup(next + ".aes", job));
    fs::remove(ToFsPath(next + ".aes"));
    EXPECT_EQ(Rebuilt(last, password), Digest(m_source));
}

// A backup encrypted after the job's destination changed stays beside the old file; once
// it has moved to the new backup folder (and the catalogue with it), its children find it
// only through the job's catalogue.
TEST_F(StoredBackupEncryptionTest, AParentThatMovedFolderIsFoundThroughTheCatalogue)
{
    ListDocs();
    WriteSources();
    const wxString full = Made(ActivityType::Full);
    WriteFile(m_source / "a.txt", "alpha, edited");
    const wxString incremental = Made(ActivityType::Incremental);
    const TreeDigest tree = Digest(m_source);

    Job job = Docs();
    job.BackupLocation = WxFolder(m_home.Home() / "elsewhere");
    ASSERT_TRUE(BackupEngine::Get().EncryptBackup(full, job));
    fs::remove(ToFsPath(full));
    EXPECT_EQ(Docs().Backups.begin()->second.Path, full + ".aes");
    const wxString moved =
        Wx(m_home.Home() / "elsewhere" / "Harbell" / "Docs" / (ToFsPath(full).filename().string() + ".aes"));
    fs::create_directories(ToFsPath(moved).parent_path());
    fs::rename(ToFsPath(full + ".aes"), ToFsPath(moved));
    ASSERT_TRUE(BackupEngine::Get().MoveBackupRecords(job, full + ".aes", moved));
    EXPECT_EQ(Docs().Backups.begin()->second.Path, moved);

    const auto options = [this](const Job* job) {
        ChainRebuildOptions made;
        made.password = SavedBackupPassword(Password());
        made.job = job;
        return made;
    };
    const ChainRebuildResult blind =
        ChainRebuilder(options(nullptr)).Rebuild(incremental, WxFolder(m_home.Home() / "blind"));
    EXPECT_FALSE(blind.ok);
    EXPECT_EQ(blind.message, wxString::Format("Parent backup: \"%s\" missing.", full));

    const Job stored = Docs();
    const fs::path out = m_home.Home() / "out";
    const ChainRebuildResult found = ChainRebuilder(options(&stored)).Rebuild(incremental, WxFolder(out));
    ASSERT_TRUE(found.ok) << found.message;
    EXPECT_EQ(Digest(out), tree);
}

TEST(ParentResolverTest, FindsTheParentBesideItOrThroughTheCatalogue)
{
    SandboxHome home;
    const fs::path a = home.Home() / "a";
    const fs::path b = home.Home() / "b";
    const fs::path c = home.Home() / "c";
    for (const fs::path& file : {a / "here.zip", a / "enc.zip.aes", a / "dec.zip", b / "moved.zip.aes", b / "twice.zip",
                                 c / "twice.zip.aes", b / "mirror.zip"})
        WriteFile(file, "x");
    fs::create_directories(c / "folder.zip");

    Job job;
    job.Title = "Docs";
    int minute = 0;
    const auto record = [&](const fs::path& path, const char* type) {
        job.Backups[wxDateTime(1, wxDateTime::Jan, 2026, 0, static_cast<wxDateTime::wxDateTime_t>(minute++))] =
            BackupEntry{Wx(path), type, "Local", 1};
    };
    record(b / "moved.zip.aes", "Full");
    record(b / "twice.zip", "Full");
    record(c / "twice.zip.aes", "Incremental");
    record(b / "mirror.zip", "Mirror");
    record(c / "folder.zip", "Full");
    record(home.Home() / "gone" / "lost.zip.aes", "Full");

    struct Case {
        const char* name;
        fs::path recorded;
        fs::path expected;
        bool withJob = true;
    };
    const Case cases[] = {
        {"at its recorded path", a / "here.zip", a / "here.zip"},
        {"encrypted beside it", a / "enc.zip", a / "enc.zip.aes", false},
        {"decrypted beside it", a / "dec.zip.aes", a / "dec.zip", false},
        {"moved and encrypted: the catalogue", c / "moved.zip", b / "moved.zip.aes"},
        {"moved, without a job", c / "moved.zip", c / "moved.zip", false},
        {"two backups of that name are not guessed between", a / "twice.zip", a / "twice.zip"},
        {"a mirror folder never counts", a / "mirror.zip.aes", a / "mirror.zip.aes"},
        {"a catalogue entry must exist on disk", a / "lost.zip", a / "lost.zip"},
        {"a folder is no backup file", a / "folder.zip", a / "folder.zip"},
        {"unknown everywhere", a / "none.zip", a / "none.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveParentBackup(c.withJob ? &job : nullptr, Wx(c.recorded)), Wx(c.expected));
    }
    EXPECT_EQ(ResolveParentBackup(job, wxString()), wxString());
}

}  // namespace
