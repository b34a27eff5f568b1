#include <gtest/gtest.h>

#include "platform/Service.h"
#include "platform/fake/FakeLauncher.h"
#include "shellext/SimpleShlExt.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Describe(const std::vector<MenuItem>& items)
{
    std::string text;
    for (const auto& item : items) {
        text += item.text + "#" + std::to_string(item.command);
        if (item.bitmap)
            text += "@" + std::to_string(item.bitmap);
        text += ";";
    }
    return text;
}

class MenuHandlerTest : public ::testing::Test {
protected:
    MenuHandlerTest()
    {
        WriteFile(m_dir / "notes plain.txt", "x");
        WriteFile(m_dir / "Sicherung vom März.zip", "PK");  // a backup archive is a file like any other
        fs::create_directories(m_dir / "Mes  dossiers é");
    }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }

    TempDir m_dir;
    FakeLauncher m_launcher;
    ScopedInstance<Launcher> m_installed{m_launcher};
};

TEST_F(MenuHandlerTest, SelectionsMenusAndCommands)
{
    const std::string helper = ShellExtModule::GetHelperPath();
    const std::string fileMenu = "Backup this file#1@204;Restore this file#2@202;";
    const std::string folderMenu = "Backup this folder#1@203;Show available backups#2@205;";
    struct Case {
        const char* name;
        std::vector<std::string> selection;
        std::string menu;
        std::string first;                // the item every command acts on
        std::vector<std::string> verbs;   // started for commands 1 and 2
    };
    const std::vector<Case> cases = {
        {"one file", {P("notes plain.txt")}, fileMenu, P("notes plain.txt"), {"/createbackupjob", "/viewsnapshots"}},
        {"one folder", {P("Mes  dossiers é")}, folderMenu, P("Mes  dossiers é"),
         {"/createbackupjob", "/showavailablebackups"}},
        {"a backup archive", {P("Sicherung vom März.zip")}, fileMenu, P("Sicherung vom März.zip"),
         {"/createbackupjob", "/viewsnapshots"}},
        {"several, a file first", {P("notes plain.txt"), P("Mes  dossiers é")}, fileMenu, P("notes plain.txt"),
         {"/createbackupjob", "/viewsnapshots"}},
        {"several, a folder first", {P("Mes  dossiers é"), P("notes plain.txt")}, folderMenu, P("Mes  dossiers é"),
         {"/createbackupjob", "/showavailablebackups"}},
        {"a path that no longer exists counts as a file", {P("gone")}, fileMenu, P("gone"),
         {"/createbackupjob", "/viewsnapshots"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_launcher.Clear();
        CSimpleShlExt handler;
        ASSERT_TRUE(handler.Select(c.selection));
        EXPECT_EQ(handler.Path(), c.first);
        EXPECT_EQ(Describe(handler.Items()), c.menu);
        for (const MenuItem& item : handler.Items())
            EXPECT_TRUE(handler.Invoke(item.command));
        const std::vector<FakeLauncher::Call> expected = {
            {FakeLauncher::Kind::Start, helper, {c.verbs[0], c.first}, {}, {}},
            {FakeLauncher::Kind::Start, helper, {c.verbs[1], c.first}, {}, {}},
        };
        EXPECT_EQ(m_launcher.Calls(), expected);
    }
}

TEST_F(MenuHandlerTest, RefusedSelectionsAndCommands)
{
    {
        CSimpleShlExt handler;
        EXPECT_FALSE(handler.Select({})) << "no item";
        EXPECT_TRUE(handler.Items().empty());
        EXPECT_FALSE(handler.Invoke(CSimpleShlExt::kBackup)) << "nothing selected";
    }
    {
        CSimpleShlExt handler;
        EXPECT_FALSE(handler.Select({"", P("notes plain.txt")})) << "an item without a local path";
        EXPECT_TRUE(handler.Items().empty());
    }
    CSimpleShlExt handler;
    ASSERT_TRUE(handler.Select({P("notes plain.txt")}));
    for (unsigned command : {0u, 3u, 4u, 0xFFFFFFFFu})
        EXPECT_FALSE(handler.Invoke(command)) << command;
    EXPECT_TRUE(m_launcher.Calls().empty());
}

TEST(ShellExtModule, HandlersCountWhileAlive)
{
    const long before = ShellExtModule::LiveHandlers().load();
    {
        CSimpleShlExt first;
        auto second = std::make_unique<CSimpleShlExt>();
        EXPECT_EQ(ShellExtModule::LiveHandlers().load(), before + 2);
    }
    EXPECT_EQ(ShellExtModule::LiveHandlers().load(), before);
}

}  // namespace
