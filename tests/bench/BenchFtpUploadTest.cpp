// A backup made by harbell-bench for a job with an FTP account is uploaded to a real
// server on 127.0.0.1 (pyftpdlib, and vsftpd where the test may start it) and its
// catalogue entry says so.
#include <gtest/gtest.h>

#include "platform/NetworkStatus.h"
#include "tests/bench/BenchDriverRun.h"
#include "tests/support/FtpTestServers.h"
#include "tests/support/TestSupport.h"

namespace {

enum class ServerKind { Pyftpdlib, Vsftpd };

class BenchFtpUploadTest : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBenchDriverPath))
            GTEST_SKIP() << "the driver is not built: " << kBenchDriverPath;
        // Finished backups are uploaded only while the computer is online.
        if (!LinuxNetworkStatus().IsConnected())
            GTEST_SKIP() << "no network route: the engine does not upload";
        std::string error;
        if (GetParam() == ServerKind::Pyftpdlib) {
            m_server = FtpTestServer::StartPyftpdlib(m_serverRoot.Path(), error);
            ASSERT_TRUE(m_server) << error;
            m_files = m_serverRoot.Path();
            m_account = FtpTestServer::PyftpdlibAccount();
        } else {
            m_server = FtpTestServer::StartVsftpd(m_serverRoot.Path(), error);
            if (!m_server)
                GTEST_SKIP() << error;
            m_files = m_serverRoot.Path() / "files";
            m_account = FtpTestServer::VsftpdAccount();
        }
    }

    std::vector<std::string> FtpOptions(const std::string& folder) const
    {
        return {"--ftp-host", "127.0.0.1", "--ftp-port", std::to_string(m_server->Port()), "--ftp-user",
                m_account.user, "--ftp-password", m_account.password, "--ftp-folder", folder};
    }

    SandboxHome m_home;
    TempDir m_temp;
    TempDir m_serverRoot;
    std::unique_ptr<FtpTestServer> m_server;
    fs::path m_files;
    FtpTestServer::Account m_account;
};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST_P(BenchFtpUploadTest, NewBackupArrivesByteIdenticalAndIsMarkedUploaded)
{
    const fs::path data = m_temp / "data";
    WriteTree(m_temp / "source", {{"a.txt", "alpha"}, {"big/random.bin", RandomBytes((3 << 20) + 7, 4)}});
    const std::vector<std::string> backup = {"backup", "--data", data.string(), "--job", "Ftp Job", "--source",
                                             (m_temp / "source").string(), "--dest", (m_temp / "dest").string(),
                                             "--kind", "full", "--level", "1"};
    const fs::path errors = m_temp / "stderr.txt";
    const DriverRun full = RunBenchDriver(Join(backup, FtpOptions("/remote/backups")), errors);
    ASSERT_EQ(full.exitCode, 0) << full.lastLine << "\n" << ReadFile(errors);
    EXPECT_EQ(full.report.at("uploaded_to_ftp"), "True") << ReadFile(errors);
    const fs::path archive = full.report.at("archive");
    const fs::path remote = m_files / "remote/backups" / archive.filename();
    ASSERT_TRUE(fs::exists(remote)) << ReadFile(errors);
    EXPECT_TRUE(ReadFile(remote) == ReadFile(archive));
    const std::string catalogue = ReadFile(data / "data/Harbell3/Backups/Ftp Job/Backups.hbpb");
    EXPECT_NE(catalogue.find("UploadedToFTP=\"1\""), std::string::npos) << catalogue;

    // A wrong password: the backup still succeeds, nothing is marked, the user is told why.
    std::vector<std::string> wrong = FtpOptions("/remote/backups");
    wrong[7] = "not-the-password";
    const DriverRun second = RunBenchDriver(Join(backup, wrong), errors);
    ASSERT_EQ(second.exitCode, 0) << second.lastLine;
    EXPECT_EQ(second.report.at("uploaded_to_ftp"), "False");
    EXPECT_NE(ReadFile(errors).find("Unable to upload backup to FTP. Failed to login."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Real, BenchFtpUploadTest, testing::Values(ServerKind::Pyftpdlib, ServerKind::Vsftpd),
                         [](const testing::TestParamInfo<ServerKind>& info) {
                             return info.param == ServerKind::Pyftpdlib ? "pyftpdlib" : "vsftpd";
                         });
