#include <gtest/gtest.h>

#include "core/common/zip/ZipEntryPath.h"

namespace {

struct PathCase {
    std::string name;
    bool safe;
    std::string joined;
    bool isFolder;
};

TEST(ZipEntryPathTest, SplitsSafeNamesAndRefusesEscapes)
{
    const PathCase kCases[] = {
        {"a.txt", true, "a.txt", false},
        {"dir/sub/a.txt", true, "dir/sub/a.txt", false},
        {"dir/", true, "dir", true},
        {"dir\\sub\\a.txt", true, "dir/sub/a.txt", false},
        {"..a/b..", true, "..a/b..", false},
        {"ab:c/d", true, "ab:c/d", false},
        {"1:x", true, "1:x", false},
        {"dir/C:x", true, "dir/C:x", false},
        {"", false, "", false},
        {"/", false, "", false},
        {"/abs", false, "", false},
        {"\\abs", false, "", false},
        {"//server/share", false, "", false},
        {"..", false, "", false},
        {"../x", false, "", false},
        {"a/../../b", false, "", false},
        {"a/..", false, "", false},
        {"..\\x", false, "", false},
        {"./a", false, "", false},
        {"a/./b", false, "", false},
        {"a//b", false, "", false},
        {"a/b//", false, "", false},
        {"C:", false, "", false},
        {"C:x", false, "", false},
        {"a:b/c", false, "", false},
        {"c:\\x", false, "", false},
        {"Z:/x", false, "", false},
        {std::string("a\0b", 3), false, "", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto path = SplitEntryPath(c.name);
        ASSERT_EQ(path.has_value(), c.safe);
        if (path) {
            EXPECT_EQ(path->Joined(), c.joined);
            EXPECT_EQ(path->isFolder, c.isFolder);
        }
    }
}

}  // namespace
