#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/backup/RunLog.h"
#include "core/backup/RunLogWindows.h"
#include "core/jobs/Job.h"
#include "core/restore/SnapshotEngine.h"
#include "core/restore/SnapshotOperation.h"
#include "tests/core/foundation/FoundationFakes.h"

using Calls = std::vector<std::string>;

namespace {

class SnapshotOperationTest : public UiFixture {
protected:
    RunLogWindows m_runWindows;
    ScopedInstance<RunWindowSeam> m_useRunWindows{m_runWindows};
};

}  // namespace

// The status bar's gauge pulses from a snapshot restore's start until it ends, however it
// ends; the worker that ends it touches no window itself.
TEST_F(SnapshotOperationTest, TheStatusBarsGaugePulsesUntilTheSnapshotEnds)
{
    Job job;
    job.Title = "Photos";
    for (const OperationStatus status :
         {OperationStatus::Successful, OperationStatus::Failed, OperationStatus::Canceled}) {
        SCOPED_TRACE(static_cast<int>(status));
        statusBar.rec.Clear();
        SnapshotOperation operation("Snapshot", job, SnapshotEngine::MakeRun(job));
        gui.RunPending();
        EXPECT_EQ(statusBar.rec.Calls(), (Calls{"PulseGauge"}));

        statusBar.rec.Clear();
        SnapshotOperation listed = operation;  // the engine ends its listed copy
        std::thread([&] { listed.EndOperation(status); }).join();
        EXPECT_TRUE(statusBar.rec.Calls().empty()) << "the status bar was touched off the GUI thread";
        gui.RunPending();
        EXPECT_EQ(statusBar.rec.Calls(), (Calls{"SetGaugeValue 0"}));
    }
}
