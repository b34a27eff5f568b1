#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/foundation/BackgroundOperation.h"
#include "tests/core/foundation/FoundationFakes.h"

using Calls = std::vector<std::string>;

namespace {

class BackgroundOperationTest : public UiFixture {
protected:
    void TearDown() override
    {
        // The list lives for the whole process: leave it empty for the next test.
        for (const wxString& name : BackgroundOperation::Get().GetActivities())
            BackgroundOperation::Get().Remove(name);
        UiFixture::TearDown();
    }
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (const wxString& name : BackgroundOperation::Get().GetActivities())
            names.push_back(name.utf8_string());
        return names;
    }
};

}  // namespace

TEST_F(BackgroundOperationTest, DuplicateAddIsListedOnceButStillShown)
{
    BackgroundOperation& list = BackgroundOperation::Get();
    list.Add("Loading backups.");
    list.Add("Loading backups.");
    EXPECT_EQ(Listed(), (Calls{"Loading backups."}));
    EXPECT_EQ(statusBar.rec.Calls(), (Calls{"PulseGauge", "SetActivityText Loading backups.", "PulseGauge",
                                            "SetActivityText Loading backups."}));
    statusBar.rec.Clear();

    list.Remove("Loading backups.");
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(statusBar.rec.Calls(), (Calls{"SetGaugeValue 0", "SetActivityText "}));
}

TEST_F(BackgroundOperationTest, RemovingShowsTheFirstRemainingName)
{
    BackgroundOperation& list = BackgroundOperation::Get();
    list.Add("first");
    list.Add("second");
    statusBar.rec.Clear();

    list.Remove("first");
    EXPECT_EQ(statusBar.activityText, "second");
    list.Add("first");
    list.Remove("first");
    EXPECT_EQ(statusBar.activityText, "second");
    EXPECT_EQ(Listed(), (Calls{"second"}));

    // A name that is not listed changes nothing but re-shows the first one.
    statusBar.rec.Clear();
    list.Remove("unknown");
    EXPECT_EQ(Listed(), (Calls{"second"}));
    EXPECT_EQ(statusBar.rec.Calls(), (Calls{"SetActivityText second"}));

    list.Add("third");
    list.Remove("third");
    EXPECT_EQ(statusBar.activityText, "second");
    list.Remove("second");
    statusBar.rec.Clear();
    list.Remove("unknown");
    EXPECT_EQ(statusBar.rec.Calls(), (Calls{"SetGaugeValue 0", "SetActivityText "}));
}

TEST_F(BackgroundOperationTest, ConcurrentAddersAndRemoversKeepTheListUniqueAndConsistent)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            BackgroundOperation& list = BackgroundOperation::Get();
            for (int i = 0; i < kRounds; ++i) {
                list.Add("shared");
                list.Add(wxString::Format("own %d", t));
                list.Remove(wxString::Format("own %d", t));
            }
            list.Add(wxString::Format("kept %d", t));
        });
    for (std::thread& thread : threads)
        thread.join();

    std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), std::size_t(kThreads + 1));
    EXPECT_EQ(listed.front(), "shared");  // the first Add of all
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(std::unique(listed.begin(), listed.end()), listed.end());
    EXPECT_EQ(BackgroundOperation::Get().GetCount(), std::size_t(kThreads + 1));
    // Status-bar updates from the workers waited for the GUI thread.
    EXPECT_TRUE(statusBar.rec.Calls().empty());
    gui.RunPending();
    for (std::thread::id id : statusBar.rec.Threads())
        EXPECT_EQ(id, std::this_thread::get_id());
}
