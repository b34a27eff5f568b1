#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app/FactoryUploadWindows.h"
#include "core/jobs/Run.h"
#include "core/settings/ConfigManager.h"
#include "tests/core/foundation/FoundationFakes.h"

using Calls = std::vector<std::string>;

namespace {

class FactoryUploadWindowsTest : public UiFixture {
protected:
    FactoryUploadWindows m_windows;
};

}  // namespace

// Asked for from a worker, an upload's window is made by the factory on the GUI thread,
// follows the upload's run from its reset on and is presented; in silent mode, where it
// would never be shown, none is made.
TEST_F(FactoryUploadWindowsTest, AnUploadsWindowIsMadeOnTheGuiThreadAndFollowsItsRun)
{
    struct Case {
        const char* name;
        bool silent;
    };
    for (const Case& c : {Case{"shown", false}, Case{"silent mode", true}}) {
        SCOPED_TRACE(c.name);
        ConfigManager::Get().SetSetting(SettingKey::SilentMode, c.silent);
        const std::size_t before = factory.uploads.size();
        const auto run = std::make_shared<::Run>(RunKind::Upload, "Photos");
        std::thread([&] { m_windows.Open(run); }).join();
        EXPECT_EQ(factory.uploads.size(), before) << "a window was made off the GUI thread";

        gui.RunPending();

        if (c.silent) {
            EXPECT_EQ(factory.uploads.size(), before);
            continue;
        }
        ASSERT_EQ(factory.uploads.size(), before + 1);
        const fakes::FakeUploadWindow& window = *factory.uploads.back();
        EXPECT_EQ(window.model.title, "Backup Upload - Progress");
        EXPECT_EQ(window.followed, run);
        EXPECT_EQ(window.rec.Calls(), (Calls{"Reset", "Follow", "PresentRun visible"}));
    }
}

// Without a window factory (a headless run) nothing is made, and no run is needed.
TEST_F(FactoryUploadWindowsTest, WithoutAFactoryNoWindowIsMade)
{
    InterfaceManager::Get().SetWindowFactory(nullptr);
    m_windows.Open(std::make_shared<::Run>(RunKind::Upload, "Photos"));
    m_windows.Open(nullptr);
    gui.RunPending();
    EXPECT_TRUE(factory.uploads.empty());
    EXPECT_TRUE(factory.rec.Calls().empty());
}
