#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app/ProgramRunWindows.h"
#include "core/backup/RunLog.h"
#include "core/jobs/Run.h"
#include "core/restore/TestRunLog.h"
#include "tests/core/foundation/FoundationFakes.h"

using Calls = std::vector<std::string>;

namespace {

class ProgramRunWindowsTest : public UiFixture {
protected:
    FreshManagers<RunLog, TestRunLog> m_logs;
    ProgramRunWindows m_windows;
    ScopedInstance<RunWindowSeam> m_useWindows{m_windows};
};

}  // namespace

// A run whose maker asked for its windows gets the window of its kind once it starts on a
// worker, made on the GUI thread and titled with the run's caption; the main window follows
// it. A snapshot restore has the status bar alone, and a run that never starts opens none.
TEST_F(ProgramRunWindowsTest, AnAskedRunOpensTheWindowOfItsKindWhenItStarts)
{
    const struct {
        const char* name;
        RunKind kind;
        bool starts;
        Calls made;
    } kCases[] = {
        {"backup", RunKind::Backup, true, {"CreateBackupDialog Photos | Photos: Full Backup Creation"}},
        {"restore", RunKind::Restore, true, {"CreateRestoreDialog Photos | Photos: Full Backup Creation"}},
        {"test", RunKind::Test, true, {"CreateTestDialog Photos | Photos: Full Backup Creation | /b/1.zip"}},
        {"snapshot restore", RunKind::Snapshot, true, {}},
        {"refused backup", RunKind::Backup, false, {}},
        {"refused test", RunKind::Test, false, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        factory.rec.Clear();
        statusBar.pulsing = false;
        const std::shared_ptr<::Run> run = WithWindows(std::make_shared<::Run>(c.kind, "Photos"));
        gui.RunPending();
        EXPECT_TRUE(factory.rec.Calls().empty()) << "a window opened before its run started";
        if (c.starts)
            std::thread([&] { run->Start("Photos: Full Backup Creation", "/b/1.zip"); }).join();
        else
            run->End(OperationStatus::Failed);
        EXPECT_TRUE(factory.rec.Calls().empty()) << "a window was made off the GUI thread";
        gui.RunPending();
        EXPECT_EQ(factory.rec.Calls(), c.made);
        EXPECT_EQ(statusBar.pulsing, c.starts);
        run->End(OperationStatus::Successful);
        gui.RunPending();
        RunWindows::Get().ForgetWindows();
    }
}
