#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/jobs/Run.h"
#include "core/reports/PdfDocument.h"
#include "core/reports/PdfMailReports.h"
#include "core/reports/PreparedTaskLog.h"
#include "core/reports/PrintLogToPdf.h"
#include "platform/fake/FakeClock.h"
#include "tests/core/reports/ReportsTestSupport.h"

namespace {

std::string PdfText(const fs::path& pdf)
{
    const ToolResult result = RunTool({"pdftotext", "-enc", "UTF-8", "-layout", pdf.string(), "-"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

int PageCount(const fs::path& pdf)
{
    const ToolResult result = RunTool({"pdfinfo", pdf.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::size_t at = result.output.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(result.output.substr(at + 6));
}

// The fonts cairo embeds (simple ones); the direct writer embeds CID fonts only.
int CairoFonts(const fs::path& pdf)
{
    const ToolResult fonts = RunTool({"pdffonts", pdf.string()});
    EXPECT_EQ(fonts.exitCode, 0) << fonts.output;
    std::istringstream rows(fonts.output);
    int count = 0;
    for (std::string row; std::getline(rows, row);)
        if (row.find("TrueType") != std::string::npos && row.find("CID TrueType") == std::string::npos)
            ++count;
    return count;
}

// A restore's lines: most wrap once, some are short, a few are empty or need other fonts.
std::vector<std::string> RestoreLines(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        if (i % 97 == 5)
            lines.emplace_back();
        else if (i % 211 == 7)
            lines.push_back("Restoring: /home/anna/Привет мир " + std::to_string(i) + ".png");
        else if (i % 5 == 0)
            lines.push_back("Folder " + std::to_string(i) + " done.");
        else
            lines.push_back("Restoring: /home/anna/Dokumente/Projekte 2026/Übersicht der Abteilung " +
                            std::to_string(i % 13) + "/Unterlagen mit einem langen Namen/Bericht Nummer " +
                            std::to_string(i) + ".odt");
    }
    return lines;
}

class PreparedTaskLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"pdftotext", "pdfinfo", "qpdf", "pdftoppm", "pdffonts"})
            ASSERT_TRUE(HaveTool(tool)) << tool << " is missing: run scripts/deps.sh";
    }

    fs::path Print(const std::vector<std::string>& summary, const TextLines& details, const std::string& name,
                   std::unique_ptr<PdfPreparedLines> prepared = nullptr)
    {
        const fs::path path = m_temp / name;
        PrintLogToPdf document(Lines(summary), details, W(m_title), W(path.string()), std::move(prepared));
        const ReportStatus status = document.PrintLog();
        EXPECT_TRUE(status.Ok()) << status.message;
        EXPECT_FALSE(document.PreparedRefused());
        return path;
    }

    // `other` is sound and has the pages of `wanted`: the same text laid out alike, and its
    // first, a middle and its last page render byte for byte alike at 100 dpi.
    void ExpectSamePages(const fs::path& wanted, const fs::path& other)
    {
        const ToolResult check = RunTool({"qpdf", "--check", other.string()});
        EXPECT_EQ(check.exitCode, 0) << check.output;
        const int pages = PageCount(wanted);
        ASSERT_EQ(PageCount(other), pages);
        EXPECT_EQ(PdfText(other), PdfText(wanted));
        for (const int page : {1, (pages + 1) / 2, pages}) {
            SCOPED_TRACE(page);
            std::vector<std::string> rendered;
            for (const fs::path& pdf : {wanted, other}) {
                const std::string stem = (m_temp / (pdf.stem().string() + "-" + std::to_string(page))).string();
                const ToolResult result = RunTool({"pdftoppm", "-png", "-r", "100", "-f", std::to_string(page), "-l",
                                                   std::to_string(page), "-singlefile", pdf.string(), stem});
                ASSERT_EQ(result.exitCode, 0) << result.output;
                rendered.push_back(ReadFile(stem + ".png"));
            }
            EXPECT_TRUE(rendered[0] == rendered[1]) << "the rendered pages differ";
        }
    }

    TempDir m_temp;
    FakeClock m_clock{wxDateTime(5, wxDateTime::Mar, 2026, 9, 7, 0)};
    ScopedInstance<Clock> m_useClock{m_clock};
    std::string m_title = "Job: \"Fotos\" Restore.";
};

// Whatever the summary's length and however the prepared lines match the log's, the log
// comes out as the end-of-run writer makes it.
TEST_F(PreparedTaskLogTest, PlacedRowsGiveThePagesOfTheLinesSetAtTheEnd)
{
    const std::vector<std::string> details = RestoreLines(1500);
    std::vector<std::string> changed = details;
    changed[700] = "Restoring: /home/anna/another file.odt";
    std::vector<std::string> longer = details;
    longer.insert(longer.end(), {"Saving log.", "Log Saved."});
    std::vector<std::string> manySummary;
    for (int i = 0; i < 14; ++i)
        manySummary.push_back("Files restored in folder " + std::to_string(i) + ": " + std::to_string(i * 37) + ".");
    const std::string wrapping = "Job: \"Fotos\" Restore Failed: the archive " + std::string(40, 'a') +
                                 ".zip cannot be read at byte 123456789: an unexpected end of the data was met.";
    struct Case {
        const char* name;
        std::vector<std::string> summary;
        std::vector<std::string> prepared;  // the lines set ahead
    };
    const std::vector<Case> cases = {
        {"all", {"Job: \"Fotos\" Restore Completed Successfully.", "Files restored: 1500."}, details},
        {"long summary", manySummary, details},
        {"wrapping summary", {wrapping, "Time Taken: 00:00:03."}, details},
        {"first half only", {"Files restored: 1500."}, {details.begin(), details.begin() + 750}},
        {"a line differs", {"Files restored: 1500."}, changed},
        {"more lines than the log", {"Files restored: 1500."}, longer},
        {"none", {"Files restored: 1500."}, {}},
    };
    const TextLines lines(Lines(details));
    const fs::path wanted = Print(cases[0].summary, lines, "wanted.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PdfPreparedLines> prepared = PrintLogToPdf::PrepareDetails();
        for (const std::string& line : c.prepared)
            prepared->Add(line);
        ASSERT_TRUE(prepared->Ok());
        const fs::path reference = c.summary == cases[0].summary ? wanted : Print(c.summary, lines, "reference.pdf");
        const fs::path other = Print(c.summary, lines, "prepared.pdf", std::move(prepared));
        ExpectSamePages(reference, other);
        // Every page was written on the prepared lines' document.
        EXPECT_EQ(CairoFonts(other), 0);
    }
}

// A run followed from its start: its lines come on a thread of the run's while they are
// set ahead, and the log the program writes for it, ended however, holds them all.
TEST_F(PreparedTaskLogTest, AFollowedRunsLogIsTheEndOfRunWritersWhetherItSucceedsFailsOrIsCancelled)
{
    struct Case {
        const char* name;
        OperationStatus status;
        int linesBeforeEnd;
    };
    const std::vector<std::string> details = RestoreLines(1200);
    for (const Case& c : {Case{"succeeded", OperationStatus::Successful, 1200},
                          Case{"failed midway", OperationStatus::Failed, 431},
                          Case{"cancelled midway", OperationStatus::Canceled, 777}}) {
        SCOPED_TRACE(c.name);
        auto run = std::make_shared<::Run>(RunKind::Restore, "Fotos");
        PdfMailReports reports;
        reports.FollowRun(run);
        std::thread worker([&] {
            for (int i = 0; i < c.linesBeforeEnd; ++i)
                run->AddLine(W(details[i]), i % 50 == 0);
            if (c.status == OperationStatus::Canceled)
                run->Cancel();
            run->End(c.status);
        });
        worker.join();
        // The log saver's lines come after the end.
        run->AddLine("Saving log.", true);
        run->AddSummaryText("Files restored: 3.", SummaryKind::Count);
        const fs::path path = m_temp / (std::string(c.name) + ".pdf");
        run->SetTaskLog(W(path.string()));
        const ::Run::Record record = run->Copy();
        ASSERT_EQ(record.Lines.size(), static_cast<std::size_t>(c.linesBeforeEnd) + 1);
        ASSERT_TRUE(reports.PrintLogToPdf(SummaryTexts(record.Summary), record.Lines, W(m_title), W(path.string())));
        run->AddLine("Log Saved.", true);
        run->Cue(RunCue::LogSaved);
        EXPECT_EQ(CairoFonts(path), 0) << "the lines set ahead were not placed";
        ExpectSamePages(Print({"Files restored: 3."}, record.Lines, "wanted.pdf"), path);
        // Taken once: a second log of the same path sets its lines itself.
        EXPECT_EQ(PreparedTaskLog::Take(W(path.string())), nullptr);
    }
}

TEST_F(PreparedTaskLogTest, LinesSetAheadGoWhenTheLogIsSavedAndBelongToTheirRunsPathOnly)
{
    auto run = std::make_shared<::Run>(RunKind::Test, "Fotos");
    PreparedTaskLog::Follow(run);
    run->AddLine("Testing: a.txt", false);
    run->SetTaskLog(W((m_temp / "test.pdf").string()));
    EXPECT_EQ(PreparedTaskLog::Take(W((m_temp / "other.pdf").string())), nullptr);
    EXPECT_EQ(PreparedTaskLog::Take(wxString()), nullptr);
    run->Cue(RunCue::LogSaved);
    EXPECT_EQ(PreparedTaskLog::Take(W((m_temp / "test.pdf").string())), nullptr);

    // A run gone takes its lines with it.
    auto gone = std::make_shared<::Run>(RunKind::Backup, "Fotos");
    PreparedTaskLog::Follow(gone);
    gone->AddLine("Adding: a.txt", false);
    gone->SetTaskLog(W((m_temp / "gone.pdf").string()));
    gone.reset();
    EXPECT_EQ(PreparedTaskLog::Take(W((m_temp / "gone.pdf").string())), nullptr);

    // A job whose title names no folder has no task log: its run is not followed.
    for (const char* title : {"", "..", "a/b"}) {
        auto unlogged = std::make_shared<::Run>(RunKind::Restore, title);
        PdfMailReports().FollowRun(unlogged);
        unlogged->AddLine("Restoring: a.txt", false);
        unlogged->SetTaskLog(W((m_temp / "unlogged.pdf").string()));
        EXPECT_EQ(PreparedTaskLog::Take(W((m_temp / "unlogged.pdf").string())), nullptr) << title;
    }

    auto kept = std::make_shared<::Run>(RunKind::Backup, "Fotos");
    PreparedTaskLog::Follow(kept);
    kept->AddLine("Adding: a.txt", false);
    kept->SetTaskLog(W((m_temp / "kept.pdf").string()));
    const std::unique_ptr<PdfPreparedLines> taken = PreparedTaskLog::Take(W((m_temp / "kept.pdf").string()));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->size(), 1u);
    // Lines after the take are not set any more.
    kept->AddLine("Adding: b.txt", false);
    EXPECT_EQ(taken->size(), 1u);
}

}  // namespace
