#include "platform/DesktopFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// The registry folder of an earlier version as a test folder: $HARBELL_REGISTRY_ROOT.
class LegacyRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("HARBELL_REGISTRY_ROOT", Folder().c_str(), 1); }
    void TearDown() override { ::unsetenv("HARBELL_REGISTRY_ROOT"); }
    fs::path Folder() const { return m_dir.Path() / "registry"; }

    std::set<std::string> Left() const
    {
        std::set<std::string> names;
        if (fs::exists(Folder()))
            for (const auto& entry : fs::directory_iterator(Folder()))
                names.insert(entry.path().filename().string());
        return names;
    }

    TempDir m_dir;
};

}  // namespace

// What the old registry wrote goes, with the folder once it is empty; anything else in it,
// and anything that is not a plain file, stays.
TEST_F(LegacyRegistryTest, RemovesTheHivesAndTheLockOnly)
{
    struct Case {
        const char* name;
        std::set<std::string> files;    // plain files written first
        std::set<std::string> left;     // what is left in the folder
        bool folderLeft;
    };
    const Case cases[] = {
        {"the hives, one being replaced and the lock",
         {"HKCR.reg", "HKCU.reg", "HKLM.reg", "HKCU.reg.new", ".lock"}, {}, false},
        {"an empty folder", {}, {}, false},
        {"a file of the user's beside them", {"HKCU.reg", "notes.txt"}, {"notes.txt"}, true},
        {"names that only look alike", {"HKCU.reg~", "reg", ".lock.old"}, {"HKCU.reg~", "reg", ".lock.old"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(Folder());
        for (const std::string& file : c.files)
            WriteFile(Folder() / file, "[Run]\n");
        EXPECT_TRUE(RemoveLegacyRegistry());
        EXPECT_EQ(Left(), c.left);
        EXPECT_EQ(fs::exists(Folder()), c.folderLeft);
        fs::remove_all(Folder());
    }
}

TEST_F(LegacyRegistryTest, NeverFollowsALink)
{
    const fs::path elsewhere = m_dir.Path() / "elsewhere";
    WriteFile(elsewhere / "HKCU.reg", "kept");
    fs::create_directories(Folder());
    fs::create_symlink(elsewhere / "HKCU.reg", Folder() / "HKLM.reg");
    fs::create_directory_symlink(elsewhere, Folder() / "linked.reg");
    EXPECT_TRUE(RemoveLegacyRegistry());
    EXPECT_EQ(Left(), (std::set<std::string>{"HKLM.reg", "linked.reg"}));
    EXPECT_EQ(ReadFile(elsewhere / "HKCU.reg"), "kept");

    // The folder itself a link: nothing is touched.
    fs::remove_all(Folder());
    fs::create_directory_symlink(elsewhere, Folder());
    EXPECT_TRUE(RemoveLegacyRegistry());
    EXPECT_TRUE(fs::exists(elsewhere / "HKCU.reg"));
}
