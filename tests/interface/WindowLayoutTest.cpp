#include <gtest/gtest.h>

#include <algorithm>

#include <wx/dataview.h>
#include <wx/listbook.h>
#include <wx/splitter.h>

#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/HarbellFrame.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

wxSplitterWindow* SplitterOf(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* splitter = dynamic_cast<wxSplitterWindow*>(child))
            return splitter;
        if (wxSplitterWindow* inner = SplitterOf(child))
            return inner;
    }
    return nullptr;
}

// Puts the named settings back as they were when the test began (a missing key reads as
// the default the program uses).
class KeepSettings {
public:
    KeepSettings(std::initializer_list<std::pair<const char*, long>> longs,
                 std::initializer_list<std::pair<const char*, bool>> bools)
    {
        for (const auto& [key, fallback] : longs)
            m_Longs.emplace_back(key, ConfigManager::Get().GetLongSetting(key, fallback));
        for (const auto& [key, fallback] : bools)
            m_Bools.emplace_back(key, ConfigManager::Get().GetBoolSetting(key, fallback));
    }
    ~KeepSettings()
    {
        for (const auto& [key, value] : m_Longs)
            ConfigManager::Get().SetLongSetting(key, value);
        for (const auto& [key, value] : m_Bools)
            ConfigManager::Get().SetSetting(key, value);
        gui::Frame()->ApplyColumnWidths();
        gui::Frame()->ReapplyInterfaceSettings();
    }

private:
    std::vector<std::pair<const char*, long>> m_Longs;
    std::vector<std::pair<const char*, bool>> m_Bools;
};

// Saving the layout: the window's place clamped as stored, narrow columns stored at 50,
// a hidden job-list column's flag, each shown view's sash.
TEST(WindowLayoutTest, SavesGeometryColumnsAndSashes)
{
    HarbellFrame* frame = gui::Frame();
    KeepSettings keep({{SettingKey::DescriptionColumnWidth, 100},
                       {SettingKey::NextActivityTypeColumnWidth, 100},
                       {SettingKey::JobsSplitterPos, 306}},
                      {{SettingKey::NextActivityColumnVisible, true}});
    ConfigManager& config = ConfigManager::Get();
    wxListbook* book = frame->GetMainListbook();
    frame->ShowJobManagerPage();
    book->SetSelection(1);  // Jobs
    const wxPoint before = frame->GetPosition();

    struct Place { const char* name; int x; long stored; };
    const Place places[] = {{"on screen", 30, 30}, {"slightly off the left edge", -5, -5}, {"far off", -9, 0},
                            {"beyond the right edge", 5000, 0}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        frame->Move(place.x, 20);
        ASSERT_TRUE(gui::PumpUntil([&] { return frame->GetPosition().x == place.x; }, 5s))
            << "at " << frame->GetPosition().x;
        frame->SaveLayout();
        EXPECT_EQ(config.GetLongSetting(SettingKey::WindowPosX, 99), place.stored);
        EXPECT_EQ(config.GetLongSetting(SettingKey::WindowSizeX, 0), frame->GetSize().x);
        EXPECT_EQ(config.GetLongSetting(SettingKey::WindowSizeY, 0), frame->GetSize().y);
        EXPECT_FALSE(config.GetBoolSetting(SettingKey::IsMax, true));
    }
    frame->Move(before);

    wxDataViewListCtrl* jobs = frame->GetJobList();
    jobs->GetColumn(1)->SetWidth(20);
    jobs->GetColumn(3)->SetWidth(180);
    jobs->GetColumn(2)->SetHidden(true);
    gui::PumpFor(200ms);
    wxSplitterWindow* splitter = SplitterOf(book->GetCurrentPage());
    ASSERT_NE(splitter, nullptr);
    ASSERT_TRUE(splitter->IsSplit());
    splitter->SetSashPosition(250);
    gui::PumpFor(200ms);
    frame->SaveLayout();
    // The toolkit keeps a column at least as wide as its header: the width it reports is stored.
    EXPECT_EQ(config.GetLongSetting(SettingKey::DescriptionColumnWidth, 0), std::max(jobs->GetColumn(1)->GetWidth(), 50));
    EXPECT_EQ(config.GetLongSetting(SettingKey::NextActivityTypeColumnWidth, 0), jobs->GetColumn(3)->GetWidth());
    EXPECT_FALSE(config.GetBoolSetting(SettingKey::NextActivityColumnVisible, true));
    EXPECT_GE(config.GetLongSetting(SettingKey::NextActivityColumnWidth, 0), 50);
    EXPECT_TRUE(config.GetBoolSetting(SettingKey::TitleColumnVisible, false));
    EXPECT_EQ(config.GetLongSetting(SettingKey::JobsSplitterPos, 0), 250);
    jobs->GetColumn(2)->SetHidden(false);
}

// Applying the interface settings: stay on top, row lines of the three lists (their
// selection modes kept), and every view's left pane from its flag, so a view not shown
// keeps the flag it was given.
TEST(WindowLayoutTest, ReappliesStyleAndLeftPanes)
{
    HarbellFrame* frame = gui::Frame();
    KeepSettings keep({}, {{SettingKey::AlwaysOnTop, false},
                           {SettingKey::MarkOddEvenRows, true},
                           {SettingKey::ShowLeftPaneTests, true},
                           {SettingKey::ShowLeftPaneJobs, true}});
    ConfigManager& config = ConfigManager::Get();
    frame->ShowJobManagerPage();
    wxListbook* book = frame->GetMainListbook();
    book->SetSelection(1);  // Jobs

    struct Case { bool onTop; bool rowLines; bool testsPane; };
    for (const Case& c : {Case{true, false, false}, Case{false, true, true}}) {
        SCOPED_TRACE(c.onTop);
        config.SetSetting(SettingKey::AlwaysOnTop, c.onTop);
        config.SetSetting(SettingKey::MarkOddEvenRows, c.rowLines);
        config.SetSetting(SettingKey::ShowLeftPaneTests, c.testsPane);
        frame->ReapplyInterfaceSettings();
        EXPECT_EQ(frame->HasFlag(wxSTAY_ON_TOP), c.onTop);
        EXPECT_TRUE(frame->HasFlag(wxCAPTION) && frame->HasFlag(wxRESIZE_BORDER));
        for (wxDataViewListCtrl* list : {frame->GetJobList(), frame->GetBackupList()})
            EXPECT_EQ(list->HasFlag(wxDV_ROW_LINES), c.rowLines);
        EXPECT_TRUE(frame->GetJobList()->HasFlag(wxDV_MULTIPLE)) << "the job list keeps multiple selection";
        frame->SaveLayout();
        EXPECT_EQ(config.GetBoolSetting(SettingKey::ShowLeftPaneTests, !c.testsPane), c.testsPane)
            << "the Tests view was not shown";
    }
}

}  // namespace
