// Every test program starts the toolkit's base library (strings, dates, XML, streams).
#include <gtest/gtest.h>
#include <wx/init.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "core/common/Utf8.h"

// LeakSanitizer reads this hook in sanitized builds. fontconfig links its patterns and
// values by offsets rather than pointers, so the leak checker cannot see that they are
// reachable and reports them (with the config parser's buffers under them) at exit.
// OpenSSL keeps an error state per thread under a thread-local key; the HTTP library's
// pool threads still run at exit, and OpenSSL's exit handler deletes the key before the
// checker looks, so their states (and the TLS objects under them) read as lost.
// The toolkit keeps a record per thread (its log switch, the texts it found no translation
// for), which it never frees when a thread it did not start ends: the HTTP library's threads
// end at exit. The cloud tests trace allocations through the toolkit's frames so that these
// name it (tests/CMakeLists.txt). glibc's setlocale keeps the search path it builds from
// LOCPATH (set by the tests that load a locale compiled into the build folder). Two 1 KiB
// blocks the toolkit's GTK side takes with g_malloc0 during the window tests are reported
// with a stack that ends in GLib (it has no frame pointers), so they are named by it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libcrypto.so\n"
           "leak:wxTranslations::GetUntranslatedString\n"
           "leak:wxLog::EnableThreadLogging\n"
           "leak:wxLog::SetThreadActiveTarget\n"
           "leak:__argz_add_sep\n"
           "leak:g_malloc0\n";
}

namespace {

// CTest runs a program's cases a share at a time in one process, under one time limit for
// the share. HARBELL_TEST_CASE_TIMEOUT (seconds) limits each case as well: a case that
// runs longer ends the program with its name, so a hang is told from a slow share.
class CaseTimeLimit : public ::testing::EmptyTestEventListener {
public:
    explicit CaseTimeLimit(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { Watch(); }) {}

    ~CaseTimeLimit() override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_finished = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_case = std::string(info.test_suite_name()) + "." + info.name();
        m_started = std::chrono::steady_clock::now();
        m_running = true;
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = false;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_finished) {
            m_wake.wait_for(lock, std::chrono::seconds(1));
            if (m_running && std::chrono::steady_clock::now() - m_started > m_limit) {
                std::fprintf(stderr, "\n[ TIMEOUT  ] %s ran longer than %lld s; ending the test program\n",
                             m_case.c_str(), static_cast<long long>(m_limit.count()));
                std::fflush(stdout);
                std::abort();
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::string m_case;
    std::chrono::steady_clock::time_point m_started;
    bool m_running = false;
    bool m_finished = false;
    std::thread m_thread;  // last: starts once the members it reads exist
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    UseUtf8FileNames();
    // The listener list owns a listener, and deletes it only at exit: this one is taken
    // back and ends its thread before main returns.
    CaseTimeLimit* limit = nullptr;
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    if (const char* seconds = std::getenv("HARBELL_TEST_CASE_TIMEOUT"); seconds && std::atoi(seconds) > 0) {
        limit = new CaseTimeLimit(std::chrono::seconds(std::atoi(seconds)));
        listeners.Append(limit);
    }
    const int result = RUN_ALL_TESTS();
    if (limit)
        delete listeners.Release(limit);
    return result;
}
