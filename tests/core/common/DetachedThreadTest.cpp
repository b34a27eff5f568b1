#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>

#include "core/common/DetachedThread.h"
#include "tests/support/TestSupport.h"

namespace {

// Whatever the body throws stays inside the guard and is written to the debug log.
TEST(DetachedThread, NothingThrownLeavesTheGuard)
{
    DebugLogFile debugLog;
    struct Case {
        const char* name;
        std::function<void()> body;
        std::string logged;
    };
    const Case cases[] = {
        {"exception", [] { throw std::runtime_error("disk gone"); }, "The loader ended with an exception: disk gone"},
        {"anything else", [] { throw 42; }, "The loader ended with an unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunGuarded("The loader", c.body);
        EXPECT_NE(debugLog.Text().find(c.logged), std::string::npos) << debugLog.Text();
    }
}

// The started thread runs its body through the guard: a body that throws after its work
// ends the thread, not the program.
TEST(DetachedThread, StartedBodyRunsAndMayThrow)
{
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> result = done->get_future();
    ASSERT_TRUE(StartDetachedThread("The test thread", [done] {
        done->set_value(7);
        throw std::runtime_error("after the work");
    }));
    EXPECT_EQ(result.get(), 7);
}

}  // namespace
