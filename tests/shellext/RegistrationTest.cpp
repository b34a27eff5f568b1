#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "shellext/Registration.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

namespace reg = ShellExtRegistration;

class RegistrationTest : public ::testing::Test {
protected:
    RegistrationTest() : m_extensions((m_dir / "extensions").string()) {}

    fs::path Link() const { return fs::path(m_extensions) / reg::kModuleLinkName; }
    std::string Module() const { return (m_dir / "hbShellExt_64.so").string(); }

    TempDir m_dir;
    std::string m_extensions;
};

TEST_F(RegistrationTest, RegisterTwiceThenUnregister)
{
    WriteFile(Module(), "module");
    WriteFile(m_dir / "other.so", "module");
    ASSERT_TRUE(reg::Register((m_dir / "other.so").string(), m_extensions).ok);
    for (int round = 0; round < 2; ++round) {
        const auto outcome = reg::Register(Module(), m_extensions);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(outcome.message, "");
    }
    EXPECT_EQ(fs::read_symlink(Link()), Module()) << "the last registration's module";
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_extensions))
        ++entries;
    EXPECT_EQ(entries, 1u);

    const auto outcome = reg::Unregister(m_extensions);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));
    EXPECT_TRUE(fs::exists(Module())) << "the module itself stays";
    EXPECT_TRUE(reg::Unregister(m_extensions).ok) << "what is gone is no error";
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
        ::setenv("HARBELL_REGISTRY_ROOT", (m_dir / "registry").c_str(), 1);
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
    const ToolResult registered = RegSvr({m_module, "/s"});
    EXPECT_EQ(registered.exitCode, 0) << registered.output;
    EXPECT_EQ(registered.output, "");
    EXPECT_EQ(fs::canonical(Link()), fs::canonical(m_module));
    EXPECT_FALSE(fs::exists(m_dir / "registry")) << "no registry files are written";
    // The second name is the same module: unregistering through it removes the one registration.
    EXPECT_EQ(RegSvr({ProjectBinaryDir() + "/hbShellExt.so", "/s", "/u"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));

    const ToolResult missing = RegSvr({(m_dir / "none.so").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("cannot be loaded"), std::string::npos) << missing.output;
    EXPECT_EQ(RegSvr({(m_dir / "none.so").string(), "/s"}).output, "");
    const ToolResult none = RegSvr({});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.output.find("Usage: hbregsvr <module> [/s] [/u]"), std::string::npos) << none.output;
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
    EXPECT_NE(result.output.find("Registering of " + m_module + " failed."), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("extension folder " + m_extensions + " is not writable"), std::string::npos)
        << result.output;
    EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));
    EXPECT_EQ(RegSvr({m_module, "/s"}, root).output, "") << "silent";
    if (!root)
        fs::permissions(m_extensions, fs::perms::owner_all);
}

}  // namespace
