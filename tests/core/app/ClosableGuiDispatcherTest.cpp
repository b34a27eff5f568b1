// Nothing a worker posts reaches a window once the main window is gone.

#include <thread>

#include <gtest/gtest.h>

#include "core/app/ClosableGuiDispatcher.h"
#include "core/foundation/QueuedGuiDispatcher.h"

namespace {

TEST(ClosableGuiDispatcher, DropsWhatArrivesOrWaitsAfterClose)
{
    QueuedGuiDispatcher loop;
    ClosableGuiDispatcher gui(loop);
    EXPECT_TRUE(gui.IsGuiThread());
    std::vector<int> ran;
    std::thread worker([&] {
        EXPECT_FALSE(gui.IsGuiThread());
        gui.Post([&] { ran.push_back(1); });
        gui.Post([&] { ran.push_back(2); });
    });
    worker.join();
    EXPECT_EQ(loop.RunPending(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    std::thread late([&] { gui.Post([&] { ran.push_back(3); }); });  // waits in the loop's queue
    late.join();
    gui.Close();  // the main window's destructor
    EXPECT_TRUE(gui.IsClosed());
    gui.Post([&] { ran.push_back(4); });  // after the close: never queued
    loop.RunPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(loop.PendingCount(), 0u);
}

}  // namespace
