// The account lists behind the account dialogs and the job editor, on real account files
// in a sandboxed settings folder: rows in service order, deleting and choosing exactly the
// entry a row was read from, and damaged files left alone.
#include <gtest/gtest.h>

#include "core/remote/RemoteAccounts.h"
#include "tests/core/settings/AccountSamples.h"
#include "tests/core/settings/SettingsTestSupport.h"

namespace {

std::vector<std::string> Texts(const std::vector<RemoteAccountRow>& rows)
{
    std::vector<std::string> texts;
    for (const RemoteAccountRow& row : rows)
        texts.push_back((row.ServiceText + "|" + row.Account + "|" + row.User).utf8_string());
    return texts;
}

void StoreSome()
{
    ASSERT_TRUE(SaveFTPAccounts({Ftp("ftp.x", "ann", "pw1"), Ftp("ftp.x", "bob", "pw2")}));
    ASSERT_TRUE(SaveDropboxAccounts({Cloud("Ann", "same@x", "d1"), Cloud("Ann B", "same@x", "d2")}));
    pCloudAccount pcloud;
    static_cast<CloudAccount&>(pcloud) = Cloud("Cy", "cy@x", "p1");
    pcloud.BackupsBaseFolderId = 77;
    ASSERT_TRUE(SavePCloudAccounts({pcloud}));
    ASSERT_TRUE(SaveGoogleDriveAccounts({Drive("Di", "di@x", "g1", "gfolder")}));
    ASSERT_TRUE(SaveOneDriveAccounts({Drive("Ed", "ed@x", "o1", "ofolder")}));
}

}  // namespace

TEST(RemoteAccounts, ListsEveryServiceInOrderAndOneServiceAlone)
{
    SettingsSandbox sandbox;
    EXPECT_TRUE(ListRemoteAccounts().empty());
    StoreSome();
    EXPECT_EQ(Texts(ListRemoteAccounts()),
              (std::vector<std::string>{"FTP|ftp.x|ann", "FTP|ftp.x|bob", "Dropbox|same@x|Ann", "Dropbox|same@x|Ann B",
                                        "pCloud|cy@x|Cy", "Google Drive|di@x|Di", "OneDrive|ed@x|Ed"}));
    EXPECT_EQ(Texts(ListRemoteAccounts(StorageService::Dropbox)),
              (std::vector<std::string>{"Dropbox|same@x|Ann", "Dropbox|same@x|Ann B"}));
    EXPECT_TRUE(ListRemoteAccounts(StorageService::Local).empty());
}

TEST(RemoteAccounts, DeleteRemovesExactlyTheRowsEntryFtpIncluded)
{
    SettingsSandbox sandbox;
    StoreSome();
    // The second of two Dropbox accounts with one e-mail address.
    std::vector<RemoteAccountRow> rows = ListRemoteAccounts();
    EXPECT_EQ(DeleteRemoteAccount(rows[3]), AccountFileChange::Done);
    const auto dropbox = LoadDropboxAccounts();
    ASSERT_EQ(dropbox.size(), 1u);
    EXPECT_EQ(dropbox[0].DisplayName, "Ann");
    EXPECT_EQ(dropbox[0].AccessToken, "d1");

    // An FTP server can be deleted: the second user of one address.
    EXPECT_EQ(DeleteRemoteAccount(rows[1]), AccountFileChange::Done);
    const auto ftp = LoadFTPAccounts();
    ASSERT_EQ(ftp.size(), 1u);
    EXPECT_EQ(ftp[0].RemoteUser, "ann");

    // A row whose entry moved or went meanwhile removes nothing.
    EXPECT_EQ(DeleteRemoteAccount(rows[3]), AccountFileChange::NotFound);
    EXPECT_EQ(DeleteRemoteAccount(rows[1]), AccountFileChange::NotFound);
    EXPECT_EQ(LoadDropboxAccounts().size(), 1u);
    EXPECT_EQ(LoadFTPAccounts().size(), 1u);

    for (StorageService service : {StorageService::PCloud, StorageService::GoogleDrive, StorageService::OneDrive})
        EXPECT_EQ(DeleteRemoteAccount(ListRemoteAccounts(service).at(0)), AccountFileChange::Done);
    EXPECT_EQ(Texts(ListRemoteAccounts()), (std::vector<std::string>{"FTP|ftp.x|ann", "Dropbox|same@x|Ann"}));

    // Delete All takes the four cloud files and keeps the FTP servers.
    StoreSome();
    EXPECT_TRUE(DeleteCloudAccountFiles());
    EXPECT_EQ(Texts(ListRemoteAccounts()), (std::vector<std::string>{"FTP|ftp.x|ann", "FTP|ftp.x|bob"}));
    for (const char* name : {"dropbox.cfg", "pcloud.cfg", "gdrive.cfg", "onedrive.cfg"})
        EXPECT_FALSE(fs::exists(sandbox.SettingsFolder() / name)) << name;
}

TEST(RemoteAccounts, ChoosingCopiesTheWholeEntryOfTheChosenRow)
{
    SettingsSandbox sandbox;
    StoreSome();
    Job job;
    // The first of two Dropbox accounts with one e-mail address, not the last.
    EXPECT_EQ(CopyRemoteAccountInto(ListRemoteAccounts(StorageService::Dropbox)[0], job), AccountFileChange::Done);
    EXPECT_EQ(job.Dropbox.DisplayName, "Ann");
    EXPECT_EQ(job.Dropbox.AccessToken, "d1");
    EXPECT_TRUE(HasRemoteAccount(job, StorageService::Dropbox));

    EXPECT_EQ(CopyRemoteAccountInto(ListRemoteAccounts(StorageService::FTP)[1], job), AccountFileChange::Done);
    EXPECT_EQ(job.FTP.RemoteUser, "bob");
    EXPECT_EQ(job.FTP.RemotePass, "pw2");
    EXPECT_TRUE(HasRemoteAccount(job, StorageService::FTP));

    EXPECT_EQ(CopyRemoteAccountInto(ListRemoteAccounts(StorageService::PCloud)[0], job), AccountFileChange::Done);
    EXPECT_EQ(job.pCloud.BackupsBaseFolderId, 77);
    EXPECT_EQ(CopyRemoteAccountInto(ListRemoteAccounts(StorageService::OneDrive)[0], job), AccountFileChange::Done);
    EXPECT_EQ(job.OneDrive.RefreshToken, "refresh-o1");
    EXPECT_EQ(job.OneDrive.BackupsBaseFolderId, "ofolder");
    EXPECT_TRUE(HasRemoteAccount(job, StorageService::OneDrive));

    // Gone meanwhile: the job keeps what it had, never an empty record.
    const RemoteAccountRow drive = ListRemoteAccounts(StorageService::GoogleDrive)[0];
    ASSERT_TRUE(SaveGoogleDriveAccounts({}));
    job.GoogleDrive = Drive("Kept", "kept@x", "k", "kf");
    EXPECT_EQ(CopyRemoteAccountInto(drive, job), AccountFileChange::NotFound);
    EXPECT_EQ(job.GoogleDrive.Email, "kept@x");
}

TEST(RemoteAccounts, JobEditorRulesAndQuestions)
{
    Job job;
    job.GoogleDrive = Drive("Di", "di@x", "token", "");
    EXPECT_FALSE(HasRemoteAccount(job, StorageService::GoogleDrive)) << "no base folder";
    job.FTP = Ftp("ftp.x", "ann", "");
    EXPECT_TRUE(HasRemoteAccount(job, StorageService::FTP)) << "no password is fine";
    job.FTP.RemotePort = 0;
    EXPECT_FALSE(HasRemoteAccount(job, StorageService::FTP));
    job.OneDrive = Drive("Ed Name", "ed@x", "o", "f");
    EXPECT_EQ(ReplaceAccountQuestion(job, StorageService::OneDrive),
              "Current Account:\n\nSigned in as: \"Ed Name\"\n\nReplace existing OneDrive account?");
    job.Dropbox = Cloud("Ann", "ann@x", "t");
    EXPECT_EQ(ReplaceAccountQuestion(job, StorageService::Dropbox),
              "Current Account:\n\nann@x\n\nReplace existing Dropbox account?");

    job.FTP = Ftp("ftp.x", "ann", "pw");
    job.FTP.Enabled = true;
    job.FTP.LogonType = 0;
    ClearRemoteAccount(job, StorageService::FTP);
    EXPECT_FALSE(job.FTP.Enabled);
    EXPECT_EQ(job.FTP.LogonType, 1);
    EXPECT_TRUE(job.FTP.RemoteAddress.empty());
    job.Dropbox.Enabled = false;
    ClearRemoteAccount(job, StorageService::Dropbox);
    EXPECT_TRUE(job.Dropbox.Enabled);
    EXPECT_TRUE(job.Dropbox.AccessToken.empty());
}

TEST(RemoteAccounts, DamagedFileIsNeverWrittenOver)
{
    SettingsSandbox sandbox;
    const fs::path ftp = sandbox.SettingsFolder() / "ftp.cfg";
    const fs::path dropbox = sandbox.SettingsFolder() / "dropbox.cfg";
    const std::string damaged = "<FTPInfo><Accounts><FTPAccount RemoteAddress=\"keep.me\"";
    WriteFile(ftp, damaged);
    WriteFile(dropbox, damaged);

    EXPECT_TRUE(ListRemoteAccounts().empty());  // shown as no accounts
    EXPECT_FALSE(AddFTPAccount(Ftp("new.x", "u", "p")));
    EXPECT_FALSE(AddDropboxAccount(Cloud("A", "a@x", "t")));
    EXPECT_EQ(ReadFile(ftp), damaged);
    EXPECT_EQ(ReadFile(dropbox), damaged);

    // A readable file of another kind is not ours to rewrite either.
    WriteFile(ftp, "<DropboxInfo><Accounts/></DropboxInfo>");
    EXPECT_FALSE(AddFTPAccount(Ftp("new.x", "u", "p")));
    EXPECT_EQ(ReadFile(ftp), "<DropboxInfo><Accounts/></DropboxInfo>");
}

TEST(RemoteAccounts, AddingAnFtpServerAgainReplacesIt)
{
    SettingsSandbox sandbox;
    ASSERT_TRUE(AddFTPAccount(Ftp("ftp.x", "ann", "pw-old")));
    ASSERT_TRUE(AddFTPAccount(Ftp("ftp.x", "bob", "pw-b")));
    ASSERT_TRUE(AddFTPAccount(Ftp("ftp.x", "ann", "pw-new")));        // same server: replaced, goes last
    ASSERT_TRUE(AddFTPAccount(Ftp("ftp.x", "ann", "pw-other", "/c")));  // another folder: a second entry
    const auto stored = LoadFTPAccounts();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].RemoteUser, "bob");
    EXPECT_EQ(stored[1].RemotePass, "pw-new");
    EXPECT_EQ(stored[2].RemoteFolder, "/c");
    // Passwords are stored protected, never in the clear ('-' is no base64 letter).
    const std::string file = ReadFile(sandbox.SettingsFolder() / "ftp.cfg");
    for (const char* secret : {"pw-new", "pw-other", "pw-b"})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
}
