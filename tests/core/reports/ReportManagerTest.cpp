#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/common/Utf8.h"
#include "core/reports/ReportManager.h"
#include "platform/ProgramFolder.h"
#include "tests/core/reports/ReportsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class RecordingView : public ReportView {
public:
    void LoadReportFile(const wxString& path) override { files.push_back(path); }
    void LoadReportHtml(const wxString& html) override { pages.push_back(html); }
    std::vector<wxString> files;
    std::vector<wxString> pages;
};

class ReportManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_manager.Reset();
        m_manager.SetView(&m_view);
    }
    void TearDown() override
    {
        m_manager.SetView(nullptr);
        m_manager.Reset();
    }
    fs::path Folder() const { return ToFsPath(m_manager.GetReportFolder()); }

    SandboxHome m_home;
    ReportManager& m_manager = ReportManager::Get();
    RecordingView m_view;
};

TEST_F(ReportManagerTest, ShowsPagesFromOnePrivateFolderThatDoesNotGrow)
{
    // Left over from an earlier run: a page, and a link to a file that must survive.
    WriteFile(Folder() / "old.html", "old");
    WriteFile(m_home.Home() / "keep.txt", "keep");
    fs::create_symlink(m_home.Home() / "keep.txt", Folder() / "link.html");

    ASSERT_TRUE(m_manager.ShowReport(wxString::FromUTF8("<p>caf\xC3\xA9</p>\n")));
    ASSERT_EQ(m_view.files.size(), 1u);
    const fs::path first = ToFsPath(m_view.files[0]);
    EXPECT_EQ(first.parent_path(), Folder().parent_path());
    EXPECT_EQ(ReadFile(first), "<p>caf\xC3\xA9</p>\n");  // UTF-8, no byte order mark, line feeds kept
    EXPECT_EQ(ReadFile(m_home.Home() / "keep.txt"), "keep");
    struct stat info {};
    ASSERT_EQ(::lstat(Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{first.filename().string()};
    for (const wxString& asset : ReportManager::AssetNames())
        expected.push_back(std::string(asset.utf8_str()));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    // The next page replaces the first; the assets are not copied again.
    fs::remove(Folder() / "format.js");
    ASSERT_TRUE(m_manager.ShowReport("<html></html>"));
    ASSERT_EQ(m_view.files.size(), 2u);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(ToFsPath(m_view.files[1])));
    EXPECT_FALSE(fs::exists(Folder() / "format.js"));
    EXPECT_TRUE(m_view.pages.empty());
}

TEST_F(ReportManagerTest, AReportFolderRemovedMeanwhileIsMadeAgain)
{
    ASSERT_TRUE(m_manager.ShowReport("<html>one</html>"));
    // The temp folder was emptied while the program ran.
    fs::remove_all(Folder());
    ASSERT_TRUE(m_manager.ShowReport("<html>two</html>"));
    ASSERT_EQ(m_view.files.size(), 2u);
    EXPECT_EQ(ReadFile(ToFsPath(m_view.files[1])), "<html>two</html>");
    for (const wxString& asset : ReportManager::AssetNames())
        EXPECT_TRUE(fs::exists(Folder() / std::string(asset.utf8_str()))) << asset;
    EXPECT_TRUE(m_view.pages.empty());
}

TEST_F(ReportManagerTest, AFolderThatIsALinkIsRefused)
{
    const fs::path elsewhere = m_home.Home() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(Folder().parent_path().parent_path());
    fs::create_symlink(elsewhere, Folder().parent_path());
    EXPECT_FALSE(m_manager.ShowReport("<html></html>"));
    EXPECT_TRUE(m_view.files.empty());
    ASSERT_EQ(m_view.pages.size(), 1u);
    EXPECT_NE(m_view.pages[0].Find("not a private folder"), wxNOT_FOUND);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(ReportManagerTest, AMissingAssetShowsAnErrorPageThatNamesIt)
{
    const fs::path program = m_home.Home() / "program";
    const fs::path realRes = fs::path(GetProgramFolder()) / "res";
    fs::create_directories(program / "res");
    for (const wxString& asset : ReportManager::AssetNames())
        if (asset != "sorttable.js")
            fs::copy_file(realRes / std::string(asset.utf8_str()), program / "res" / std::string(asset.utf8_str()));
    {
        ScopedEnv useProgram("HARBELL_PROGRAM_DIR", program.string());
        EXPECT_FALSE(m_manager.ShowReport("<html></html>"));
    }
    EXPECT_TRUE(m_view.files.empty());
    ASSERT_EQ(m_view.pages.size(), 1u);
    EXPECT_NE(m_view.pages[0].Find("res/sorttable.js"), wxNOT_FOUND);
    // Once the asset is back, the next page shows.
    EXPECT_TRUE(m_manager.ShowReport("<html></html>"));
    EXPECT_EQ(m_view.files.size(), 1u);
}

TEST_F(ReportManagerTest, DateRangeIsInclusiveAndNeedsBothEnds)
{
    const wxDateTime from(1, wxDateTime::Mar, 2024, 0, 0, 0), to(31, wxDateTime::Mar, 2024, 0, 0, 0);
    m_manager.SetDateRange(from, wxDateTime());
    EXPECT_FALSE(m_manager.HasDateRange());
    EXPECT_TRUE(m_manager.InRange(wxDateTime(1, wxDateTime::Jan, 2000)));
    m_manager.SetDateRange(from, to);
    EXPECT_TRUE(m_manager.InRange(from));
    EXPECT_TRUE(m_manager.InRange(to));
    EXPECT_FALSE(m_manager.InRange(to + wxTimeSpan::Second()));
    EXPECT_FALSE(m_manager.InRange(wxDateTime()));
    m_manager.SetDateRange(wxDateTime(), wxDateTime());
}

}  // namespace
