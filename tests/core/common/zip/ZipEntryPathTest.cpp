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
        // UTF-8 and bytes that are not UTF-8 get the same checks
        {"d\xc3\xadr/\xc3\xa4.txt", true, "d\xc3\xadr/\xc3\xa4.txt", false},
        {"\xc3\xa9:/x", true, "\xc3\xa9:/x", false},
        {"\xc3\xa4/../x", false, "", false},
        {"\xc3\xa4//x", false, "", false},
        {"\xff\xfe/x", true, "\xff\xfe/x", false},
        {"\xff/", true, "\xff", true},
        {"\xff/../x", false, "", false},
        {"\xff//x", false, "", false},
        {"C:\xff", false, "", false},
        {"/\xff", false, "", false},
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

TEST(ZipEntryPathTest, UnixNamesKeepBackslashesInsideComponents)
{
    const PathCase kCases[] = {
        {"a\\b", true, "a\\b", false},
        {"..\\x", true, "..\\x", false},
        {"dir\\/x", true, "dir\\/x", false},
        {"\\abs", true, "\\abs", false},
        {"C:\\x", false, "", false},
        {"a/..", false, "", false},
        {"a//b", false, "", false},
        {"/abs", false, "", false},
        {"\xff\\/..", false, "", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto path = SplitEntryPath(c.name, false);
        ASSERT_EQ(path.has_value(), c.safe);
        if (path) {
            EXPECT_EQ(path->Joined(), c.joined);
            EXPECT_EQ(path->isFolder, c.isFolder);
        }
    }
}

}  // namespace
