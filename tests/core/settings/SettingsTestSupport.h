#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <wx/debug.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/settings/ConfigManager.h"
#include "platform/fake/FakeSecretProtector.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

// A sandboxed home with an empty settings store and a deterministic secret protector.
class SettingsSandbox {
public:
    // Without the trailing separator, so parent_path() is the data folder.
    fs::path SettingsFolder() const { return ToFsPath(GetSettingsFolder()).parent_path(); }
    FakeSecretProtector& Protector() { return m_protector; }

private:
    SandboxHome m_home;
    FakeSecretProtector m_protector{"alice"};
    ScopedInstance<SecretProtector> m_useProtector{m_protector};
    FreshManagers<ConfigManager> m_managers;
};

// Records the toolkit's assertion reports instead of aborting, for the scope.
class AssertRecorder {
public:
    struct Report {
        std::string condition;
        std::string message;
    };

    AssertRecorder() { m_previous = wxSetAssertHandler(&AssertRecorder::Handle); }
    ~AssertRecorder()
    {
        wxSetAssertHandler(m_previous);
        std::lock_guard lock(Mutex());
        Reports().clear();
    }
    std::vector<Report> Take()
    {
        std::lock_guard lock(Mutex());
        std::vector<Report> taken;
        taken.swap(Reports());
        return taken;
    }

private:
    static void Handle(const wxString&, int, const wxString&, const wxString& cond, const wxString& msg)
    {
        std::lock_guard lock(Mutex());
        Reports().push_back({cond.utf8_string(), msg.utf8_string()});
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<Report>& Reports()
    {
        static std::vector<Report> reports;
        return reports;
    }
    wxAssertHandler_t m_previous;
};

// Compares `actual` with tests/core/settings/golden/<name> byte for byte; with
// HARBELL_UPDATE_GOLDEN=1 the golden file is rewritten instead (review the diff).
inline void ExpectGolden(const std::string& name, const std::string& actual)
{
    const fs::path golden = fs::path(ProjectSourceDir()) / "tests/core/settings/golden" / name;
    const char* update = std::getenv("HARBELL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        WriteFile(golden, actual);
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; run once with HARBELL_UPDATE_GOLDEN=1";
    EXPECT_EQ(ReadFile(golden), actual) << "differs from " << golden;
}

// Runs a Python script (given on the command line) with extra arguments.
inline ToolResult RunPython(const std::string& script, const std::vector<std::string>& args = {})
{
    std::vector<std::string> argv{Python(), "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv);
}
