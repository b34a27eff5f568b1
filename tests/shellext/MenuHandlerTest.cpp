#include <gtest/gtest.h>

#include "platform/Service.h"
#include "platform/fake/FakeLauncher.h"
#include "shellext/SimpleShlExt.h"
#include "tests/support/TestSupport.h"

namespace {

// One handler object as the file manager makes it: through the class object.
class Handler {
public:
    Handler()
    {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(ShellExtModule::GetClassObject(CLSID_SimpleShlExt, IID_IClassFactory,
                                                 reinterpret_cast<void**>(&factory)),
                  S_OK);
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&m_init)), S_OK);
        EXPECT_EQ(m_init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&m_menu)), S_OK);
        factory->Release();
    }
    ~Handler()
    {
        m_menu->Release();
        m_init->Release();
    }
    HRESULT Initialize(std::vector<std::string> paths)
    {
        auto* data = new DropDataObject(std::move(paths));
        const HRESULT hr = m_init->Initialize(nullptr, data, nullptr);
        data->Release();
        return hr;
    }
    IContextMenu& Menu() { return *m_menu; }

private:
    IShellExtInit* m_init = nullptr;
    IContextMenu* m_menu = nullptr;
};

std::string Describe(const MenuModel& menu)
{
    std::string text;
    for (const auto& item : menu.items) {
        text += item.type == MenuItem::Type::Separator ? "--" : item.text;
        text += "#" + std::to_string(item.id);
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
    const std::string fileMenu = "--#100;Backup this file#101@204;Restore this file#102@202;--#0;";
    const std::string folderMenu = "--#100;Backup this folder#101@203;Show available backups#102@205;--#0;";
    struct Case {
        const char* name;
        std::vector<std::string> selection;
        std::string menu;
        std::string first;                // the item every command acts on
        std::vector<std::string> verbs;   // started for offsets 1 and 2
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
        Handler handler;
        ASSERT_EQ(handler.Initialize(c.selection), S_OK);
        MenuModel menu;
        menu.items.push_back({MenuItem::Type::String, 7, "Open", 0});  // the file manager's own item stays put
        EXPECT_EQ(handler.Menu().QueryContextMenu(&menu, 0, 100, 200, CMF_NORMAL), 3);
        ASSERT_EQ(menu.items.size(), 5u);
        EXPECT_EQ(menu.items.back().text, "Open");
        menu.items.pop_back();
        EXPECT_EQ(Describe(menu), c.menu);

        for (UINT offset = 0; offset <= 3; ++offset) {
            CMINVOKECOMMANDINFO info;
            info.lpVerb = MakeIntResource(offset);
            EXPECT_EQ(handler.Menu().InvokeCommand(&info), S_OK);
        }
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
        Handler handler;
        EXPECT_EQ(handler.Initialize({}), E_INVALIDARG) << "no item";
    }
    {
        Handler handler;
        EXPECT_EQ(handler.Initialize({""}), E_INVALIDARG) << "an item without a local path";
    }
    Handler handler;
    ASSERT_EQ(handler.Initialize({P("notes plain.txt")}), S_OK);
    MenuModel menu;
    EXPECT_EQ(handler.Menu().QueryContextMenu(&menu, 0, 1, 100, CMF_DEFAULTONLY), 0);
    EXPECT_TRUE(menu.items.empty());

    CMINVOKECOMMANDINFO byName;
    byName.lpVerb = "backup";
    EXPECT_EQ(handler.Menu().InvokeCommand(&byName), E_INVALIDARG);
    CMINVOKECOMMANDINFO beyond;
    beyond.lpVerb = MakeIntResource(4);
    EXPECT_EQ(handler.Menu().InvokeCommand(&beyond), E_INVALIDARG);
    char name[64];
    EXPECT_EQ(handler.Menu().GetCommandString(1, 0, nullptr, name, sizeof name), E_INVALIDARG);
    EXPECT_TRUE(m_launcher.Calls().empty());
}

TEST(ShellExtModule, ClassObjectAndUnloading)
{
    void* object = nullptr;
    const GUID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(ShellExtModule::GetClassObject(other, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(GuidText(CLSID_SimpleShlExt), "{7C3A2E91-5B4D-4F1A-9E63-2D8B0C4A1F57}");

    EXPECT_EQ(ShellExtModule::CanUnloadNow(), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(ShellExtModule::GetClassObject(CLSID_SimpleShlExt, IID_IClassFactory,
                                             reinterpret_cast<void**>(&factory)),
              S_OK);
    IUnknown* outer = factory;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    IContextMenu* menu = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IContextMenu, reinterpret_cast<void**>(&menu)), S_OK);
    EXPECT_EQ(ShellExtModule::CanUnloadNow(), S_FALSE) << "a menu object is alive";
    menu->Release();
    EXPECT_EQ(ShellExtModule::CanUnloadNow(), S_OK);
    factory->LockServer(true);
    EXPECT_EQ(ShellExtModule::CanUnloadNow(), S_FALSE) << "the server is locked";
    factory->LockServer(false);
    EXPECT_EQ(ShellExtModule::CanUnloadNow(), S_OK);
    factory->Release();
}

}  // namespace
