// A stand-in for the usage-statistics library, built by the tests as a shared library:
// it records each call in a log the test reads through fakeStatsLog, and, for a program
// a test starts, appends it to the file FAKE_STATS_LOG_FILE names. Built twice, once
// without "sendException". Plain C inside, so it shares no library state with the test.
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
char g_log[1 << 16];
char g_copy[1 << 16];
bool g_result = true;

bool Record(const char* line)
{
    pthread_mutex_lock(&g_lock);
    const size_t used = strlen(g_log);
    if (used + strlen(line) + 2 < sizeof g_log) {
        strcat(g_log, line);
        strcat(g_log, "\n");
    }
    if (const char* path = getenv("FAKE_STATS_LOG_FILE"); path && *path) {
        if (FILE* file = fopen(path, "a")) {
            fprintf(file, "%s\n", line);
            fclose(file);
        }
    }
    const bool result = g_result;
    pthread_mutex_unlock(&g_lock);
    return result;
}
}  // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT const char* fakeStatsLog()
{
    pthread_mutex_lock(&g_lock);
    memcpy(g_copy, g_log, sizeof g_log);
    pthread_mutex_unlock(&g_lock);
    return g_copy;
}
FAKE_EXPORT void fakeStatsReset(bool result)
{
    pthread_mutex_lock(&g_lock);
    g_log[0] = '\0';
    g_result = result;
    pthread_mutex_unlock(&g_lock);
}

FAKE_EXPORT const char* getVersion() { return "fake"; }
FAKE_EXPORT const char* getLogFilename() { return ""; }
FAKE_EXPORT void enableLogfile() {}
FAKE_EXPORT bool start(const char* product, const char* version, const char* clientId, const char* platform,
                       const char* propertyId, int flag)
{
    char line[1024];
    snprintf(line, sizeof line, "start %s|%s|%s|%s|%s|%d", product, version, clientId, platform, propertyId, flag);
    return Record(line);
}
FAKE_EXPORT void stop() { Record("stop"); }
FAKE_EXPORT bool sendPageview(const char* path, const char* title)
{
    char line[1024];
    snprintf(line, sizeof line, "pageview %s|%s", path, title);
    return Record(line);
}
FAKE_EXPORT bool sendEvent(const char* action, const char* category, int value)
{
    char line[1024];
    snprintf(line, sizeof line, "event %s|%s|%d", action, category, value);
    return Record(line);
}
FAKE_EXPORT bool sendScreenview(const char* name)
{
    char line[1024];
    snprintf(line, sizeof line, "screenview %s", name);
    return Record(line);
}
#ifndef FAKE_STATS_WITHOUT_SEND_EXCEPTION
FAKE_EXPORT bool sendException(const char*) { return true; }
#endif
