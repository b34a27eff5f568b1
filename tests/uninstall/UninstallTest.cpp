#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/DesktopFiles.h"
#include "platform/Service.h"
#include "platform/fake/FakeLauncher.h"
#include "shellext/Registration.h"
#include "tests/support/TestSupport.h"
#include "uninstall/Uninstall.h"
#include "tests/support/TestPaths.h"

namespace {

namespace reg = ShellExtRegistration;

TEST(Uninstall, RunsBothUnregistrationsAndWaitsForTheirResults)
{
    SandboxHome home;
    FakeLauncher launcher;
    ScopedInstance<Launcher> installed(launcher);
    launcher.ScriptRun({true, false, 1, ""});  // the first one fails
    EXPECT_EQ(Uninstall::Run("/opt/harbell/"), 1);
    const auto calls = launcher.Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i].kind, FakeLauncher::Kind::Run) << "waited for";
        EXPECT_EQ(calls[i].program, "/opt/harbell/hbregsvr");
    }
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"/opt/harbell/hbShellExt.so", "/s", "/u"}));
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"/opt/harbell/hbShellExt_64.so", "/s", "/u"}));

    launcher.Clear();
    EXPECT_EQ(Uninstall::Run("/opt/harbell/"), 0);
    launcher.ScriptRun({false, false, -1, ""});
    EXPECT_EQ(Uninstall::Run("/opt/harbell/"), 1) << "a tool that cannot start";
    launcher.ScriptRun({true, false, 0, ""});
    launcher.ScriptRun({true, true, -1, ""});
    EXPECT_EQ(Uninstall::Run("/opt/harbell/"), 1) << "a tool that did not end in time";

    // Registry files of an earlier version that cannot be removed count as a failure.
    if (::geteuid() != 0) {
        const fs::path oldRegistry = LegacyRegistryFolder();
        WriteFile(oldRegistry / "HKCU.reg", "");
        fs::permissions(oldRegistry, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(Uninstall::Run("/opt/harbell/"), 1);
        fs::permissions(oldRegistry, fs::perms::owner_all);
        EXPECT_TRUE(fs::exists(oldRegistry / "HKCU.reg"));
        EXPECT_EQ(Uninstall::Run("/opt/harbell/"), 0);
        EXPECT_FALSE(fs::exists(oldRegistry));
    }
}

class SetEnv {
public:
    SetEnv(const char* name, const std::string& value) : m_name(name) { ::setenv(name, value.c_str(), 1); }
    ~SetEnv() { ::unsetenv(m_name); }

private:
    const char* m_name;
};

// Registration through the built tool, then the built uninstall helper, on a sandboxed home.
TEST(Uninstall, RoundTripLeavesNothingBehind)
{
    SandboxHome home;
    TempDir extensions;
    SetEnv folder("HARBELL_NAUTILUS_EXTENSION_DIR", extensions.Str());
    SetEnv program("HARBELL_PROGRAM_DIR", ProjectBinaryDir());
    const fs::path oldRegistry = home.Home() / ".config/Harbell3/registry";
    ASSERT_EQ(LegacyRegistryFolder(), oldRegistry.string()) << "the sandbox holds it";

    const ToolResult registered = RunTool({ProjectBinaryDir() + "/hbregsvr", ProjectBinaryDir() + "/hbShellExt_64.so"});
    ASSERT_EQ(registered.exitCode, 0) << registered.output;
    // The registry files an earlier version left.
    WriteFile(oldRegistry / "HKCU.reg", "[Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n"
                                        "\"Harbell\"=\"hbHelper /onboot\"\n");
    WriteFile(oldRegistry / "HKCR.reg", "[CLSID]\n");
    WriteFile(oldRegistry / "HKLM.reg", "");
    WriteFile(oldRegistry / ".lock", "");
    WriteFile(AutostartEntryPath(), "[Desktop Entry]\nType=Application\nExec=hbHelper /onboot\n");
    const fs::path link = extensions.Path() / reg::kModuleLinkName;
    ASSERT_TRUE(fs::is_symlink(link));

    const ToolResult uninstalled = RunTool({ProjectBinaryDir() + "/HbUninstall"});
    EXPECT_EQ(uninstalled.exitCode, 0) << uninstalled.output;
    EXPECT_EQ(uninstalled.output, "");

    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_FALSE(fs::exists(oldRegistry));
    EXPECT_TRUE(fs::exists(oldRegistry.parent_path())) << "the rest of the settings folder stays";
    EXPECT_FALSE(fs::exists(AutostartEntryPath()));
}

TEST(Uninstall, AMissingRegistrationToolIsReported)
{
    SandboxHome home;
    TempDir empty;
    SetEnv program("HARBELL_PROGRAM_DIR", empty.Str());
    WriteFile(AutostartEntryPath(), "[Desktop Entry]\n");
    EXPECT_EQ(RunTool({ProjectBinaryDir() + "/HbUninstall"}).exitCode, 1);
    EXPECT_FALSE(fs::exists(AutostartEntryPath())) << "the rest is still undone";
}

}  // namespace
