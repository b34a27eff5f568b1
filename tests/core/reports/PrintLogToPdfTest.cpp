#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "core/foundation/Logger.h"
#include "core/reports/FontRegistry.h"
#include "core/reports/PdfMailReports.h"
#include "core/reports/PrintLogToPdf.h"
#include "platform/fake/FakeClock.h"
#include "tests/core/reports/ReportsTestSupport.h"

namespace {

// The text of the document, or of one page of it.
std::string PdfText(const fs::path& pdf, int page = 0, bool layout = false)
{
    std::vector<std::string> argv = {"pdftotext", "-enc", "UTF-8"};
    if (layout)
        argv.push_back("-layout");
    if (page > 0)
        argv.insert(argv.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    argv.insert(argv.end(), {pdf.string(), "-"});
    const ToolResult result = RunTool(argv);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

std::map<std::string, std::string> PdfInfo(const fs::path& pdf)
{
    const ToolResult result = RunTool({"pdfinfo", "-enc", "UTF-8", pdf.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::map<std::string, std::string> info;
    std::regex field(R"(^([^:]+):\s*(.*)$)");
    std::size_t start = 0;
    while (start < result.output.size()) {
        std::size_t end = result.output.find('\n', start);
        if (end == std::string::npos)
            end = result.output.size();
        std::smatch match;
        const std::string line = result.output.substr(start, end - start);
        if (std::regex_match(line, match, field))
            info[match[1]] = match[2];
        start = end + 1;
    }
    return info;
}

void ExpectQpdfAccepts(const fs::path& pdf)
{
    const ToolResult result = RunTool({"qpdf", "--check", pdf.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("No syntax or stream encoding errors"), std::string::npos) << result.output;
}

std::string WithoutWhitespace(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
               text.end());
    return text;
}

// One page rendered by poppler at `dpi`, read back through cairo's PNG reader.
class RenderedPage {
public:
    RenderedPage(const fs::path& pdf, int page, const fs::path& folder, int dpi) : m_dpi(dpi)
    {
        const std::string stem = (folder / ("page" + std::to_string(page))).string();
        const ToolResult result = RunTool({"pdftoppm", "-png", "-r", std::to_string(dpi), "-f", std::to_string(page),
                                           "-l", std::to_string(page), "-singlefile", pdf.string(), stem});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        m_path = stem + ".png";
        m_image = cairo_image_surface_create_from_png(m_path.c_str());
    }
    ~RenderedPage() { cairo_surface_destroy(m_image); }
    bool Ok() const { return cairo_surface_status(m_image) == CAIRO_STATUS_SUCCESS; }
    const std::string& Path() const { return m_path; }
    // The colour at a point given in millimetres from the top-left corner.
    std::array<int, 3> At(double xMm, double yMm) const
    {
        const int x = static_cast<int>(xMm / 25.4 * m_dpi);
        const int y = static_cast<int>(yMm / 25.4 * m_dpi);
        const unsigned char* row = cairo_image_surface_get_data(m_image) + y * cairo_image_surface_get_stride(m_image);
        const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                static_cast<int>(pixel & 0xff)};
    }
    // Whether any pixel in the box (millimetres) is far from white.
    bool HasInk(double left, double top, double right, double bottom) const
    {
        for (double y = top; y < bottom; y += 25.4 / m_dpi)
            for (double x = left; x < right; x += 25.4 / m_dpi) {
                const auto c = At(x, y);
                if (c[0] + c[1] + c[2] < 600)
                    return true;
            }
        return false;
    }

private:
    int m_dpi;
    std::string m_path;
    cairo_surface_t* m_image = nullptr;
};

class PrintLogToPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"pdftotext", "pdfinfo", "qpdf", "pdftoppm"})
            ASSERT_TRUE(HaveTool(tool)) << tool << " is missing: run scripts/deps.sh";
    }

    fs::path Print(const std::vector<std::string>& summary, const std::vector<std::string>& details,
                   const std::string& name = "log.pdf")
    {
        const fs::path path = m_temp / name;
        PrintLogToPdf document(Lines(summary), Lines(details), W(m_title), W(path.string()));
        const ReportStatus status = document.PrintLog();
        EXPECT_TRUE(status.Ok()) << status.message;
        return path;
    }

    // A document of a cell, the lines and another cell: the lines set one by one when
    // `together` is null, else by one WriteLines of `together` (the same lines).
    fs::path WriteAmidCells(const std::string& name, const std::vector<wxString>& lines, const TextLines* together)
    {
        PdfDocument document;
        document.AddPage();
        document.SetFont("Alice-Regular", PdfFontStyle::Regular, 13);
        document.Cell(0, 6, "Before", PdfLineBreak::NextLine);
        if (together) {
            document.WriteLines(5, *together);
        } else {
            for (const wxString& line : lines) {
                document.WriteCell(5, line);
                document.Ln(5);
            }
        }
        document.Cell(0, 6, "After", PdfLineBreak::NextLine);
        const fs::path path = m_temp / name;
        EXPECT_TRUE(document.SaveAsFile(W(path.string())).Ok());
        return path;
    }

    enum class Rendered { FirstMiddleLast, Every };
    // `other` is a sound file with as many pages as `wanted` (more than `fewest`), the same
    // text where it stands, and pages that render byte for byte alike at `dpi`.
    void ExpectSamePages(const fs::path& wanted, const fs::path& other, int fewest, int dpi, Rendered rendered)
    {
        SCOPED_TRACE(other.filename().string());
        ExpectQpdfAccepts(other);
        const std::string pageCount = PdfInfo(wanted)["Pages"];
        ASSERT_EQ(PdfInfo(other)["Pages"], pageCount);
        const int pages = std::stoi(pageCount);
        ASSERT_GT(pages, fewest);
        EXPECT_EQ(PdfText(other, 0, true), PdfText(wanted, 0, true));
        const fs::path a = m_temp / ("wanted-" + other.stem().string());
        const fs::path b = m_temp / ("other-" + other.stem().string());
        fs::create_directories(a);
        fs::create_directories(b);
        if (rendered == Rendered::FirstMiddleLast) {
            for (int page : {1, pages / 2, pages}) {
                SCOPED_TRACE(page);
                RenderedPage first(wanted, page, a, dpi);
                RenderedPage second(other, page, b, dpi);
                ASSERT_TRUE(first.Ok() && second.Ok());
                EXPECT_TRUE(ReadFile(first.Path()) == ReadFile(second.Path())) << "the rendered pages differ";
            }
            return;
        }
        for (const auto& [pdf, folder] : {std::pair{wanted, a}, std::pair{other, b}}) {
            const ToolResult result =
                RunTool({"pdftoppm", "-png", "-r", std::to_string(dpi), pdf.string(), (folder / "p").string()});
            ASSERT_EQ(result.exitCode, 0) << result.output;
        }
        int compared = 0;
        for (const auto& entry : fs::directory_iterator(a)) {
            SCOPED_TRACE(entry.path().filename().string());
            const fs::path counterpart = b / entry.path().filename();
            ASSERT_TRUE(fs::exists(counterpart));
            EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(counterpart)) << "the rendered pages differ";
            ++compared;
        }
        EXPECT_EQ(compared, pages);
    }

    TempDir m_temp;
    FakeClock m_clock{wxDateTime(5, wxDateTime::Mar, 2026, 9, 7, 0)};
    ScopedInstance<Clock> m_useClock{m_clock};
    std::string m_title = "Job: \"Fotos Übersicht\" Full Backup Creation.";
};

const std::vector<std::string> kSummary = {"Job: \"Fotos Übersicht\" Full Backup Creation Successful.",
                                           "Files added: 4.", "Time Taken: 00:00:03."};
const std::vector<std::string> kDetails = {
    "Adding: /home/anna/Fotos/Größe und Maß.txt",
    "Adding: /home/anna/Fotos/日本語のファイル.jpg",
    "Adding: /home/anna/Fotos/Ελληνικά κείμενα.odt",
    "Adding: /home/anna/Fotos/Привет мир.png",
};

TEST_F(PrintLogToPdfTest, OnePageLogHoldsEverySectionAndTheToolsAcceptIt)
{
    const fs::path pdf = Print(kSummary, kDetails);
    ExpectQpdfAccepts(pdf);

    auto info = PdfInfo(pdf);
    EXPECT_EQ(info["Title"], m_title);
    EXPECT_EQ(info["Author"], "Harbell");
    EXPECT_EQ(info["Creator"], "Harbell");
    EXPECT_EQ(info["Pages"], "1");
    EXPECT_NE(info["Page size"].find("595.276 x 841.89"), std::string::npos) << info["Page size"];

    const std::string text = PdfText(pdf);
    std::size_t at = 0;
    // Header, then the sections in order, then the footer.
    for (const std::string& expected :
         std::vector<std::string>{m_title, "Report page: 1", "Task Summary:", kSummary[0], kSummary[1], kSummary[2],
                                  "Task Details:", kDetails[0], kDetails[1], kDetails[2], kDetails[3],
                                  "Date created: 5/3/2026", "Generated by Harbell v3.4.2"}) {
        const std::size_t found = text.find(expected, at);
        ASSERT_NE(found, std::string::npos) << "\"" << expected << "\" missing or out of order in:\n" << text;
        at = found + expected.size();
    }
}

// In German the footer's date takes the language's full stops; the body keeps its lines.
TEST_F(PrintLogToPdfTest, FooterDateFollowsTheInterfaceLanguage)
{
    const ScopedTranslations german({{"%d/%d/%d", "%d.%d.%d"},
                                     {"Date created: %s", "Erstellt am: %s"},
                                     {"Report page: %d", "Berichtsseite: %d"}});
    const std::string text = PdfText(Print(kSummary, kDetails));
    std::size_t at = 0;
    for (const std::string& expected : std::vector<std::string>{"Berichtsseite: 1", kSummary[0], kDetails[3],
                                                                "Erstellt am: 5.3.2026"}) {
        const std::size_t found = text.find(expected, at);
        ASSERT_NE(found, std::string::npos) << "\"" << expected << "\" missing or out of order in:\n" << text;
        at = found + expected.size();
    }
    EXPECT_EQ(text.find("5/3/2026"), std::string::npos) << text;
}

TEST_F(PrintLogToPdfTest, EmptyListsLeaveTheHeadingsAndNothingAfterTheLast)
{
    const fs::path pdf = Print({}, {});
    ExpectQpdfAccepts(pdf);
    const std::string text = PdfText(pdf);
    const std::size_t summary = text.find("Task Summary:");
    const std::size_t details = text.find("Task Details:");
    ASSERT_NE(summary, std::string::npos);
    ASSERT_NE(details, std::string::npos);
    EXPECT_EQ(WithoutWhitespace(text.substr(summary, details - summary)), "TaskSummary:");
    const std::size_t footer = text.find("Date created:");
    ASSERT_NE(footer, std::string::npos);
    EXPECT_EQ(WithoutWhitespace(text.substr(details, footer - details)), "TaskDetails:");
}

TEST_F(PrintLogToPdfTest, LongLogRunsOverPagesEachWithHeaderFooterAndEveryLine)
{
    std::vector<std::string> details;
    for (int i = 0; i < 180; ++i)
        details.push_back("Adding: /srv/data/ordner-" + std::to_string(i) + "/Datei mit Ümlaut " +
                          std::to_string(i) + ".bin");
    // A path with no break opportunity at all, longer than two lines.
    const std::string unbroken = "Adding: /" + std::string(150, 'x') + "/" + std::string(150, 'y') + "END";
    details.insert(details.begin() + 90, unbroken);
    const fs::path pdf = Print(kSummary, details);
    ExpectQpdfAccepts(pdf);

    const int pages = std::stoi(PdfInfo(pdf)["Pages"]);
    // 181 detail lines of 5 mm from 30 mm down to 277 mm fit about 49 to a page.
    EXPECT_GE(pages, 4);
    EXPECT_LE(pages, 5);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const std::string text = PdfText(pdf, page);
        EXPECT_NE(text.find(m_title), std::string::npos);
        EXPECT_NE(text.find("Report page: " + std::to_string(page)), std::string::npos);
        EXPECT_NE(text.find("Date created: 5/3/2026"), std::string::npos);
        EXPECT_NE(text.find("Generated by Harbell v3.4.2"), std::string::npos);
    }
    const std::string all = PdfText(pdf);
    for (const std::string& line : details)
        if (line != unbroken) {
            EXPECT_NE(all.find(line), std::string::npos) << line;
        }
    // The unbroken path wraps at any character: no text line is wider than the page.
    const std::string flat = WithoutWhitespace(all);
    EXPECT_NE(flat.find(WithoutWhitespace(unbroken)), std::string::npos);
    EXPECT_EQ(all.find(unbroken), std::string::npos) << "the unbroken path was not wrapped";
    EXPECT_EQ(PdfText(pdf, 0, true).find("x-"), std::string::npos) << "a hyphen was added where it broke";
}

TEST_F(PrintLogToPdfTest, PagesLookRight)
{
    std::vector<std::string> details = kDetails;
    for (int i = 0; i < 60; ++i)
        details.push_back("Adding: /home/anna/Dokumente/Projekt " + std::to_string(i) + "/Bericht.odt");
    const fs::path pdf = Print(kSummary, details);
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        RenderedPage image(pdf, page, m_temp.Path(), 72);
        ASSERT_TRUE(image.Ok()) << image.Path();
        // The logo's blue mark in the top-left corner, the grey title line beside it.
        const auto logo = image.At(10.5, 11.25);
        EXPECT_LT(logo[0], 100);
        EXPECT_GT(logo[2], 150);
        EXPECT_TRUE(image.HasInk(60, 10, 150, 20)) << "no title";
        EXPECT_TRUE(image.HasInk(170, 10, 200, 20)) << "no page number";
        EXPECT_TRUE(image.HasInk(10, 282, 60, 292)) << "no creation date";
        EXPECT_TRUE(image.HasInk(140, 282, 200, 292)) << "no version";
        // Nothing is drawn between the last body line and the footer.
        EXPECT_FALSE(image.HasInk(10, 278, 200, 283));
    }
    // The "Task Summary:" band: light blue across the text width, from 30 mm down 6 mm.
    RenderedPage first(pdf, 1, m_temp.Path(), 72);
    const auto band = first.At(150, 33);
    EXPECT_NEAR(band[0], 200, 3);
    EXPECT_NEAR(band[1], 220, 3);
    EXPECT_NEAR(band[2], 255, 3);
    EXPECT_EQ(first.At(150, 28)[0], 255) << "the body starts 30 mm down";
}

TEST_F(PrintLogToPdfTest, LogoAndVersionLinkToTheMakersSiteOnEveryPage)
{
    std::vector<std::string> details(70, "Adding: /srv/file.txt");
    const fs::path pdf = Print(kSummary, details);
    ASSERT_EQ(PdfInfo(pdf)["Pages"], "2");
    const ToolResult qdf = RunTool({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), "-"});
    ASSERT_EQ(qdf.exitCode, 0);
    std::size_t links = 0;
    for (std::size_t at = qdf.output.find("/URI (https://www.harbell.example)"); at != std::string::npos;
         at = qdf.output.find("/URI (https://www.harbell.example)", at + 1))
        ++links;
    EXPECT_EQ(links, 4u);
}

TEST_F(PrintLogToPdfTest, WordsBeginTheBodyAtThirtyMillimetres)
{
    const fs::path pdf = Print({"first"}, {"second"});
    const ToolResult result = RunTool({"pdftotext", "-bbox", pdf.string(), "-"});
    ASSERT_EQ(result.exitCode, 0);
    const std::regex word(R"re(yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::map<std::string, double> top;
    for (auto it = std::sregex_iterator(result.output.begin(), result.output.end(), word); it != std::sregex_iterator();
         ++it)
        top.emplace((*it)[3], std::stod((*it)[1]) * 25.4 / 72);
    ASSERT_TRUE(top.count("Summary:") && top.count("first") && top.count("second") && top.count("Generated"));
    EXPECT_NEAR(top["Summary:"], 30.5, 1.5);
    // 6 mm band, 4 mm gap, then the first line.
    EXPECT_NEAR(top["first"] - top["Summary:"], 10, 1);
    // After the summary: 5 mm line break, two more of 5 mm, the band.
    EXPECT_NEAR(top["Details:"] - top["first"], 15, 1);
    EXPECT_NEAR(top["Generated"], 282 + 2.5, 2);
}

TEST_F(PrintLogToPdfTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    const fs::path missing = m_temp / "no such folder" / "log.pdf";
    PrintLogToPdf document(Lines(kSummary), Lines(kDetails), W(m_title), W(missing.string()));
    const ReportStatus status = document.PrintLog();
    EXPECT_EQ(status.code, ReportError::CannotCreate);
    EXPECT_FALSE(fs::exists(missing));

    if (::geteuid() != 0) {
        const fs::path locked = m_temp / "locked";
        fs::create_directories(locked);
        ::chmod(locked.c_str(), 0500);
        PrintLogToPdf lockedDocument(Lines(kSummary), Lines(kDetails), W(m_title), W((locked / "log.pdf").string()));
        EXPECT_EQ(lockedDocument.PrintLog().code, ReportError::CannotCreate);
        ::chmod(locked.c_str(), 0700);
    }
}

TEST_F(PrintLogToPdfTest, TheTaskReportsWarnAboutALogTheyCouldNotWrite)
{
    Logger::Get().ClearNotifications();
    PdfMailReports reports;
    const fs::path missing = m_temp / "gone" / "log.pdf";
    EXPECT_FALSE(reports.PrintLogToPdf(Lines(kSummary), Lines(kDetails), W(m_title), W(missing.string())));
    const auto notifications = Logger::Get().GetNotifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].Kind, NotificationType::Warning);
    EXPECT_TRUE(notifications[0].Message.Contains(W(missing.string()))) << notifications[0].Message;
    Logger::Get().ClearNotifications();

    EXPECT_TRUE(reports.PrintLogToPdf(Lines(kSummary), Lines(kDetails), W(m_title), W((m_temp / "ok.pdf").string())));
    EXPECT_TRUE(Logger::Get().GetNotifications().empty());
}

TEST_F(PrintLogToPdfTest, WithoutTheProgramFontsTheSystemSansStillSetsEveryLine)
{
    const fs::path program = m_temp / "empty program";
    fs::create_directories(program);
    ScopedEnv useProgram("HARBELL_PROGRAM_DIR", program.string());
    EXPECT_EQ(FontRegistry::Get().ResolveFamily("No-Such-Font"), "Sans");
    const fs::path pdf = Print(kSummary, kDetails);  // no logo either
    ExpectQpdfAccepts(pdf);
    const std::string text = PdfText(pdf);
    for (const std::string& line : kDetails)
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(PrintLogToPdfTest, TheProgramFontStandsInForTheLogFont)
{
    Print({"x"}, {});
    EXPECT_EQ(FontRegistry::Get().ResolveFamily("Alice-Regular"), "DejaVu Serif");
    const ToolResult fonts = RunTool({"pdffonts", (m_temp / "log.pdf").string()});
    ASSERT_EQ(fonts.exitCode, 0);
    EXPECT_NE(fonts.output.find("DejaVuSerif-Italic"), std::string::npos) << fonts.output;
    EXPECT_NE(fonts.output.find("DejaVuSerif "), std::string::npos) << fonts.output;
}

// Emoji in file names are set in a font that has them and that is embedded as a font, so
// the log shows them and gives them back as text, not as boxes or pictures.
TEST_F(PrintLogToPdfTest, EmojiInFileNamesAreSetInAnEmbeddedFontAndReadBack)
{
    const std::vector<std::string> details = {"Adding: /home/anna/Fotos/Urlaub 😀 am Strand.jpg",
                                              "Adding: /home/anna/Fotos/Feier 🎉.png", "Adding: /home/anna/plain.txt"};
    const fs::path pdf = Print(kSummary, details);
    ExpectQpdfAccepts(pdf);
    const ToolResult fonts = RunTool({"pdffonts", pdf.string()});
    ASSERT_EQ(fonts.exitCode, 0);
    bool embedded = false;
    std::istringstream rows(fonts.output);
    for (std::string row; std::getline(rows, row);)
        embedded |= row.find(FontRegistry::kSymbolFamily) != std::string::npos && row.find(" yes ") != std::string::npos;
    EXPECT_TRUE(embedded) << fonts.output;
    const std::string text = PdfText(pdf);
    for (const std::string& line : details)
        EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
}

TEST_F(PrintLogToPdfTest, TasksEndingTogetherRenderIndependentDocuments)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([this, i] {
            std::vector<std::string> details;
            for (int line = 0; line < 80; ++line)
                details.push_back("Task " + std::to_string(i) + " line " + std::to_string(line) + " Ünïcödé");
            PrintLogToPdf document(Lines(kSummary), Lines(details), W("Task " + std::to_string(i)),
                                   W((m_temp / ("task" + std::to_string(i) + ".pdf")).string()));
            EXPECT_TRUE(document.PrintLog().Ok());
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < 4; ++i) {
        const fs::path pdf = m_temp / ("task" + std::to_string(i) + ".pdf");
        ExpectQpdfAccepts(pdf);
        EXPECT_NE(PdfText(pdf).find("Task " + std::to_string(i) + " line 79 Ünïcödé"), std::string::npos);
    }
}

// A run of lines long enough to be laid out on several threads gives the same pages,
// byte for byte when rendered, as the same lines set one by one.
TEST_F(PrintLogToPdfTest, ALongRunLaidOutOnSeveralThreadsLooksAsSetLineByLine)
{
    std::vector<wxString> lines;
    for (int i = 0; i < 700; ++i) {
        std::string line = "File: \"/home/anna/Fotos/Größe " + std::to_string(i) + "/Maß.txt\" restored.";
        if (i % 97 == 5)
            line = "Adding: /" + std::string(200 + i % 50, 'x');  // wraps inside the word
        else if (i % 53 == 7)
            line.clear();
        else if (i % 41 == 3)
            line = "日本語のファイル " + std::to_string(i) + " Ελληνικά κείμενα Привет мир";
        else if (i % 11 == 0)
            line += " And a tail long enough to need a second line of the page's width, at least here.";
        lines.push_back(W(line));
    }
    // Lines written out to a file in small blocks come back in order for the pieces.
    TextLines spilled(512);
    for (const wxString& line : lines)
        spilled.push_back(line);
    ASSERT_EQ(spilled.BlocksInMemory(), 1u);
    const fs::path oneByOne = WriteAmidCells("one-by-one.pdf", lines, nullptr);
    const TextLines held(lines);
    const fs::path together = WriteAmidCells("together.pdf", lines, &held);
    const fs::path fromFile = WriteAmidCells("from-file.pdf", lines, &spilled);
    ExpectSamePages(oneByOne, together, 10, 50, Rendered::FirstMiddleLast);
    ExpectSamePages(oneByOne, fromFile, 10, 50, Rendered::FirstMiddleLast);
}

}  // namespace

namespace {

// Detail lines for logs long enough to be drawn on several parts: every line names its
// number; some wrap, some are empty, some are not ASCII.
std::vector<std::string> ManyDetails(int count)
{
    std::vector<std::string> details;
    for (int i = 0; i < count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%05d", i);
        std::string line = "Adding: /srv/data/ordner-" + std::to_string(i % 97) + "/Datei-" + number + ".bin";
        if (i % 211 == 5)
            line = "Adding: /" + std::string(190, 'x') + "-" + number;  // wraps inside the word
        else if (i % 157 == 9)
            line = "Größe und Maß " + std::string(number) + " 日本語のファイル Ελληνικά";
        else if (i % 89 == 1)
            line += " with a tail long enough to take a second line of the page's width for sure " + line;
        else if (i % 61 == 4)
            line = "Hinzufügen: /srv/données/Übersicht-" + std::string(number) + ".txt";
        else if (i % 67 == 6)  // Latin letters only, and too long for one line
            for (int word = 0; word < 40; ++word)
                line += " été";
        details.push_back(line);
    }
    return details;
}

// The text of every page, in order (pdftotext ends each page with a form feed).
std::vector<std::string> PageTexts(const std::string& text)
{
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t feed; (feed = text.find('\f', start)) != std::string::npos; start = feed + 1)
        pages.push_back(text.substr(start, feed - start));
    return pages;
}

}  // namespace

// Thousands of lines are drawn in stretches on several documents and joined: the result is
// one sound file with every line once and in order, each page with its own number, the
// header's and footer's links and the document's information.
TEST_F(PrintLogToPdfTest, AVeryLongLogJoinedFromPartsHasEveryLineOnceAndEveryPageNumbered)
{
    const std::vector<std::string> details = ManyDetails(4000);
    const fs::path pdf = Print(kSummary, details);
    ExpectQpdfAccepts(pdf);
    auto info = PdfInfo(pdf);
    EXPECT_EQ(info["Title"], m_title);
    EXPECT_EQ(info["Author"], "Harbell");
    EXPECT_EQ(info["Creator"], "Harbell");
    const int pages = std::stoi(info["Pages"]);
    ASSERT_GT(pages, 80);

    const std::string text = PdfText(pdf);
    const std::vector<std::string> pageTexts = PageTexts(text);
    ASSERT_EQ(pageTexts.size(), static_cast<std::size_t>(pages));
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const std::string& own = pageTexts[page - 1];
        EXPECT_NE(own.find(m_title), std::string::npos);
        EXPECT_NE(own.find("Report page: " + std::to_string(page) + "\n"), std::string::npos);
        EXPECT_NE(own.find("Date created: 5/3/2026"), std::string::npos);
        EXPECT_NE(own.find("Generated by Harbell v3.4.2"), std::string::npos);
    }
    // Every line once, in order (the wrapped ones without their breaks, nor the header and
    // footer where they run over a page break).
    std::string body;
    for (int page = 1; page <= pages; ++page) {
        std::string own = pageTexts[page - 1];
        for (const std::string& decoration : {m_title, "Report page: " + std::to_string(page),
                                              std::string("Date created: 5/3/2026"),
                                              std::string("Generated by Harbell v3.4.2")})
            if (const std::size_t found = own.find(decoration); found != std::string::npos)
                own.erase(found, decoration.size());
        body += own;
    }
    const std::string flat = WithoutWhitespace(body);
    std::size_t at = flat.find(WithoutWhitespace("Task Details:"));
    ASSERT_NE(at, std::string::npos);
    for (const std::string& line : details) {
        const std::string wanted = WithoutWhitespace(line);
        const std::size_t found = flat.find(wanted, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order";
        at = found + wanted.size();
    }
    for (const std::string& line : {details[0], details[1234], details[2500], details.back()}) {
        const std::size_t first = text.find(line);
        ASSERT_NE(first, std::string::npos) << line;
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "twice: " << line;
    }

    const ToolResult qdf = RunTool({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), "-"});
    ASSERT_EQ(qdf.exitCode, 0);
    std::size_t links = 0;
    for (std::size_t found = qdf.output.find("/URI (https://www.harbell.example)"); found != std::string::npos;
         found = qdf.output.find("/URI (https://www.harbell.example)", found + 1))
        ++links;
    EXPECT_EQ(links, 2u * static_cast<std::size_t>(pages)) << "the logo and the version link on every page";
}

// Pages drawn on parts look as the same lines set one by one on one document, every page:
// lines of every kind, a log of plain lines that each surely take one (and empty ones), and
// one of plain lines that wrap.
TEST_F(PrintLogToPdfTest, PagesDrawnOnSeveralPartsLookAsSetLineByLine)
{
    std::vector<std::string> plain;
    for (int i = 0; i < 3000; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", i);
        plain.push_back(i % 100 == 50 ? std::string()
                                      : "Adding file to backup: \"d" + std::to_string(i % 7) +
                                            (i % 3 == 0 ? "/r\u00e9sum\u00e9." : "/notes.") + number + ".txt\".");
    }
    // Plain lines that wrap: at a space, after two spaces, several times, after a hyphen or
    // a '/', with Latin letters, and with a word too long for a line (laid out).
    std::vector<std::string> wrapped;
    const char* names[] = {"notes", "r\u00e9sum\u00e9 d\u00e9j\u00e0 vu", "\u00dcbersicht", "AVATAR To"};
    for (int i = 0; i < 2400; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", i);
        std::string line = "File: \"/home/u/target/" + std::string(1, static_cast<char>('A' + i % 26)) + "/d" +
                           std::to_string(i % 7) + "/" + names[i % 4] + "." + number +
                           ".txt\" restored successfully. File integrity verified.";
        if (i % 50 == 7)
            line = "File:  \"/home/u/target/" + std::string(number) + ".txt\"  restored  successfully.  File  "
                   "integrity  verified,  twice  spaced  and  long  enough  to  wrap  more  than  once  here.";
        else if (i % 50 == 19)
            line = "File: \"/home/u/" + std::string(150 + i % 40, 'x') + "\" restored successfully.";
        else if (i % 50 == 23)
            line = "Gr\u00f6\u00dfe-und-Ma\u00df/\u00c5ngstr\u00f6m/\u0141\u00f3d\u017a-" + std::string(number) +
                   "/\u0153uvre-f\u00e9e-fj\u00e4ll/" + std::string(60, 'e') + "-\u00e9t\u00e9/nouvelle-ann\u00e9e";
        else if (i % 100 == 50)
            line.clear();
        wrapped.push_back(line);
    }
    // Plain lines with a few the quick count cannot tell (a long path broken at a hyphen, a
    // word wider than the line, a long line that is not plain), counted one by one; and with
    // one more of them than are counted so, after most of the lines (counted on threads then).
    std::vector<std::string> fewLong = plain;
    fewLong[3] = "Testing backup: \"/work/big/perflog/dest/Harbell/bench-full/_fbench-full_19-12-2026-16-57-26."
                 "zip\" in the folder of its job";
    for (const int i : {5, 6, 700, 2001})
        fewLong[i] = wrapped[i];
    fewLong[1500] = "Adding: /" + std::string(200, 'x');
    fewLong[2999] = "\u65e5\u672c\u8a9e " + std::string(40, 'a') + " " + std::string(40, 'b') + " " +
                    std::string(40, 'c');
    std::vector<std::string> manyLong = plain;
    for (int i = 0; i < 65; ++i)
        manyLong[i * 45 + 10] = "File: \"/home/u/target/d" + std::to_string(i) + "/r\u00e9sum\u00e9." +
                                std::to_string(i) + ".txt\" restored successfully. File integrity verified.";
    const struct {
        const char* name;
        std::vector<std::string> details;
        int sharpDpi;  // some pages rendered finer too, 0 for none
    } cases[] = {{"every kind", ManyDetails(2600), 0},
                 {"plain", plain, 0},
                 {"plain and a few long", fewLong, 0},
                 {"plain and many long", manyLong, 0},
                 {"wrapped plain", wrapped, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<wxString> lines = Lines(c.details);
        const TextLines held(lines);
        const fs::path oneByOne = WriteAmidCells("one-by-one.pdf", lines, nullptr);
        const fs::path together = WriteAmidCells("together.pdf", lines, &held);
        ExpectSamePages(oneByOne, together, 50, 20, Rendered::Every);
        if (c.sharpDpi > 0)
            ExpectSamePages(oneByOne, together, 50, c.sharpDpi, Rendered::FirstMiddleLast);
    }
}

// A part that cannot be written fails the whole log, and nothing is left at the path: a part
// drawn through cairo (lines only it shows) and a part whose pages are written directly.
TEST_F(PrintLogToPdfTest, APartThatCannotBeWrittenFailsTheLogAndLeavesNothing)
{
    std::vector<std::string> plain;
    for (int i = 0; i < 40000; ++i)
        plain.push_back("Adding file to backup: \"d" + std::to_string(i % 7) + "/r\u00e9sum\u00e9." +
                        std::to_string(i) + ".txt\".");
    // Files stop growing at 128 KiB: more than the pages this document keeps itself (the
    // first and the last), less than any part of the rest; at 768 KiB every part is written
    // and the log's file, which takes them as they are done, is not.
    const struct {
        const char* name;
        std::vector<std::string> details;
        rlim_t limit;
        const char* failure;  // a piece of the failure's message
    } cases[] = {{"drawn through cairo", ManyDetails(40000), 128 * 1024, "could not be drawn"},
                 {"written directly", plain, 128 * 1024, "scratch copy cannot be written"},
                 {"written to the log's file while drawn", plain, 768 * 1024, "The file cannot be written"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = m_temp / "log.pdf";
        ReportStatus status;
        {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            struct sigaction before = {};
            ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
            rlimit limit = {};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
            const rlimit saved = limit;
            limit.rlim_cur = c.limit;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            PrintLogToPdf document(Lines(kSummary), Lines(c.details), W(m_title), W(path.string()));
            status = document.PrintLog();
            ::setrlimit(RLIMIT_FSIZE, &saved);
            ::sigaction(SIGXFSZ, &before, nullptr);
        }
        EXPECT_FALSE(status.Ok());
        EXPECT_EQ(status.code, ReportError::WriteFailed) << status.message;
        EXPECT_TRUE(status.message.Contains(c.failure)) << "not the part failed: " << status.message;
        EXPECT_FALSE(fs::exists(path));
        EXPECT_TRUE(fs::is_empty(m_temp.Path())) << "a temporary file was left beside the path";

        // Without the limit the same log is written.
        const fs::path written = Print(kSummary, c.details, "again.pdf");
        ExpectQpdfAccepts(written);
        fs::remove(written);
    }
}

// Long logs have their pages written directly, without cairo, where every glyph can be: the
// text reads back as the lines, in order, with the page breaks the layout gives, and every
// font is embedded. A stretch with a line only cairo shows is drawn through cairo instead.
TEST_F(PrintLogToPdfTest, DirectlyWrittenPagesReadBackAsTheLinesOnTheirPages)
{
    std::vector<std::string> plain;
    std::vector<std::string> wrapped;
    for (int i = 0; i < 5000; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", i);
        plain.push_back("Adding file to backup: \"d" + std::to_string(i % 7) +
                        (i % 3 == 0 ? "/r\u00e9sum\u00e9." : "/notes.") + number + ".txt\".");
        // Wraps once, ends in a ligature ("fi") and has a word that goes on after a '/'.
        wrapped.push_back("File: \"/home/user/a-target-folder-with-a-long-name/\u00dcbersicht/d" +
                          std::to_string(i % 7) + "/notes." + number +
                          ".txt\" restored successfully. File integrity verified.");
    }
    std::vector<std::string> someOnlyCairoShows = plain;
    const std::string rightToLeft = "Adding: /srv/\u05e9\u05dc\u05d5\u05dd/\u0645\u0631\u062d\u0628\u0627.txt";
    someOnlyCairoShows[2500] = rightToLeft;
    const struct {
        const char* name;
        std::vector<std::string> details;
        int linesEach;  // lines on every page but the first and the last, 0 to not count
        bool direct;    // every stretch written directly: cairo's fonts only on this document's pages
    } cases[] = {{"plain lines", plain, 49, true},
                 {"wrapped lines", wrapped, 49, true},
                 {"plain lines and one right to left", someOnlyCairoShows, 49, false},
                 {"every kind", ManyDetails(4000), 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pdf = Print(kSummary, c.details);
        ExpectQpdfAccepts(pdf);
        const int pages = std::stoi(PdfInfo(pdf)["Pages"]);
        const std::vector<std::string> texts = PageTexts(PdfText(pdf));
        ASSERT_EQ(static_cast<int>(texts.size()), pages);
        ASSERT_GT(pages, 80);

        // Every line once, in order: each found after the one before (a line broken across
        // two pages goes on after the page's header and footer).
        std::string flat;
        std::vector<int> bodyLines;  // by page
        for (const std::string& text : texts) {
            bodyLines.push_back(0);
            std::istringstream rows(text);
            for (std::string row; std::getline(rows, row);)
                if (!row.empty() && row != m_title && row.rfind("Report page: ", 0) != 0 &&
                    row.rfind("Date created: ", 0) != 0 && row.rfind("Generated by ", 0) != 0) {
                    flat += WithoutWhitespace(row);
                    ++bodyLines.back();
                }
        }
        std::size_t at = 0;
        for (const std::string& line : c.details) {
            // Right-to-left words come back in the reader's order: the line's start stands for it.
            const std::string wanted = WithoutWhitespace(line == rightToLeft ? "Adding: /srv/" : line);
            const std::size_t found = flat.find(wanted, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
            at = found + wanted.size();
        }
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(page);
            EXPECT_NE(texts[page - 1].find("Report page: " + std::to_string(page) + "\n"), std::string::npos);
            if (c.linesEach > 0 && page > 1 && page < pages) {
                EXPECT_EQ(bodyLines[page - 1], c.linesEach);
            }
        }
        const ToolResult fonts = RunTool({"pdffonts", pdf.string()});
        ASSERT_EQ(fonts.exitCode, 0) << fonts.output;
        std::istringstream rows(fonts.output);
        int listed = 0;
        int cairoFonts = 0;  // cairo embeds simple fonts, the direct writer CID fonts
        for (std::string row; std::getline(rows, row);)
            if (row.find("TrueType") != std::string::npos) {
                ++listed;
                EXPECT_NE(row.find(" yes yes yes "), std::string::npos) << "not embedded as a subset with its text: " << row;
                if (row.find("CID TrueType") == std::string::npos)
                    ++cairoFonts;
            }
        EXPECT_GT(listed, 0);
        // The pages before the first stretch and from the last on: the body's and the decorations' fonts.
        if (c.direct) {
            EXPECT_LE(cairoFonts, 2) << fonts.output;
        } else {
            EXPECT_GT(cairoFonts, 2) << fonts.output;
        }
        fs::remove(pdf);
    }
}
