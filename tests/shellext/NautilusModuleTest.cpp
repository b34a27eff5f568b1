// Loads the built file-manager module the way the file manager does and drives its menu
// provider with file-info objects of the selection.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <nautilus-extension.h>

#include "tests/support/MockLogind.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

// A file-info object standing for one selected item, as the file manager hands them over.
typedef struct {
    GObject parent;
    GFile* location;
} TestFileInfo;
typedef struct {
    GObjectClass parent;
} TestFileInfoClass;

static void test_file_info_iface_init(NautilusFileInfoInterface* iface);
G_DEFINE_TYPE_WITH_CODE(TestFileInfo, test_file_info, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(NAUTILUS_TYPE_FILE_INFO, test_file_info_iface_init))

static void test_file_info_finalize(GObject* object)
{
    g_clear_object(&reinterpret_cast<TestFileInfo*>(object)->location);
    G_OBJECT_CLASS(test_file_info_parent_class)->finalize(object);
}
static void test_file_info_class_init(TestFileInfoClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = test_file_info_finalize;
}
static void test_file_info_init(TestFileInfo*) {}

static GFile* TestGetLocation(NautilusFileInfo* info)
{
    return G_FILE(g_object_ref(reinterpret_cast<TestFileInfo*>(info)->location));
}
static char* TestGetUri(NautilusFileInfo* info)
{
    return g_file_get_uri(reinterpret_cast<TestFileInfo*>(info)->location);
}
static gboolean TestIsDirectory(NautilusFileInfo* info)
{
    return g_file_query_file_type(reinterpret_cast<TestFileInfo*>(info)->location, G_FILE_QUERY_INFO_NONE,
                                  nullptr) == G_FILE_TYPE_DIRECTORY;
}
static void test_file_info_iface_init(NautilusFileInfoInterface* iface)
{
    iface->get_location = TestGetLocation;
    iface->get_uri = TestGetUri;
    iface->is_directory = TestIsDirectory;
}

// The type module the file manager hands to an extension.
typedef struct {
    GTypeModule parent;
} TestTypeModule;
typedef struct {
    GTypeModuleClass parent;
} TestTypeModuleClass;
G_DEFINE_TYPE(TestTypeModule, test_type_module, G_TYPE_TYPE_MODULE)
static gboolean TestModuleLoad(GTypeModule*)
{
    return TRUE;
}
static void TestModuleUnload(GTypeModule*) {}
static void test_type_module_class_init(TestTypeModuleClass* klass)
{
    G_TYPE_MODULE_CLASS(klass)->load = TestModuleLoad;
    G_TYPE_MODULE_CLASS(klass)->unload = TestModuleUnload;
}
static void test_type_module_init(TestTypeModule*) {}

namespace {

struct Item {
    std::string name;
    std::string label;
};

class NautilusModuleTest : public ::testing::Test {
protected:
    NautilusModuleTest()
    {
        // The module and, beside it, a forwarder that records each run's arguments.
        fs::create_directories(m_dir / "program");
        fs::copy_file(ProjectBinaryDir() + "/hbShellExt_64.so", Program() / "hbShellExt_64.so");
        WriteFile(Program() / "hbHelper",
                  "#!/bin/sh\nout=\"$(dirname \"$0\")/runs\"\nmkdir -p \"$out\"\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out/.$$\"\nmv \"$out/.$$\" \"$out/$$\"\n");
        fs::permissions(Program() / "hbHelper", fs::perms::owner_all);
        WriteFile(m_dir / "data/Rechnung März.pdf", "%PDF");
        WriteFile(m_dir / "data/Full backup 2026-12-17.zip", "PK");
        fs::create_directories(m_dir / "data/Mes  photos été");
    }
    fs::path Program() const { return m_dir / "program"; }
    std::string Data(const std::string& name) const { return (m_dir / "data" / name).string(); }

    static GList* Selection(const std::vector<std::string>& paths)
    {
        GList* files = nullptr;
        for (const auto& path : paths) {
            auto* info = static_cast<TestFileInfo*>(g_object_new(test_file_info_get_type(), nullptr));
            info->location = g_file_new_for_path(path.c_str());
            files = g_list_append(files, info);
        }
        return files;
    }
    static std::vector<Item> Describe(GList* items)
    {
        std::vector<Item> described;
        for (GList* it = items; it; it = it->next) {
            char* name = nullptr;
            char* label = nullptr;
            g_object_get(it->data, "name", &name, "label", &label, nullptr);
            described.push_back({name ? name : "", label ? label : ""});
            g_free(name);
            g_free(label);
        }
        return described;
    }
    // The arguments of every forwarder run so far, each run's arguments joined by '|'.
    std::vector<std::string> Runs() const
    {
        std::vector<std::string> runs;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Program() / "runs", ec)) {
            if (entry.path().filename().string().front() == '.')
                continue;
            std::string text = ReadFile(entry.path()), joined;
            for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                joined += (joined.empty() ? "" : "|") + text.substr(start, end - start);
            runs.push_back(joined);
        }
        std::sort(runs.begin(), runs.end());
        return runs;
    }

    TempDir m_dir;
};

TEST_F(NautilusModuleTest, MenuOfEachSelectionAndTheForwarderRuns)
{
    void* module = ::dlopen((Program() / "hbShellExt_64.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    using Initialize = void (*)(GTypeModule*);
    using ListTypes = void (*)(const GType**, int*);
    auto initialize = reinterpret_cast<Initialize>(::dlsym(module, "nautilus_module_initialize"));
    auto listTypes = reinterpret_cast<ListTypes>(::dlsym(module, "nautilus_module_list_types"));
    ASSERT_TRUE(initialize && listTypes && ::dlsym(module, "nautilus_module_shutdown"));

    GTypeModule* typeModule = G_TYPE_MODULE(g_object_new(test_type_module_get_type(), nullptr));
    ASSERT_TRUE(g_type_module_use(typeModule));
    initialize(typeModule);
    const GType* types = nullptr;
    int count = 0;
    listTypes(&types, &count);
    ASSERT_EQ(count, 1);
    ASSERT_TRUE(g_type_is_a(types[0], NAUTILUS_TYPE_MENU_PROVIDER));
    GObject* provider = G_OBJECT(g_object_new(types[0], nullptr));

    const std::vector<Item> fileItems = {{"HarbellShellExtension::1", "Backup this file"},
                                         {"HarbellShellExtension::2", "Restore this file"}};
    const std::vector<Item> folderItems = {{"HarbellShellExtension::1", "Backup this folder"},
                                           {"HarbellShellExtension::2", "Show available backups"}};
    struct Case {
        const char* name;
        std::vector<std::string> selection;
        std::vector<Item> items;
        std::vector<std::string> runs;  // sorted
    };
    const std::string pdf = Data("Rechnung März.pdf"), zip = Data("Full backup 2026-12-17.zip"),
                      folder = Data("Mes  photos été");
    const std::vector<Case> cases = {
        {"one file", {pdf}, fileItems, {"/createbackupjob|" + pdf, "/viewsnapshots|" + pdf}},
        {"one folder", {folder}, folderItems, {"/createbackupjob|" + folder, "/showavailablebackups|" + folder}},
        {"several: the first one counts", {folder, pdf, zip}, folderItems,
         {"/createbackupjob|" + folder, "/showavailablebackups|" + folder}},
        {"a backup archive", {zip}, fileItems, {"/createbackupjob|" + zip, "/viewsnapshots|" + zip}},
        {"no local path", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(Program() / "runs", ec);
        GList* files = Selection(c.selection);
        GList* items = nautilus_menu_provider_get_file_items(NAUTILUS_MENU_PROVIDER(provider), files);
        const std::vector<Item> got = Describe(items);
        ASSERT_EQ(got.size(), c.items.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.items[i].name);
            EXPECT_EQ(got[i].label, c.items[i].label);
        }
        g_list_free_full(files, g_object_unref);
        for (GList* it = items; it; it = it->next)
            nautilus_menu_item_activate(NAUTILUS_MENU_ITEM(it->data));
        g_list_free_full(items, g_object_unref);  // the menu objects go with the items
        EXPECT_TRUE(WaitForCondition([&] { return Runs().size() == c.runs.size(); }));
        EXPECT_EQ(Runs(), c.runs);
    }

    using LiveHandlers = long (*)();
    auto liveHandlers = reinterpret_cast<LiveHandlers>(::dlsym(module, "HbShellExtLiveHandlers"));
    ASSERT_NE(liveHandlers, nullptr);
    EXPECT_EQ(liveHandlers(), 0) << "every menu handler was released with its items";
    g_object_unref(provider);
    // The registered type stays with the type system; the module stays loaded, as in the file manager.
}

}  // namespace
