#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Registry.h"
#include "platform/Service.h"
#include "platform/fake/FakeLauncher.h"
#include "shellext/Registration.h"
#include "shellext/SimpleShlExt.h"
#include "tests/support/TestSupport.h"
#include "uninstall/Uninstall.h"
#include "tests/support/TestPaths.h"

namespace {

namespace reg = ShellExtRegistration;

TEST(Uninstall, RunsBothUnregistrationsAndWaitsForTheirResults)
{
    SandboxHome home;
    FileRegistry registry;
    FakeLauncher launcher;
    ScopedInstance<Launcher> installed(launcher);
    launcher.ScriptRun({true, false, 1, ""});  // the first one fails
    EXPECT_EQ(Uninstall::Run("/opt/harbell/", registry), 1);
    const auto calls = launcher.Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i].kind, FakeLauncher::Kind::Run) << "waited for";
        EXPECT_EQ(calls[i].program, "/opt/harbell/hbregsvr");
    }
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"/opt/harbell/hbShellExt.so", "/s", "/u"}));
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"/opt/harbell/hbShellExt_64.so", "/s", "/u"}));

    launcher.Clear();
    EXPECT_EQ(Uninstall::Run("/opt/harbell/", registry), 0);
    launcher.ScriptRun({false, false, -1, ""});
    EXPECT_EQ(Uninstall::Run("/opt/harbell/", registry), 1) << "a tool that cannot start";
    launcher.ScriptRun({true, false, 0, ""});
    launcher.ScriptRun({true, true, -1, ""});
    EXPECT_EQ(Uninstall::Run("/opt/harbell/", registry), 1) << "a tool that did not end in time";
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
    FileRegistry registry;
    ASSERT_EQ(registry.Root(), (home.Home() / ".config/Harbell3/registry").string()) << "the sandbox holds it";

    const ToolResult registered = RunTool({ProjectBinaryDir() + "/hbregsvr", ProjectBinaryDir() + "/hbShellExt_64.so"});
    ASSERT_EQ(registered.exitCode, 0) << registered.output;
    ASSERT_TRUE(registry.Update(RegistryHive::CurrentUser, [](RegistryKeys& keys) {
        keys.SetValue(kAutostartKey, kAutostartValue, "\"" + ProjectBinaryDir() + "/hbHelper\" /onboot");
        keys.SetValue(kAutostartKey, "Other program", "other");
    }));
    WriteFile(AutostartEntryPath(), "[Desktop Entry]\nType=Application\nExec=hbHelper /onboot\n");
    const fs::path link = extensions.Path() / reg::kModuleLinkName;
    ASSERT_TRUE(fs::is_symlink(link));
    ASSERT_TRUE(registry.Read(RegistryHive::ClassesRoot).HasKey(reg::FileHandlerKey()));

    const ToolResult uninstalled = RunTool({ProjectBinaryDir() + "/HbUninstall"});
    EXPECT_EQ(uninstalled.exitCode, 0) << uninstalled.output;
    EXPECT_EQ(uninstalled.output, "");

    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    const RegistryKeys classes = registry.Read(RegistryHive::ClassesRoot);
    EXPECT_FALSE(classes.HasKey(reg::ClassKey()));
    EXPECT_FALSE(classes.HasKey(reg::FileHandlerKey()));
    EXPECT_FALSE(classes.HasKey(reg::FolderHandlerKey()));
    EXPECT_TRUE(registry.Read(RegistryHive::LocalMachine).SubKeys(reg::kApprovedKey).empty());
    EXPECT_FALSE(registry.Read(RegistryHive::LocalMachine).GetValue(reg::kApprovedKey, GuidText(CLSID_SimpleShlExt)));
    const RegistryKeys user = registry.Read(RegistryHive::CurrentUser);
    EXPECT_FALSE(user.GetValue(kAutostartKey, kAutostartValue));
    EXPECT_EQ(user.GetValue(kAutostartKey, "Other program"), "other") << "only Harbell's own value goes";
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
