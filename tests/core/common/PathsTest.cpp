#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "tests/support/TestSupport.h"

namespace {

using PathFunction = wxString (*)(const wxString&);
using PairFunction = wxString (*)(const wxString&, const wxString&);

struct OneCase {
    const char* name;
    PathFunction function;
    const char* input;
    const char* expected;
};

const OneCase kOneArgument[] = {
    {"trailing: empty stays empty", WithTrailingSeparator, "", ""},
    {"trailing: added", WithTrailingSeparator, "C:/a", "C:/a/"},
    {"trailing: kept", WithTrailingSeparator, "C:/a/", "C:/a/"},
    {"trailing: root", WithTrailingSeparator, "/", "/"},
    {"root: drive-like", GetPathRoot, "C:/a/b", "C:/"},
    {"root: double leading separator", GetPathRoot, "//server/share", "/"},
    {"root: absolute", GetPathRoot, "/home/u", "/"},
    {"root: no separator", GetPathRoot, "abc", ""},
    {"root: empty", GetPathRoot, "", ""},
    {"last: folder", GetLastPathComponent, "C:/a/b/", "b"},
    {"last: file", GetLastPathComponent, "C:/a/b.txt", "b.txt"},
    {"last: only one trailing separator dropped", GetLastPathComponent, "C:/a/b//", ""},
    {"last: no separator", GetLastPathComponent, "abc", "abc"},
    {"last: empty", GetLastPathComponent, "", ""},
    {"last: root", GetLastPathComponent, "/", ""},
    {"parent: folder", GetParentFolderPath, "C:/a/b/", "C:/a/"},
    {"parent: file", GetParentFolderPath, "C:/a/b", "C:/a/"},
    {"parent: top level", GetParentFolderPath, "C:/a", "C:/"},
    {"parent: absolute top level", GetParentFolderPath, "/home", "/"},
    {"parent: root", GetParentFolderPath, "/", ""},
    {"parent: no separator", GetParentFolderPath, "abc", ""},
    {"parent: empty", GetParentFolderPath, "", ""},
    {"folder of file: file", GetFolderOfFile, "C:/a/b.txt", "C:/a/"},
    {"folder of file: folder", GetFolderOfFile, "C:/a/", "C:/a/"},
    {"folder of file: one leading blank dropped", GetFolderOfFile, " C:/a/b.txt", "C:/a/"},
    {"folder of file: only one blank dropped", GetFolderOfFile, "  /a/b.txt", " /a/"},
    {"folder of file: no separator", GetFolderOfFile, "b.txt", ""},
    {"folder of file: non-ASCII", GetFolderOfFile, "/home/ü/Übersicht données.txt", "/home/ü/"},
};

struct TwoCase {
    const char* name;
    PairFunction function;
    const char* first;
    const char* second;
    const char* expected;
};

const TwoCase kTwoArguments[] = {
    {"relative: below base with separator", GetRelativePath, "C:/a/", "C:/a/b/c.txt", "b/c.txt"},
    {"relative: base without separator", GetRelativePath, "C:/a", "C:/a/b", "b"},
    {"relative: same length is empty, not compared", GetRelativePath, "C:/a", "D:/x", ""},
    {"relative: shorter than base", GetRelativePath, "C:/abc/", "C:/", ""},
    {"relative: only one separator dropped", GetRelativePath, "/a", "/a//b", "/b"},
    {"prefix: removed", RemovePrefix, "C:/a/", "C:/a/b.txt", "b.txt"},
    {"prefix: only the length counts", RemovePrefix, "D:/x", "C:/a/b.txt", "/b.txt"},
    {"prefix: longer than path", RemovePrefix, "/a/b/c/d", "/a", ""},
    {"prefix: empty prefix", RemovePrefix, "", "/a", "/a"},
};

}  // namespace

TEST(Paths, OneArgumentTable)
{
    for (const auto& c : kOneArgument) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.function(wxString::FromUTF8(c.input)).utf8_string(), c.expected);
    }
}

TEST(Paths, TwoArgumentTable)
{
    for (const auto& c : kTwoArguments) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.function(wxString::FromUTF8(c.first), wxString::FromUTF8(c.second)).utf8_string(),
                  c.expected);
    }
}

namespace {

mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

}  // namespace

TEST(Paths, DataFoldersAreCreatedPrivateUnderXdgDataHome)
{
    SandboxHome home;
    const fs::path data = home.Home() / ".local/share/Harbell3";
    const struct {
        const char* name;
        wxString (*getter)();
    } kFolders[] = {
        {"Jobs", GetJobsFolder},           {"Notes", GetNotesFolder},
        {"FailedBackups", GetFailedBackupsFolder}, {"BackupTests", GetBackupTestsFolder},
        {"Backups", GetBackupsFolder},     {"Logs", GetLogsFolder},
        {"Settings", GetSettingsFolder},
    };
    EXPECT_EQ(GetDataFolder(), FromFsPath(data) + "/");
    EXPECT_EQ(ModeOf(data), 0700u);
    for (const auto& f : kFolders) {
        SCOPED_TRACE(f.name);
        fs::remove_all(data);  // nothing is cached: every call creates again
        EXPECT_EQ(f.getter(), FromFsPath(data / f.name) + "/");
        EXPECT_TRUE(fs::is_directory(data / f.name));
        EXPECT_EQ(ModeOf(data), 0700u);
        EXPECT_EQ(ModeOf(data / f.name), 0700u);
    }
}

TEST(Paths, DataFolderCreatesMissingParentsAndFallsBackToHome)
{
    SandboxHome home;
    const fs::path deep = home.Home() / "x/y/z";
    setenv("XDG_DATA_HOME", deep.c_str(), 1);
    EXPECT_EQ(GetSettingsFolder(), FromFsPath(deep / "Harbell3/Settings") + "/");
    EXPECT_EQ(ModeOf(home.Home() / "x"), 0700u);
    EXPECT_EQ(ModeOf(deep), 0700u);

    for (const char* ignored : {"", "relative/path"}) {
        SCOPED_TRACE(ignored);
        setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(GetDataFolder(), FromFsPath(home.Home() / ".local/share/Harbell3") + "/");
    }
}

TEST(Paths, TempFoldersAreNamedNotCreated)
{
    SandboxHome home;
    const wxString tmp = FromFsPath(home.Home() / "tmp");
    EXPECT_EQ(GetSystemTempFolder(), tmp + "/");
    EXPECT_EQ(GetDefaultTempFolder(), tmp + "/HarbellTemp/");
    EXPECT_FALSE(fs::exists(home.Home() / "tmp/HarbellTemp"));

    setenv("TMPDIR", (home.Home() / "tmp/").c_str(), 1);
    EXPECT_EQ(GetSystemTempFolder(), tmp + "/");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetSystemTempFolder(), "/tmp/");
    const wxString own = wxString::Format("/tmp/harbell-%lu/", static_cast<unsigned long>(geteuid()));
    EXPECT_EQ(GetUserTempLevel(), own);
    EXPECT_EQ(GetDefaultTempFolder(), own + "HarbellTemp/");
}

// Users of one machine never share the default temp folder: in a temp folder that every user
// may write to, it lies in a level of the user's own.
TEST(Paths, DefaultTempFolderInASharedTempFolderIsTheUsers)
{
    SandboxHome home;
    const fs::path shared = home.Home() / "shared";
    fs::create_directories(shared);
    fs::create_directories(home.Home() / "private");
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(home.Home() / "private", fs::perms::owner_all);
    const wxString level = FromFsPath(shared) + wxString::Format("/harbell-%lu/", static_cast<unsigned long>(geteuid()));
    const struct {
        const char* name;
        fs::path tmp;
        wxString level;
        wxString folder;
    } kCases[] = {
        {"shared", shared, level, level + "HarbellTemp/"},
        {"private", home.Home() / "private", "", FromFsPath(home.Home() / "private") + "/HarbellTemp/"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        setenv("TMPDIR", c.tmp.c_str(), 1);
        EXPECT_EQ(GetUserTempLevel(), c.level);
        EXPECT_EQ(GetDefaultTempFolder(), c.folder);
    }
}
