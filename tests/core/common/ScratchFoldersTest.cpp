#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/common/Paths.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"
#include "platform/RandomSource.h"
#include "tests/support/TestSupport.h"

namespace {

// Each Fill() hands out the next scripted byte repeated, then 'z' bytes for ever.
class RepeatingRandom final : public RandomSource {
public:
    explicit RepeatingRandom(std::deque<unsigned char> script) : m_script(std::move(script)) {}
    void Fill(void* buffer, std::size_t size) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        unsigned char value = 25;
        if (!m_script.empty()) {
            value = m_script.front();
            m_script.pop_front();
        }
        std::memset(buffer, value, size);
    }

private:
    std::mutex m_lock;
    std::deque<unsigned char> m_script;
};

class ScopedTempSetting {
public:
    explicit ScopedTempSetting(const wxString& value)
    {
        SetTempFolderProvider([value] { return value; });
    }
    ~ScopedTempSetting() { SetTempFolderProvider({}); }
};

mode_t ModeOf(const wxString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(ToFsBytes(path).c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

bool IsScratchUnder(const wxString& parent, const wxString& folder)
{
    if (!folder.StartsWith(parent) || folder.length() != parent.length() + 21 || folder.Last() != '/')
        return false;
    for (size_t i = parent.length(); i < folder.length() - 1; ++i) {
        if (folder[i] < 'a' || folder[i] > 'z')
            return false;
    }
    return true;
}

class ScratchFolders : public ::testing::Test {
protected:
    SandboxHome m_home;
    wxString Under(const std::string& relative) const { return FromFsPath(m_home.Home() / relative); }
};

}  // namespace

TEST_F(ScratchFolders, TempFolderRule)
{
    const struct {
        const char* name;
        wxString setting;
        wxString expected;
    } kCases[] = {
        {"empty uses the default", "", GetDefaultTempFolder()},
        {"relative uses the default", "tmp/work", GetDefaultTempFolder()},
        {"default kept as it is", GetDefaultTempFolder(), GetDefaultTempFolder()},
        {"own folder without separator", "/data/HarbellTemp", "/data/HarbellTemp/"},
        {"chosen folder gets a subfolder", "/data/tmp/", "/data/tmp/HarbellTemp/"},
        {"no sibling folders without a separator", "/data/tmp", "/data/tmp/HarbellTemp/"},
        {"root", "/", "/HarbellTemp/"},
        {"similar name is not ours", "/data/HarbellTempX", "/data/HarbellTempX/HarbellTemp/"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetHarbellTempFolder(c.setting), c.expected);
    }
    EXPECT_EQ(GetDefaultTempFolder(), Under("tmp/HarbellTemp/"));
}

TEST_F(ScratchFolders, CreatesPrivateFolderInsideOwnTempFolder)
{
    for (const char* setting : {"chosen/", "chosen"}) {
        SCOPED_TRACE(setting);
        ScopedTempSetting temp(Under(setting));
        wxString holder;
        const wxString folder = CreateTempWorkFolder(holder);
        EXPECT_EQ(folder, holder);
        EXPECT_TRUE(IsScratchUnder(Under("chosen/HarbellTemp/"), folder)) << folder;
        EXPECT_TRUE(fs::is_directory(ToFsPath(folder)));
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(ModeOf(Under("chosen/HarbellTemp")), 0700u);
    }
    {
        wxString holder;  // no provider: the default temp folder
        EXPECT_TRUE(IsScratchUnder(GetDefaultTempFolder(), CreateTempWorkFolder(holder)));
    }
}

TEST_F(ScratchFolders, SecondCallOnSameHolderReplacesTheFirst)
{
    ScopedTempSetting temp(Under("t"));
    wxString holder;
    const wxString first = CreateTempWorkFolder(holder);
    WriteFile(ToFsPath(first) / "sub/file.bin", "data");
    const wxString second = CreateTempWorkFolder(holder);
    EXPECT_NE(first, second);
    EXPECT_FALSE(fs::exists(ToFsPath(first)));
    EXPECT_TRUE(fs::is_directory(ToFsPath(second)));
    EXPECT_EQ(ReadTree(ToFsPath(Under("t/HarbellTemp"))).size(), 1u);
}

TEST_F(ScratchFolders, HolderNamingAForeignFolderIsNotRemoved)
{
    ScopedTempSetting temp(Under("t"));
    WriteFile(m_home.Home() / "Documents/keep.txt", "precious");
    wxString holder = Under("Documents/");
    CreateTempWorkFolder(holder);
    EXPECT_EQ(ReadFile(m_home.Home() / "Documents/keep.txt"), "precious");
}

TEST_F(ScratchFolders, TakenNameIsNeverReusedOrRemoved)
{
    ScopedTempSetting temp(Under("t"));
    RepeatingRandom random({0, 0, 1});
    ScopedInstance<RandomSource> use{random};
    wxString first;
    EXPECT_EQ(CreateTempWorkFolder(first), Under("t/HarbellTemp/aaaaaaaaaaaaaaaaaaaa/"));
    WriteFile(ToFsPath(first) / "in-use.txt", "busy");
    wxString second;
    EXPECT_EQ(CreateTempWorkFolder(second), Under("t/HarbellTemp/bbbbbbbbbbbbbbbbbbbb/"));
    EXPECT_EQ(ReadFile(ToFsPath(first) / "in-use.txt"), "busy");

    wxString third;  // every further draw repeats "zzzz…": a broken source is an error
    EXPECT_EQ(CreateTempWorkFolder(third), Under("t/HarbellTemp/zzzzzzzzzzzzzzzzzzzz/"));
    wxString fourth;
    EXPECT_THROW(CreateTempWorkFolder(fourth), std::runtime_error);
    EXPECT_TRUE(fourth.empty());
}

TEST_F(ScratchFolders, UniqueAcrossThreads)
{
    ScopedTempSetting temp(Under("t"));
    constexpr int kThreads = 8;
    constexpr int kEach = 25;
    std::vector<std::vector<wxString>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i) {
                wxString holder;
                made[t].push_back(CreateTempWorkFolder(holder));
            }
        });
    for (auto& thread : threads)
        thread.join();
    std::set<wxString> unique;
    for (const auto& list : made) {
        for (const wxString& folder : list) {
            EXPECT_TRUE(fs::is_directory(ToFsPath(folder))) << folder;
            unique.insert(folder);
        }
    }
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kEach));
}

TEST_F(ScratchFolders, ForeignOrLinkedTempFolderIsNotUsed)
{
    fs::create_directories(m_home.Home() / "elsewhere");
    fs::create_directories(m_home.Home() / "t");
    fs::create_directory_symlink(m_home.Home() / "elsewhere", m_home.Home() / "t/HarbellTemp");
    ScopedTempSetting temp(Under("t"));
    wxString holder;
    const wxString folder = CreateTempWorkFolder(holder);
    EXPECT_TRUE(IsScratchUnder(Under("t/HarbellTemp/"), folder));
    EXPECT_TRUE(fs::is_empty(m_home.Home() / "elsewhere"));
    EXPECT_EQ(RemoveScratchFolders(Under("t")), 0u);
}

// In a temp folder every user may write to, the default scratch folders lie in the user's
// own level, which another user cannot have planted as a link or own.
TEST_F(ScratchFolders, SharedSystemTempFolderGetsAPrivateLevelOfTheUser)
{
    const fs::path shared = m_home.Home() / "shared";
    fs::create_directories(shared);
    fs::create_directories(m_home.Home() / "elsewhere");
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    setenv("TMPDIR", shared.c_str(), 1);
    const fs::path level = ToFsPath(GetUserTempLevel()).parent_path();  // without its trailing separator
    ASSERT_EQ(level.parent_path(), shared);
    {
        wxString holder;
        EXPECT_TRUE(IsScratchUnder(GetDefaultTempFolder(), CreateTempWorkFolder(holder)));
        EXPECT_TRUE(fs::is_directory(ToFsPath(holder)));
        EXPECT_EQ(ModeOf(FromFsPath(level)), 0700u);
        RemoveFolderTree(holder);
    }
    fs::remove_all(level);
    fs::create_directory_symlink(m_home.Home() / "elsewhere", level);
    {
        wxString holder;
        CreateTempWorkFolder(holder);
        EXPECT_FALSE(fs::exists(ToFsPath(holder)));
        EXPECT_TRUE(fs::is_empty(m_home.Home() / "elsewhere"));
    }
    if (geteuid() == 0) {  // only root can hand the level to another user
        fs::remove(level);
        fs::create_directories(level / "HarbellTemp");
        ASSERT_EQ(::chown(level.c_str(), 65534, 65534), 0);
        wxString holder;
        CreateTempWorkFolder(holder);
        EXPECT_FALSE(fs::exists(ToFsPath(holder)));
    }
}

TEST_F(ScratchFolders, RemoveFolderTreeRemovesOnlyScratchFolders)
{
    ScopedTempSetting temp(Under("t"));
    wxString holder;
    const wxString scratch = CreateTempWorkFolder(holder);
    WriteFile(ToFsPath(scratch) / "a/b/c.txt", "x");
    WriteFile(m_home.Home() / "outside/keep.txt", "keep");
    WriteFile(m_home.Home() / "t/HarbellTemp/notscratch/keep.txt", "keep");
    fs::create_directory_symlink(m_home.Home() / "outside", ToFsPath(scratch) / "link");
    fs::create_directory_symlink(m_home.Home() / "outside", m_home.Home() / "t/HarbellTemp/abcdefghijklmnopqrst");

    const struct {
        const char* name;
        wxString folder;
        bool removed;
    } kRefused[] = {
        {"empty", "", false},
        {"root", "/", false},
        {"home", Under(""), false},
        {"outside folder", Under("outside/"), false},
        {"data folder", GetDataFolder(), false},
        {"temp folder itself", Under("t/HarbellTemp/"), false},
        {"not a scratch name", Under("t/HarbellTemp/notscratch/"), false},
        {"dot-dot out of scratch", scratch + "../../../outside", false},
        {"dot-dot last", scratch + "a/..", false},
        {"link named like scratch", Under("t/HarbellTemp/abcdefghijklmnopqrst"), false},
        {"missing", Under("t/HarbellTemp/zzzzzzzzzzzzzzzzzzzz/"), false},
    };
    for (const auto& c : kRefused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RemoveFolderTree(c.folder), c.removed);
    }
    EXPECT_EQ(ReadFile(m_home.Home() / "outside/keep.txt"), "keep");
    EXPECT_EQ(ReadFile(m_home.Home() / "t/HarbellTemp/notscratch/keep.txt"), "keep");

    EXPECT_TRUE(RemoveFolderTree(scratch + "a/b"));  // inside a scratch folder
    EXPECT_FALSE(fs::exists(ToFsPath(scratch) / "a/b"));
    EXPECT_TRUE(RemoveFolderTree(scratch));
    EXPECT_FALSE(fs::exists(ToFsPath(scratch)));
    EXPECT_EQ(ReadFile(m_home.Home() / "outside/keep.txt"), "keep");  // the link inside was not followed
}

TEST_F(ScratchFolders, CleanUpRemovesOnlyScratchFolders)
{
    ScopedTempSetting temp(Under("t"));
    // Two left by a run that was killed, one in use by a task of this process.
    const wxString a = Under("t/HarbellTemp/leftoverleftoverleft/");
    const wxString b = Under("t/HarbellTemp/killedrunkilledrunki/");
    fs::create_directories(ToFsPath(b));
    WriteFile(ToFsPath(a) / "x.txt", "x");
    wxString live;
    CreateTempWorkFolder(live);
    WriteFile(ToFsPath(live) / "part.bin", "in use");
    WriteFile(m_home.Home() / "outside/keep.txt", "keep");
    WriteFile(m_home.Home() / "t/HarbellTemp/mine.txt", "user file");
    WriteFile(m_home.Home() / "t/HarbellTemp/qwertyuiopasdfghjklz", "a file with a scratch-like name");
    fs::create_directory_symlink(m_home.Home() / "outside", m_home.Home() / "t/HarbellTemp/abcdefghijklmnopqrst");
    WriteFile(m_home.Home() / "t/sibling.txt", "next to the temp folder");

    EXPECT_EQ(RemoveScratchFolders(Under("t")), 2u);
    EXPECT_FALSE(fs::exists(ToFsPath(a)));
    EXPECT_FALSE(fs::exists(ToFsPath(b)));
    EXPECT_EQ(ReadFile(ToFsPath(live) / "part.bin"), "in use");
    EXPECT_TRUE(fs::exists(m_home.Home() / "t/HarbellTemp/mine.txt"));
    EXPECT_TRUE(fs::exists(m_home.Home() / "t/HarbellTemp/qwertyuiopasdfghjklz"));
    EXPECT_TRUE(fs::is_symlink(m_home.Home() / "t/HarbellTemp/abcdefghijklmnopqrst"));
    EXPECT_EQ(ReadFile(m_home.Home() / "outside/keep.txt"), "keep");
    EXPECT_TRUE(fs::exists(m_home.Home() / "t/sibling.txt"));

    // Once its task removed it, the clean-up no longer holds back for it: a folder of the
    // same identity made later by another program is a leftover like any other.
    EXPECT_TRUE(RemoveFolderTree(live));

    // A temp folder left empty goes too; the chosen folder above it stays.
    fs::remove_all(m_home.Home() / "t/HarbellTemp");
    fs::create_directories(ToFsPath(a));
    EXPECT_EQ(RemoveScratchFolders(Under("t/")), 1u);
    EXPECT_FALSE(fs::exists(m_home.Home() / "t/HarbellTemp"));
    EXPECT_TRUE(fs::exists(m_home.Home() / "t/sibling.txt"));
}
