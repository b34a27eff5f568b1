#include <gtest/gtest.h>

#include "core/common/SafeJoin.h"

TEST(SafeJoin, AcceptsRelativeNamesBelowTheBase)
{
    const struct {
        const char* name;
        const char* base;
        const char* relative;
        const char* expected;
    } kCases[] = {
        {"file", "/out/", "a.txt", "/out/a.txt"},
        {"base without separator", "/out", "a.txt", "/out/a.txt"},
        {"nested with slashes", "/out/", "dir/sub/x.txt", "/out/dir/sub/x.txt"},
        {"nested with backslashes", "/out/", "dir\\sub\\x.txt", "/out/dir/sub/x.txt"},
        {"mixed separators", "/out/", "dir\\sub/x.txt", "/out/dir/sub/x.txt"},
        {"folder entry keeps its separator", "/out/", "dir/", "/out/dir/"},
        {"folder entry with backslash", "/out/", "dir\\", "/out/dir/"},
        {"dots inside names", "/out/", "..hidden/a..b/...", "/out/..hidden/a..b/..."},
        {"colon later on", "/out/", "dir/C:x", "/out/dir/C:x"},
        {"non-ASCII", "/out/", "Übersicht données.txt", "/out/Übersicht données.txt"},
        {"blank names", "/out/", " / .txt", "/out/ / .txt"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<wxString> joined = SafeJoin(wxString::FromUTF8(c.base), wxString::FromUTF8(c.relative));
        ASSERT_TRUE(joined.has_value());
        EXPECT_EQ(joined->utf8_string(), c.expected);
    }
}

TEST(SafeJoin, RejectsEverythingThatCouldLeaveTheBase)
{
    const struct {
        const char* name;
        wxString base;
        wxString relative;
    } kHostile[] = {
        {"empty relative", "/out/", ""},
        {"empty base", "", "a.txt"},
        {"absolute", "/out/", "/etc/passwd"},
        {"absolute with backslash", "/out/", "\\etc\\passwd"},
        {"UNC", "/out/", "\\\\server\\share\\x"},
        {"device path", "/out/", "\\\\?\\C:\\x"},
        {"drive", "/out/", "C:\\Windows\\x"},
        {"drive relative", "/out/", "c:x.txt"},
        {"bare drive", "/out/", "D:"},
        {"parent", "/out/", "../evil.txt"},
        {"parent with backslash", "/out/", "..\\evil.txt"},
        {"parent in the middle", "/out/", "a/../../evil.txt"},
        {"parent at the end", "/out/", "a/.."},
        {"only parent", "/out/", ".."},
        {"current folder", "/out/", "./a.txt"},
        {"only current folder", "/out/", "."},
        {"empty component", "/out/", "a//b"},
        {"empty component, backslashes", "/out/", "a\\\\b"},
        {"two trailing separators", "/out/", "a//"},
        {"only a separator", "/out/", "/"},
        {"NUL", "/out/", wxString("a\0/../../x", 10)},
        {"NUL at the end", "/out/", wxString("a.txt\0", 6)},
    };
    for (const auto& c : kHostile) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SafeJoin(c.base, c.relative).has_value()) << SafeJoin(c.base, c.relative).value_or("");
    }
}
