// A stand-in for the usage-statistics library, built by the tests as a shared library:
// it records each call in a log the test reads through fakeStatsLog. Built twice, once
// without "sendException".
#include <mutex>
#include <string>

namespace {
std::mutex g_lock;
std::string g_log;
std::string g_copy;
bool g_result = true;

bool Record(const std::string& line)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_log += line + "\n";
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* fakeStatsLog()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_copy = g_log;
    return g_copy.c_str();
}
__attribute__((visibility("default"))) void fakeStatsReset(bool result)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_log.clear();
    g_result = result;
}

__attribute__((visibility("default"))) const char* getVersion() { return "fake"; }
__attribute__((visibility("default"))) const char* getLogFilename() { return ""; }
__attribute__((visibility("default"))) void enableLogfile() {}
__attribute__((visibility("default"))) bool start(const char* product, const char* version, const char* clientId,
                                                  const char* platform, const char* propertyId, int flag)
{
    return Record(std::string("start ") + product + "|" + version + "|" + clientId + "|" + platform + "|" + propertyId + "|" +
           std::to_string(flag));
}
__attribute__((visibility("default"))) void stop() { Record("stop"); }
__attribute__((visibility("default"))) bool sendPageview(const char* path, const char* title)
{
    return Record(std::string("pageview ") + path + "|" + title);
}
__attribute__((visibility("default"))) bool sendEvent(const char* action, const char* category, int value)
{
    return Record(std::string("event ") + action + "|" + category + "|" + std::to_string(value));
}
__attribute__((visibility("default"))) bool sendScreenview(const char* name)
{
    return Record(std::string("screenview ") + name);
}
#ifndef FAKE_STATS_WITHOUT_SEND_EXCEPTION
__attribute__((visibility("default"))) bool sendException(const char*) { return true; }
#endif
}
