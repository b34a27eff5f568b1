#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <set>
#include <thread>

#include "core/settings/AccountFiles.h"
#include "tests/core/settings/AccountSamples.h"
#include "tests/core/settings/SettingsTestSupport.h"

namespace {

void SaveOneOfEach()
{
    EmailAccount mail;
    mail.Server = "smtp.example.org";
    mail.Port = 587;
    mail.Email = "me@example.org";
    mail.Password = wxString::FromUTF8("pässword");
    mail.Active = true;
    EmailAccount idle;
    idle.Server = "mail<&>\"x\"";
    idle.Port = -1;
    idle.Email = "idle@example.org";
    ASSERT_TRUE(SaveEmailAccounts({mail, idle}));

    FTPAccount ftp;
    ftp.Enabled = true;
    ftp.RemoteAddress = "ftp.example.org";
    ftp.RemoteUser = "user";
    ftp.RemotePass = "secret-ftp";
    ftp.RemoteFolder = "/backups";
    ftp.RemotePort = 21;
    ftp.LogonType = 0;
    ASSERT_TRUE(SaveFTPAccounts({ftp}));

    CloudAccount dropbox;
    dropbox.DisplayName = "Ann";
    dropbox.Email = "ann@example.org";
    dropbox.AccessToken = "dropbox-token";
    CloudAccount empty;
    empty.DisplayName = "No Token";
    ASSERT_TRUE(SaveDropboxAccounts({dropbox, empty}));

    ASSERT_TRUE(SavePCloudAccounts({PCloud("Ann", "ann@example.org", "pcloud-token", -1)}));
    ASSERT_TRUE(SaveGoogleDriveAccounts({Drive("Ann", "ann@example.org", "gd-token", "root-id")}));
    ASSERT_TRUE(SaveOneDriveAccounts({Drive("Bob", "bob@example.org", "od-token", "F00D")}));
}

const char* const kFiles[] = {"email.cfg", "ftp.cfg", "dropbox.cfg", "pcloud.cfg", "gdrive.cfg", "onedrive.cfg"};

const char* kIndependentReader = R"(
import sys, xml.etree.ElementTree as ET
layout = {
  'email.cfg': ('EmailInfo', 'EmailAccounts', 'EmailAccount', ['smtpserver','smtpport','smtpemail','smtppassword','active']),
  'ftp.cfg': ('FTPInfo', 'Accounts', 'FTPAccount', ['RemoteAddress','RemotePort','LogonType','RemoteUser','RemotePass','RemoteFolder']),
  'dropbox.cfg': ('DropboxInfo', 'Accounts', 'DropboxAccount', ['DisplayName','Email','AccessToken']),
  'pcloud.cfg': ('pCloudInfo', 'Accounts', 'pCloudAccount', ['DisplayName','Email','AccessToken','BackupsBaseFolder']),
  'gdrive.cfg': ('GoogleDriveInfo', 'Accounts', 'GoogleDriveAccount', ['DisplayName','Email','AccessToken','RefreshToken','BackupsBaseFolder']),
  'onedrive.cfg': ('OneDriveInfo', 'Accounts', 'OneDriveAccount', ['DisplayName','Email','AccessToken','RefreshToken','BackupsBaseFolder']),
}
folder = sys.argv[1]
for name, (root_name, list_name, element, attributes) in layout.items():
    root = ET.parse(folder + '/' + name).getroot()
    assert root.tag == root_name and not root.attrib, name
    assert [c.tag for c in root] == [list_name], name
    for account in root[0]:
        assert account.tag == element and list(account.attrib) == attributes and len(account) == 0, name
print(ET.parse(folder + '/pcloud.cfg').getroot()[0][0].get('BackupsBaseFolder'))
print(ET.parse(folder + '/email.cfg').getroot()[0][1].get('smtpserver'))
)";

TEST(AccountFiles, GoldenLayoutsReadByAnIndependentParser)
{
    SettingsSandbox sandbox;
    SaveOneOfEach();
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadFile(sandbox.SettingsFolder() / name);
        ExpectGolden(name, bytes);
        for (const char* secret : {"pässword", "secret-ftp", "dropbox-token", "pcloud-token", "gd-token", "od-token"})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in the clear";
    }
    const ToolResult python = RunPython(kIndependentReader, {sandbox.SettingsFolder().string()});
    ASSERT_EQ(python.exitCode, 0) << python.output;
    EXPECT_EQ(python.output, "18446744073709551615\nmail<&>\"x\"\n");
}

TEST(AccountFiles, RoundTrip)
{
    SettingsSandbox sandbox;
    SaveOneOfEach();

    const auto mail = LoadEmailAccounts();
    ASSERT_EQ(mail.size(), 2u);
    EXPECT_EQ(mail[0].Server, "smtp.example.org");
    EXPECT_EQ(mail[0].Port, 587);
    EXPECT_EQ(mail[0].Password, wxString::FromUTF8("pässword"));
    EXPECT_TRUE(mail[0].Active);
    EXPECT_EQ(mail[1].Server, "mail<&>\"x\"");
    EXPECT_EQ(mail[1].Port, -1);
    EXPECT_EQ(mail[1].Password, "");
    EXPECT_FALSE(mail[1].Active);

    const auto ftp = LoadFTPAccounts();
    ASSERT_EQ(ftp.size(), 1u);
    EXPECT_FALSE(ftp[0].Enabled);  // not kept in the file
    EXPECT_EQ(ftp[0].RemotePass, "secret-ftp");
    EXPECT_EQ(ftp[0].LogonType, 0);
    EXPECT_EQ(ftp[0].RemotePort, 21);
    EXPECT_EQ(ftp[0].RemoteFolder, "/backups");

    const auto dropbox = LoadDropboxAccounts();
    ASSERT_EQ(dropbox.size(), 2u);
    EXPECT_TRUE(dropbox[1].Enabled);
    EXPECT_EQ(dropbox[0].AccessToken, "dropbox-token");
    EXPECT_EQ(dropbox[1].AccessToken, "");

    const auto pcloud = LoadPCloudAccounts();
    ASSERT_EQ(pcloud.size(), 1u);
    EXPECT_EQ(pcloud[0].BackupsBaseFolderId, -1);
    EXPECT_EQ(pcloud[0].FolderId, 0);
    EXPECT_EQ(pcloud[0].AccessToken, "pcloud-token");

    const auto drive = LoadOneDriveAccounts();
    ASSERT_EQ(drive.size(), 1u);
    EXPECT_EQ(drive[0].RefreshToken, "refresh-od-token");
    EXPECT_EQ(drive[0].BackupsBaseFolderId, "F00D");
    EXPECT_TRUE(drive[0].Enabled);
}

TEST(AccountFiles, OlderClearFilesAndReadingRules)
{
    SettingsSandbox sandbox;
    WriteFile(sandbox.SettingsFolder() / "email.cfg",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Whatever><EmailAccounts>"
              "<EmailAccount smtpserver=\"s\" smtpport=\"25\" smtpemail=\"a@b\" smtppassword=\"clear pw\" active=\"yes\"/>"
              "<EmailAccount active=\"0\"/><EmailAccount active=\"\"/><EmailAccount active=\"true\"/><EmailAccount/>"
              "<Other/></EmailAccounts><Accounts><EmailAccount smtpserver=\"wrong list\"/></Accounts></Whatever>");
    const auto mail = LoadEmailAccounts();
    ASSERT_EQ(mail.size(), 5u);
    EXPECT_EQ(mail[0].Password, "clear pw");
    const bool active[] = {true, false, false, true, false};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(mail[i].Active, active[i]) << i;

    WriteFile(sandbox.SettingsFolder() / "ftp.cfg",
              "<FTPInfo><Accounts><FTPAccount RemoteAddress=\"h\" RemotePass=\"plain\"/>"
              "<FTPAccount LogonType=\"\"/><FTPAccount LogonType=\"-1\"/></Accounts></FTPInfo>");
    const auto ftp = LoadFTPAccounts();
    ASSERT_EQ(ftp.size(), 3u);
    EXPECT_EQ(ftp[0].LogonType, 1);  // missing keeps the default
    EXPECT_EQ(ftp[1].LogonType, 0);
    EXPECT_EQ(ftp[2].LogonType, -1);
    EXPECT_EQ(ftp[0].RemotePass, "plain");

    // The next save protects what was in the clear.
    ASSERT_TRUE(SaveEmailAccounts(mail));
    const std::string saved = ReadFile(sandbox.SettingsFolder() / "email.cfg");
    EXPECT_EQ(saved.find("clear pw"), std::string::npos);
    EXPECT_EQ(LoadEmailAccounts()[0].Password, "clear pw");

    for (const char* damaged : {"", "not xml", "<EmailInfo><EmailAccounts>"}) {
        WriteFile(sandbox.SettingsFolder() / "dropbox.cfg", damaged);
        EXPECT_TRUE(LoadDropboxAccounts().empty()) << damaged;
    }
    EXPECT_TRUE(LoadGoogleDriveAccounts().empty());  // no file
}

TEST(AccountFiles, AddRemoveAndStore)
{
    SettingsSandbox sandbox;
    const fs::path gdrive = sandbox.SettingsFolder() / "gdrive.cfg";

    StoreGoogleDriveAccount(Drive("Ann", "ann@x", "t1", "f1"));
    ASSERT_EQ(LoadGoogleDriveAccounts().size(), 1u);
    StoreGoogleDriveAccount(Drive("Bob", "bob@x", "t2"));
    StoreGoogleDriveAccount(Drive("Ann", "ann@x", "t3", "f3"));  // replaces and goes last
    StoreGoogleDriveAccount(Drive("Other Ann", "ann@x", "t4"));  // same e-mail, another name: added
    auto stored = LoadGoogleDriveAccounts();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].DisplayName, "Bob");
    EXPECT_EQ(stored[1].DisplayName, "Ann");
    EXPECT_EQ(stored[1].AccessToken, "t3");
    EXPECT_EQ(stored[1].RefreshToken, "refresh-t3");
    EXPECT_EQ(stored[1].BackupsBaseFolderId, "f3");
    EXPECT_EQ(stored[2].DisplayName, "Other Ann");

    // Two entries matching each other: a store takes out the first, finds the second and
    // adds nothing, so the second keeps its old values.
    for (const bool oneDrive : {true, false}) {
        SCOPED_TRACE(oneDrive ? "OneDrive" : "Google Drive");
        const std::vector<CloudDriveAccount> twice{Drive("Ann", "ann@x", "old1"), Drive("Bob", "b", "b"),
                                                   Drive("Ann", "ann@x", "old2")};
        ASSERT_TRUE(oneDrive ? SaveOneDriveAccounts(twice) : SaveGoogleDriveAccounts(twice));
        EXPECT_TRUE(oneDrive ? StoreOneDriveAccount(Drive("Ann", "ann@x", "fresh"))
                             : StoreGoogleDriveAccount(Drive("Ann", "ann@x", "fresh")));
        stored = oneDrive ? LoadOneDriveAccounts() : LoadGoogleDriveAccounts();
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].DisplayName, "Bob");
        EXPECT_EQ(stored[1].DisplayName, "Ann");
        EXPECT_EQ(stored[1].AccessToken, "old2");
    }

    // Remove takes the first match only; an unknown account writes nothing.
    ASSERT_TRUE(SaveOneDriveAccounts({Drive("Ann", "ann@x", "1"), Drive("Ann", "ann@x", "2")}));
    RemoveOneDriveAccount(Drive("Ann", "ann@x", "whatever"));
    stored = LoadOneDriveAccounts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].AccessToken, "2");
    const auto before = fs::last_write_time(gdrive);
    const std::string bytes = ReadFile(gdrive);
    const size_t callsBefore = sandbox.Protector().Calls().size();
    RemoveGoogleDriveAccount(Drive("Nobody", "n@x", "t"));
    EXPECT_EQ(ReadFile(gdrive), bytes);
    EXPECT_EQ(fs::last_write_time(gdrive), before);
    RemoveGoogleDriveAccount(Drive("Bob", "bob@x", "t"));
    EXPECT_EQ(LoadGoogleDriveAccounts().size(), 2u);

    // Add keeps a stored match untouched, tokens and all.
    AddPCloudAccount(PCloud("Ann", "ann@x", "first", 7));
    const std::string pcloud = ReadFile(sandbox.SettingsFolder() / "pcloud.cfg");
    const size_t protects = sandbox.Protector().Calls().size();
    AddPCloudAccount(PCloud("Ann", "ann@x", "second", 8));
    EXPECT_EQ(ReadFile(sandbox.SettingsFolder() / "pcloud.cfg"), pcloud);
    EXPECT_GT(sandbox.Protector().Calls().size(), callsBefore);
    EXPECT_EQ(sandbox.Protector().Calls().size(), protects + 1);  // one read, nothing written
    AddPCloudAccount(PCloud("Bea", "bea@x", "b", 8));
    RemovePCloudAccount(PCloud("Ann", "ann@x", "", 0));
    const auto pclouds = LoadPCloudAccounts();
    ASSERT_EQ(pclouds.size(), 1u);
    EXPECT_EQ(pclouds[0].DisplayName, "Bea");
}

TEST(AccountFiles, ConcurrentAddersAndRemoversLoseNothing)
{
    SettingsSandbox sandbox;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 12;
    std::vector<pCloudAccount> seeded;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i)
            seeded.push_back(PCloud(wxString::Format("seed-%d-%d", t, i), "s@x", "tok", i));
    ASSERT_TRUE(SavePCloudAccounts(seeded));

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                if (t % 2 == 0) {
                    AddPCloudAccount(PCloud(wxString::Format("new-%d-%d", t, i), "n@x", "tok", i));
                    StoreGoogleDriveAccount(Drive("shared", "s@x", "t"));
                } else {
                    RemovePCloudAccount(PCloud(wxString::Format("seed-%d-%d", t, i), "s@x", "", 0));
                    StoreGoogleDriveAccount(Drive(wxString::Format("d-%d-%d", t, i), "d@x", "t"));
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    std::set<wxString> names;
    for (const auto& account : LoadPCloudAccounts())
        EXPECT_TRUE(names.insert(account.DisplayName).second) << account.DisplayName;
    std::set<wxString> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            if (t % 2 == 0) {  // adders: their new entries and the seeds nobody removed
                expected.insert(wxString::Format("new-%d-%d", t, i));
                expected.insert(wxString::Format("seed-%d-%d", t, i));
            }
        }
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(LoadGoogleDriveAccounts().size(), 1u + (kThreads / 2) * kPerThread);
}

TEST(AccountFiles, SecretsBelongToOneUsersKey)
{
    SandboxHome home;
    TempDir keys;
    UserKeyProtector alice((keys / "alice.key").string());
    UserKeyProtector bob((keys / "bob.key").string());
    CloudAccount account;
    account.DisplayName = "Ann";
    account.AccessToken = "alice's token";
    {
        ScopedInstance<SecretProtector> use{alice};
        ASSERT_TRUE(SaveDropboxAccounts({account}));
        EXPECT_EQ(LoadDropboxAccounts().at(0).AccessToken, "alice's token");
    }
    const fs::path file = ToFsPath(GetSettingsFolder()) / "dropbox.cfg";
    const std::string bytes = ReadFile(file);
    EXPECT_EQ(bytes.find("alice's token"), std::string::npos);
    {
        // Under another key the stored text is all there is: it stands as it is.
        ScopedInstance<SecretProtector> use{bob};
        const wxString token = LoadDropboxAccounts().at(0).AccessToken;
        EXPECT_NE(token, "alice's token");
        EXPECT_GT(token.length(), 32u);
    }
    {
        // A tampered value fails cleanly in the same way.
        ScopedInstance<SecretProtector> use{alice};
        const size_t at = bytes.find("AccessToken=\"") + 20;
        std::string tampered = bytes;
        tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
        WriteFile(file, tampered);
        const wxString token = LoadDropboxAccounts().at(0).AccessToken;
        EXPECT_NE(token, "alice's token");
        EXPECT_GT(token.length(), 32u);
    }
}

TEST(AccountFiles, FailedSavesKeepTheOldFile)
{
    SettingsSandbox sandbox;
    SaveOneOfEach();
    const fs::path file = sandbox.SettingsFolder() / "pcloud.cfg";
    const std::string before = ReadFile(file);

    // No key for the secrets: nothing is written, least of all in the clear.
    sandbox.Protector().SetFailing(true);
    EXPECT_FALSE(SavePCloudAccounts({PCloud("Zed", "z@x", "zed-token", 1)}));
    StoreGoogleDriveAccount(Drive("Zed", "z@x", "zed-token"));
    sandbox.Protector().SetFailing(false);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(LoadGoogleDriveAccounts().size(), 1u);

    // A write that fails half-way (as on a full disk).
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const sighandler_t oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 32;
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool savedOk = SavePCloudAccounts({PCloud("Zed", "z@x", "zed-token", 1)});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(savedOk);
    EXPECT_EQ(ReadFile(file), before);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(sandbox.SettingsFolder()))
        ++files;
    EXPECT_EQ(files, 6u);  // no temporary file left behind
}

}  // namespace
