#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "core/common/PlatformHelpers.h"
#include "platform/fake/FakeNetworkStatus.h"
#include "tests/support/TestSupport.h"

TEST(PlatformHelpers, NetworkQuestionGoesToTheNetworkService)
{
    FakeNetworkStatus network(false);
    ScopedInstance<NetworkStatus> use{network};
    EXPECT_FALSE(IsNetworkConnected());
    network.Set(true);
    EXPECT_TRUE(IsNetworkConnected());
    EXPECT_EQ(network.Queries(), 2);
    EXPECT_TRUE(EnablePrivilege("SeShutdownPrivilege"));
}

TEST(PlatformHelpers, IconSizeFolders)
{
    const struct {
        int size;
        const char* folder;
    } kCases[] = {{16, "16x16"}, {24, "24x24"}, {32, "32x32"}, {48, "48x48"}, {72, "72x72"},
                  {256, "256x256"}, {300, "300x300"}, {20, ""}, {0, ""}, {-16, ""}, {64, ""}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(GetIconSizeFolder(c.size), c.folder);
    }
}

TEST(PlatformHelpers, ResourcesComeFromTheProgramFolderNotTheWorkingDirectory)
{
    TempDir temp;
    const char* saved = std::getenv("HARBELL_PROGRAM_DIR");
    const std::string previous = saved ? saved : "";
    setenv("HARBELL_PROGRAM_DIR", (temp.Str() + "/prog").c_str(), 1);
    const fs::path cwd = fs::current_path();
    fs::current_path(temp.Path());

    const wxString program = wxString::FromUTF8(temp.Str() + "/prog/");
    EXPECT_EQ(GetResourceBitmapPath("Option.bmp", 16), program + "16x16/resources/Option.bmp");
    EXPECT_EQ(GetResourceBitmapPath("Option.bmp", 20), program + "resources/Option.bmp");
    EXPECT_EQ(GetScaledResourceBitmapPath("Option.bmp"), program + "256x256/resources/Option.bmp");

    fs::current_path(cwd);
    if (saved)
        setenv("HARBELL_PROGRAM_DIR", previous.c_str(), 1);
    else
        unsetenv("HARBELL_PROGRAM_DIR");
}
