#include <gtest/gtest.h>

#include "core/settings/AccountFiles.h"
#include "tests/bench/BenchDriverRun.h"
#include "tests/core/reports/MailTestSupport.h"
#include "tests/core/reports/ReportsTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// A backup run by the driver writes its task log as the program does, and mails it.
class BenchTaskReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBenchDriverPath))
            GTEST_SKIP() << "the driver is not built: " << kBenchDriverPath;
        for (const char* tool : {"pdfinfo", "pdftotext", "qpdf", "openssl"})
            ASSERT_TRUE(HaveTool(tool)) << tool << " is missing: run scripts/deps.sh";
    }

    DriverRun Backup(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"backup",   "--data", m_data.string(), "--job", "Fotos Übersicht",
                                         "--source", (m_temp / "source").string(),     "--dest",
                                         (m_temp / "dest").string(), "--kind",  "full"};
        args.insert(args.end(), extra.begin(), extra.end());
        DriverRun run = RunBenchDriver(args, m_temp / "stderr.txt");
        m_errors = fs::exists(m_temp / "stderr.txt") ? ReadFile(m_temp / "stderr.txt") : std::string();
        return run;
    }

    std::string Text(const fs::path& pdf)
    {
        const ToolResult text = RunTool({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"});
        EXPECT_EQ(text.exitCode, 0) << text.output;
        return text.output;
    }

    SandboxHome m_home;
    TempDir m_temp;
    fs::path m_data = m_temp / "data";
    std::string m_errors;
};

TEST_F(BenchTaskReportsTest, ALongBackupLeavesAPdfWithItsSummaryAndEveryLineOverSeveralPages)
{
    TestTree source{{"日本語のファイル.txt", "x"}, {"Ελληνικά.txt", "y"}};
    for (int i = 0; i < 130; ++i)
        source["sub/Datei Größe " + std::to_string(i) + ".txt"] = "data " + std::to_string(i);
    WriteTree(m_temp / "source", source);

    const DriverRun run = Backup();
    ASSERT_EQ(run.exitCode, 0) << run.lastLine << "\n" << m_errors;
    const fs::path pdf = run.report.at("task_log");
    ASSERT_TRUE(fs::is_regular_file(pdf)) << run.lastLine;
    EXPECT_EQ(pdf.extension(), ".pdf");

    const ToolResult check = RunTool({"qpdf", "--check", pdf.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const ToolResult info = RunTool({"pdfinfo", "-enc", "UTF-8", pdf.string()});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("Title:           Job: \"Fotos Übersicht\" Full Backup Creation."), std::string::npos)
        << info.output;
    const std::size_t pages = info.output.find("Pages:");
    ASSERT_NE(pages, std::string::npos);
    EXPECT_GE(std::stoi(info.output.substr(pages + 6)), 3) << info.output;

    const std::string text = Text(pdf);
    for (const std::string& expected : {std::string("Task Summary:"), std::string("Number of files backed up: "),
                                        std::string("Completion Status: Successful."), std::string("Task Details:"),
                                        std::string("Report page: 3")})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    for (const auto& [name, content] : source)
        EXPECT_NE(text.find("Adding file to backup: \"" + name + "\"."), std::string::npos) << name;

    // A test and a restore of that backup leave their own logs.
    const std::string archive = run.report.at("archive");
    fs::create_directories(m_temp / "target");
    const std::vector<std::vector<std::string>> commands = {
        {"test", "--data", m_data.string(), "--job", "Fotos Übersicht", "--archive", archive},
        {"restore", "--data", m_data.string(), "--job", "Fotos Übersicht", "--archive", archive, "--target",
         (m_temp / "target").string()}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        const DriverRun other = RunBenchDriver(command, m_temp / "stderr.txt");
        ASSERT_EQ(other.exitCode, 0) << other.lastLine;
        const fs::path log = other.report.at("task_log");
        ASSERT_TRUE(fs::is_regular_file(log)) << other.lastLine;
        EXPECT_NE(log, pdf);
        EXPECT_EQ(RunTool({"qpdf", "--check", log.string()}).exitCode, 0);
        const std::string otherText = Text(log);
        EXPECT_NE(otherText.find("Task Summary:"), std::string::npos) << otherText;
        EXPECT_NE(otherText.find("Completion Status: Successful."), std::string::npos) << otherText;
        if (command[0] == "test") {  // the test names every file it checked
            EXPECT_NE(otherText.find("日本語のファイル.txt"), std::string::npos) << otherText;
        }
    }
}

TEST_F(BenchTaskReportsTest, TheResultMailArrivesOverStartTlsWithTheLogAttached)
{
    MakeCertificate(m_temp.Path());
    SmtpServer server(m_temp.Path(), {});
    ASSERT_GT(server.Port(), 0);
    {
        // The accounts file as the program keeps it in the driver's data folder.
        ScopedEnv data("XDG_DATA_HOME", (m_data / "data").string());
        ScopedEnv config("XDG_CONFIG_HOME", (m_data / "config").string());
        ASSERT_TRUE(SaveEmailAccounts({{"127.0.0.1", server.Port(), "owner@harbell.example", W("s3cret pässword"), true},
                                       {"127.0.0.1", server.Port(), "idle@harbell.example", "x", false}}));
    }
    WriteTree(m_temp / "source", {{"a.txt", "alpha"}, {"Ünïcødé/ファイル.txt", "beta"}});

    const DriverRun run = Backup({"--mail", "--smtp-ca", (m_temp / "cert.pem").string(), "--online"});
    ASSERT_EQ(run.exitCode, 0) << run.lastLine << "\n" << m_errors;
    const fs::path pdf = run.report.at("task_log");
    ASSERT_TRUE(fs::is_regular_file(pdf));

    ASSERT_EQ(server.Mails().size(), 1u) << m_errors << server.AuthLog();
    EXPECT_EQ(server.AuthLog(), "PLAIN tls ok\n");
    const ToolResult read = RunTool({Python(), ProjectSourceDir() + "/tests/core/reports/read_mail.py",
                                     server.Mails()[0].string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_NE(read.output.find("subject\tHarbell Notification | Task Completed Successfully\n"), std::string::npos)
        << read.output;
    EXPECT_NE(read.output.find("Job: \"Fotos Übersicht\" Full Backup Creation Completed Successfully."),
              std::string::npos)
        << read.output;
    const std::string sha = RunTool({"sha256sum", pdf.string()}).output.substr(0, 64);
    EXPECT_NE(read.output.find("attachment\t" + pdf.filename().string() + "\t" +
                               std::to_string(fs::file_size(pdf)) + "\t" + sha),
              std::string::npos)
        << read.output;
}

}  // namespace
