// Every name Linux allows is backed up, restored byte for byte under its own name, and
// named in the task log a user reads.

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/common/NameEscape.h"
#include "core/reports/PdfMailReports.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/ScriptedRestorePrompts.h"
#include "tests/core/restore/ChainTestSupport.h"
#include "tests/core/restore/HostileNames.h"

using namespace chain_tests;

// Named: the test files of a folder are compiled together.
namespace hostile_log_tests {

constexpr int kFiles = 10000;
constexpr int kFolders = 16;

// Relative path (raw bytes) -> content of every file below `root`.
std::map<std::string, std::string> FilesBelow(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(root).native()] = ReadFile(entry.path());
    }
    return files;
}

std::string WithoutSpace(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r' && c != '\f')
            out += c;
    return out;
}

// The text without what a page break puts inside a wrapped line: the footer of one page
// ("Date created: ...") and the header of the next, up to its "Report page: <n>".
std::string WithoutPageBreaks(const std::string& text)
{
    const std::string footer = "Datecreated:";
    const std::string header = "Reportpage:";
    std::string out;
    std::size_t at = 0;
    int page = 1;
    for (std::size_t found = text.find(footer); found != std::string::npos; found = text.find(footer, at)) {
        const std::size_t mark = text.find(header, found);
        const std::string number = std::to_string(page + 1);
        if (mark == std::string::npos || text.compare(mark + header.size(), number.size(), number) != 0)
            break;
        ++page;
        out.append(text, at, found - at);
        at = mark + header.size() + number.size();
    }
    out.append(text, at);
    return out;
}

// The names in lines of the form `<lead>"<name>".` of the text (spaces taken out).
std::set<std::string> QuotedAfter(const std::string& text, const std::string& lead)
{
    std::set<std::string> names;
    const std::string start = WithoutSpace(lead) + "\"";
    for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        const std::size_t from = at + start.size();
        const std::size_t end = text.find("\".", from);
        if (end == std::string::npos)
            break;
        names.insert(text.substr(from, end - from));
    }
    return names;
}

class HostileNamesTaskLogTest : public ChainFixture {
protected:
    HostileNamesTaskLogTest() { fs::create_directories(Chosen()); }
    ~HostileNamesTaskLogTest() override { RestoreEngine::Get().ResetForTesting(); }

    fs::path Chosen() const { return m_home.Home() / "chosen"; }

    // Folder k of the tree: a few of them hostile themselves, one as long as a name may be.
    static std::string Folder(int k)
    {
        if (k == 0)
            return "";
        if (k == 1)
            return hostile_names::Longest("d1") + "/";
        return "d" + std::to_string(k) + hostile_names::Pieces()[static_cast<std::size_t>(k * 7) %
                                                                  hostile_names::Pieces().size()] + "/";
    }

    PdfMailReports m_pdfReports;
    ScopedInstance<TaskReports> m_usePdfReports{m_pdfReports};
    ScriptedRestorePrompts m_restorePrompts{{chain_tests::Wx(m_home.Home() / "chosen"), true, false}};
    ScopedInstance<RestorePrompts> m_useRestorePrompts{m_restorePrompts};
};

TEST_F(HostileNamesTaskLogTest, TenThousandHostileNamesAreStoredRestoredAndNamedInTheTaskLog)
{
    ListJob({"Docs"});
    const fs::path docs = Sources() / "Docs";
    std::map<std::string, std::string> tree;
    for (int i = 0; i < kFiles; ++i) {
        const std::string relative = Folder(i % kFolders) + hostile_names::Name(i);
        tree[relative] = "content " + std::to_string(i);
    }
    for (const auto& [relative, content] : tree)
        WriteFile(docs / relative, content);
    ASSERT_EQ(FilesBelow(docs).size(), static_cast<std::size_t>(kFiles));

    const wxString archive = Backup(ActivityType::Full);
    ASSERT_FALSE(archive.empty());

    // The run's own task log, read back as a user's PDF reader shows it.
    const wxString log = RunLog::Get().TaskLogPath(RunKind::Backup, m_title);
    ASSERT_FALSE(log.empty());
    const ToolResult text = RunTool({"pdftotext", "-enc", "UTF-8", ToFsBytes(log), "-"});
    ASSERT_EQ(text.exitCode, 0) << text.output;
    const std::string pdf = WithoutPageBreaks(WithoutSpace(text.output));
    EXPECT_NE(pdf.find("Numberoffilesbackedup:" + std::to_string(kFiles) + "."), std::string::npos)
        << "the user's files, not the information file";
    EXPECT_EQ(pdf.find("couldnotbebackedup"), std::string::npos);
    const std::set<std::string> named = QuotedAfter(pdf, "Adding file to backup: ");
    int unnamed = 0;
    for (const auto& [relative, content] : tree) {
        const std::string shown = WithoutSpace(DisplayText(FromFsBytes(relative)).utf8_string());
        if (named.count(shown) == 0 && ++unnamed <= 5) {
            const std::size_t near = pdf.find(shown.substr(0, 12));
            ADD_FAILURE() << "not named in the task log: " << shown << "\nthe log has: "
                          << (near == std::string::npos ? std::string("nothing like it") : pdf.substr(near, 400));
        }
    }
    EXPECT_EQ(unnamed, 0);

    // Restored byte for byte, each under its own name.
    RunLog::Get().Clear();
    RestoreEngine::Get().RestoreFullBackup(TheJob(), archive);
    RestoreEngine::Get().ResetForTesting();
    const RunLog::Lists restoreLog = RunLog::Get().Copy(RunKind::Restore, m_title);
    const std::optional<RestoreResult> ended = RestoreEngine::Get().GetLastResult(m_title);
    const bool successful = ended && ended->status == OperationStatus::Successful;
    std::string told;
    for (const SummaryLine& line : restoreLog.Summary)
        told += line.Text.utf8_string() + "\n";
    for (std::size_t i = restoreLog.Lines.size() > 30 ? restoreLog.Lines.size() - 30 : 0; i < restoreLog.Lines.size(); ++i)
        told += restoreLog.Lines[i].utf8_string() + "\n";
    EXPECT_TRUE(successful) << told;
    ASSERT_TRUE(fs::is_directory(Chosen() / "Docs"));
    std::map<std::string, std::string> restored = FilesBelow(Chosen() / "Docs");
    restored.erase(".harbellinfo");
    EXPECT_EQ(restored.size(), tree.size());
    EXPECT_TRUE(restored == tree) << "a restored file differs in name or content";
}

}  // namespace hostile_log_tests
