#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/Registry.h"
#include "shellext/Registration.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

namespace reg = ShellExtRegistration;

TEST(RegistryKeys, KeysValuesAndTheirTextForm)
{
    RegistryKeys keys;
    keys.SetValue("A\\B\\C", "", "default \"quoted\" \\ back\nslash");
    keys.SetValue("a\\b", "Name with \"quote\"", "Größe");
    keys.CreateKey("A\\B\\D");
    keys.SetValue("Other", "x", "1");
    EXPECT_TRUE(keys.HasKey("a")) << "parents are made, names compare without case";
    EXPECT_EQ(keys.GetValue("A\\B", "Name with \"quote\""), "Größe");
    EXPECT_EQ(keys.SubKeys("A\\B"), (std::vector<std::string>{"C", "D"}));

    const RegistryKeys parsed = RegistryKeys::Parse(keys.Serialize());
    EXPECT_EQ(parsed.Serialize(), keys.Serialize());
    EXPECT_EQ(parsed.GetValue("A\\B\\C", ""), "default \"quoted\" \\ back\nslash");

    keys.DeleteTree("a\\B");
    EXPECT_TRUE(keys.HasKey("A"));
    EXPECT_FALSE(keys.HasKey("A\\B"));
    EXPECT_FALSE(keys.HasKey("A\\B\\C"));
    EXPECT_TRUE(keys.HasKey("Other"));
    keys.DeleteValue("Other", "missing");  // no error
    EXPECT_EQ(keys.GetValue("Other", "x"), "1");
}

class RegistrationTest : public ::testing::Test {
protected:
    RegistrationTest() : m_registry((m_dir / "registry").string()), m_extensions((m_dir / "extensions").string()) {}

    RegistryKeys Classes() const { return m_registry.Read(RegistryHive::ClassesRoot); }
    fs::path Link() const { return fs::path(m_extensions) / reg::kModuleLinkName; }
    std::string Module() const { return (m_dir / "hbShellExt_64.so").string(); }

    TempDir m_dir;
    FileRegistry m_registry;
    std::string m_extensions;
};

TEST_F(RegistrationTest, RegisterTwiceThenUnregister)
{
    WriteFile(Module(), "module");
    const std::string classId = "{7C3A2E91-5B4D-4F1A-9E63-2D8B0C4A1F57}";
    for (int round = 0; round < 2; ++round) {
        const auto outcome = reg::Register(m_registry, Module(), m_extensions);
        ASSERT_EQ(outcome.result, S_OK) << outcome.message;
    }
    const RegistryKeys classes = Classes();
    EXPECT_EQ(classes.SubKeys("CLSID"), std::vector<std::string>{classId});
    EXPECT_EQ(classes.GetValue("CLSID\\" + classId, ""), "HarbellShellExtension Class");
    EXPECT_EQ(classes.GetValue("CLSID\\" + classId + "\\InprocServer32", ""), Module());
    EXPECT_EQ(classes.GetValue("CLSID\\" + classId + "\\InprocServer32", "ThreadingModel"), "Apartment");
    for (const char* root : {"*", "Directory"}) {
        const std::string handlers = std::string(root) + "\\shellex\\ContextMenuHandlers";
        EXPECT_EQ(classes.SubKeys(handlers), std::vector<std::string>{"HarbellShellExtension"});
        EXPECT_EQ(classes.GetValue(handlers + "\\HarbellShellExtension", ""), classId);
    }
    EXPECT_EQ(m_registry.Read(RegistryHive::LocalMachine).GetValue(reg::kApprovedKey, classId),
              "Harbell Shell Extension");
    EXPECT_EQ(fs::read_symlink(Link()), Module());

    const auto outcome = reg::Unregister(m_registry, m_extensions);
    ASSERT_EQ(outcome.result, S_OK) << outcome.message;
    const RegistryKeys after = Classes();
    EXPECT_FALSE(after.HasKey("CLSID\\" + classId));
    EXPECT_TRUE(after.HasKey("*\\shellex\\ContextMenuHandlers"));
    EXPECT_TRUE(after.HasKey("Directory\\shellex\\ContextMenuHandlers"));
    EXPECT_TRUE(after.SubKeys("*\\shellex\\ContextMenuHandlers").empty());
    EXPECT_TRUE(after.SubKeys("Directory\\shellex\\ContextMenuHandlers").empty());
    EXPECT_FALSE(m_registry.Read(RegistryHive::LocalMachine).GetValue(reg::kApprovedKey, classId));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));
    EXPECT_EQ(reg::Unregister(m_registry, m_extensions).result, S_OK) << "what is gone is no error";
}

// The built hbregsvr on the built module, as the settings dialog and the uninstall helper run it.
ToolResult RegSvr(const std::vector<std::string>& args, bool asOtherUser = false)
{
    std::vector<std::string> argv;
    if (asOtherUser)
        argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    argv.push_back(ProjectBinaryDir() + "/hbregsvr");
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv);
}

class RegSvrProgram : public RegistrationTest {
protected:
    RegSvrProgram()
    {
        ::setenv("HARBELL_REGISTRY_ROOT", m_registry.Root().c_str(), 1);
        ::setenv("HARBELL_NAUTILUS_EXTENSION_DIR", m_extensions.c_str(), 1);
    }
    ~RegSvrProgram() override
    {
        ::unsetenv("HARBELL_REGISTRY_ROOT");
        ::unsetenv("HARBELL_NAUTILUS_EXTENSION_DIR");
    }
    const std::string m_module = ProjectBinaryDir() + "/hbShellExt_64.so";
};

TEST_F(RegSvrProgram, RegistersAndUnregistersTheBuiltModule)
{
    EXPECT_EQ(RegSvr({m_module, "/s"}).exitCode, 0);
    EXPECT_EQ(fs::canonical(Link()), fs::canonical(m_module));
    EXPECT_EQ(Classes().GetValue(reg::ClassKey() + "\\InprocServer32", ""), fs::canonical(m_module).string());
    // The second name is the same module: unregistering through it removes the one registration.
    EXPECT_EQ(RegSvr({ProjectBinaryDir() + "/hbShellExt.so", "/s", "/u"}).exitCode, 0);
    EXPECT_FALSE(Classes().HasKey(reg::ClassKey()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));

    const ToolResult missing = RegSvr({(m_dir / "none.so").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("cannot be loaded"), std::string::npos) << missing.output;
    EXPECT_EQ(RegSvr({(m_dir / "none.so").string(), "/s"}).output, "");
}

TEST_F(RegSvrProgram, WithoutWriteAccessToTheExtensionFolderRegistrationSaysSo)
{
    const bool root = ::geteuid() == 0;
    if (!root) {
        fs::create_directories(m_extensions);
        fs::permissions(m_extensions, fs::perms::owner_read | fs::perms::owner_exec);
    }
    // root may write anywhere: the tool then runs as an ordinary user.
    const ToolResult result = RegSvr({m_module}, root);
    if (root && result.output.find("setpriv") != std::string::npos)
        GTEST_SKIP() << result.output;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("0x80070005"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("extension folder " + m_extensions + " is not writable"), std::string::npos)
        << result.output;
    EXPECT_TRUE(Classes().Empty()) << "nothing written under the classes root";
    EXPECT_TRUE(m_registry.Read(RegistryHive::LocalMachine).Empty());
    if (!root)
        fs::permissions(m_extensions, fs::perms::owner_all);
}

TEST_F(RegSvrProgram, AMachineHiveThatCannotBeWrittenIsRefusedBeforeTheClasses)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    fs::create_directories(m_registry.Root());
    WriteFile(m_registry.HivePath(RegistryHive::LocalMachine), "");
    fs::permissions(m_registry.HivePath(RegistryHive::LocalMachine), fs::perms::owner_read);
    const ToolResult result = RegSvr({m_module});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Classes().Empty());
    EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));
}

}  // namespace
