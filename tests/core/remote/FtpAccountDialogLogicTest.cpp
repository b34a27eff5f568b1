// The FTP account form's rules and its login and upload tests against a real pyftpdlib
// server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/remote/FtpAccountTester.h"
#include "core/remote/FtpServerForm.h"
#include "core/remote/ServicesManager.h"
#include "tests/support/FtpTestServers.h"
#include "tests/support/TestSupport.h"

namespace {

using Outcome = FtpAccountTester::Outcome;

Outcome WaitFor(const FtpAccountTester& tester)
{
    while (tester.Poll() == Outcome::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return tester.Poll();
}

FtpServerForm Filled()
{
    FtpServerForm form;
    form.host = "127.0.0.1";
    form.port = "21";
    form.user = "user";
    form.password = "pw";
    form.folder = "/backups";
    return form;
}

}  // namespace

TEST(FtpServerForm, PortTextsGiveTheirNumber)
{
    const std::pair<const char*, int> cases[] = {{"0021", 21},  {"21", 21},       {"60021", 60021}, {"65535", 65535},
                                                 {"65536", 0},  {"99999", 0},     {"abc", 0},       {"", 0},
                                                 {"21x", 21},   {" 21", 0}};
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text);
        FtpServerForm form;
        form.port = text;
        EXPECT_EQ(form.PortNumber(), number);
    }
}

TEST(FtpServerForm, ButtonsNeedWhatTheirActionUses)
{
    struct Case {
        const char* name;
        std::function<void(FtpServerForm&)> change;
        bool login;
        bool upload;
    };
    const Case cases[] = {
        {"complete", [](FtpServerForm&) {}, true, true},
        {"no folder", [](FtpServerForm& f) { f.folder.clear(); }, true, false},
        {"no password", [](FtpServerForm& f) { f.password.clear(); }, false, false},
        {"anonymous without password", [](FtpServerForm& f) { f.SetLogonType(0); }, true, true},
        {"port 0", [](FtpServerForm& f) { f.port = "0"; }, false, false},
        {"port above 65535", [](FtpServerForm& f) { f.port = "70000"; }, false, false},
        {"no host", [](FtpServerForm& f) { f.host.clear(); }, false, false},
        {"only a folder", [](FtpServerForm& f) { f = FtpServerForm(); f.folder = "/b"; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServerForm form = Filled();
        c.change(form);
        EXPECT_EQ(form.CanTestLogin(), c.login);
        EXPECT_EQ(form.CanTestUpload(), c.upload);
        EXPECT_EQ(form.CanSave(), c.upload);
    }
}

TEST(FtpServerForm, LogonTypeAndSavedAccount)
{
    FtpServerForm form = Filled();
    form.SetLogonType(0);
    EXPECT_EQ(form.user, "anonymous");
    EXPECT_TRUE(form.password.empty());
    EXPECT_FALSE(form.CredentialsEditable());
    form.SetLogonType(1);
    EXPECT_TRUE(form.user.empty());
    EXPECT_TRUE(form.password.empty());
    EXPECT_TRUE(form.CredentialsEditable());

    const std::pair<const char*, const char*> folders[] = {
        {"/home/Backups", "/home/Backups/"}, {"/home/Backups/", "/home/Backups/"}, {"b\\", "b\\/"}};
    for (const auto& [typed, saved] : folders) {
        SCOPED_TRACE(typed);
        FtpServerForm f = Filled();
        f.folder = typed;
        f.port = "0021";
        const FTPAccount account = f.ToAccount();
        EXPECT_EQ(account.RemoteFolder, saved);
        EXPECT_EQ(account.RemotePort, 21);
        EXPECT_EQ(account.RemoteAddress, "127.0.0.1");
        EXPECT_EQ(account.RemoteUser, "user");
        EXPECT_EQ(account.RemotePass, "pw");
        EXPECT_EQ(account.LogonType, 1);
        EXPECT_FALSE(account.Enabled);
    }
}

TEST(FtpAccountTester, OutcomesAgainstARealServer)
{
    TempDir root;
    std::string error;
    auto server = FtpTestServer::StartPyftpdlib(root.Path(), error);
    ASSERT_TRUE(server) << error;
    auto readOnlyRoot = std::make_unique<TempDir>();
    auto readOnly = FtpTestServer::StartPyftpdlib(readOnlyRoot->Path(), error, 0, true);
    ASSERT_TRUE(readOnly) << error;
    const fs::path testFile = root / "program/resources/FTP Test Upload.zip";
    const std::string testBytes = RandomBytes(4000, 3);
    WriteFile(testFile, testBytes);
    fs::create_directories(root / "backups");
    // An older file of the same size under the test name must not make the test pass unsent.
    WriteFile(root / "backups/FTP Test Upload.zip", std::string(testBytes.size(), 'x'));

    const auto account = FtpTestServer::PyftpdlibAccount();
    const FTPAccount good{false, "127.0.0.1", wxString::FromUTF8(account.user), wxString::FromUTF8(account.password),
                          "/backups/", server->Port(), 1};
    FTPAccount wrong = good;
    wrong.RemotePass = "wrong";
    FTPAccount anonymous = good;
    anonymous.LogonType = 0;
    anonymous.RemoteUser = "anonymous";
    anonymous.RemotePass.clear();
    anonymous.RemoteFolder = "/";
    FTPAccount refusing = good;
    refusing.RemotePort = readOnly->Port();

    struct Case {
        const char* name;
        FtpAccountTester::Kind kind;
        FTPAccount account;
        Outcome outcome;
    };
    const Case cases[] = {
        {"login", FtpAccountTester::Kind::Login, good, Outcome::LoginSucceeded},
        {"anonymous login", FtpAccountTester::Kind::Login, anonymous, Outcome::LoginSucceeded},
        {"wrong password", FtpAccountTester::Kind::Login, wrong, Outcome::LoginFailed},
        {"upload", FtpAccountTester::Kind::Upload, good, Outcome::UploadSucceeded},
        {"anonymous upload", FtpAccountTester::Kind::Upload, anonymous, Outcome::UploadSucceeded},
        {"upload, wrong password", FtpAccountTester::Kind::Upload, wrong, Outcome::UploadLoginFailed},
        {"upload refused", FtpAccountTester::Kind::Upload, refusing, Outcome::UploadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpAccountTester tester;
        tester.Start(c.kind, c.account, wxString::FromUTF8(testFile.string()));
        EXPECT_EQ(WaitFor(tester), c.outcome);
        EXPECT_FALSE(FtpAccountTester::MessageFor(c.outcome).text.empty());
    }
    EXPECT_TRUE(ReadFile(root / "backups/FTP Test Upload.zip") == testBytes);
    EXPECT_TRUE(ReadFile(root / "anonymous/FTP Test Upload.zip") == testBytes);
    EXPECT_EQ(FtpAccountTester::MessageFor(Outcome::UploadSucceeded).text, "Test Upload Successful!");
    EXPECT_EQ(FtpAccountTester::MessageFor(Outcome::LoginFailed).detail, "Your FTP settings are not valid.");
}

TEST(FtpAccountTester, CancelStopsWaitingAtOnce)
{
    // A server that never greets: the test would wait for the whole time-out.
    SilentListener silent;
    FtpAccountTester tester;
    tester.Start(FtpAccountTester::Kind::Login, FTPAccount{false, "127.0.0.1", "u", "p", "/", silent.Port(), 1},
                 "unused");
    EXPECT_EQ(tester.Poll(), Outcome::Running);
    tester.Cancel();
    EXPECT_EQ(tester.Poll(), Outcome::Cancelled);
    silent.Close();
    ServicesManager::Get().GetThreadFactory().WaitForAll();
    EXPECT_EQ(tester.Poll(), Outcome::Cancelled);  // the late end of the test changes nothing
}
