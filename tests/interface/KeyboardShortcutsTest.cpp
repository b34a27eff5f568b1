#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/translation.h>
#include <wx/uiaction.h>

#include "core/common/Constants.h"
#include "core/jobs/JobManager.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/app/KeyboardShortcuts.h"
#include "interface/common/DialogParts.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/KeyboardShortcutsDialog.h"
#include "platform/ProgramFolder.h"
#include "platform/fake/FakeLauncher.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

struct Row {
    wxString name, keys, description;
    bool operator==(const Row& other) const
    {
        return name == other.name && keys == other.keys && description == other.description;
    }
};

// Opens the window through the main window's command, reads it and presses Close.
std::vector<Row> ReadShortcutsWindow(wxString& title, std::vector<wxString>& columns)
{
    HarbellFrame* frame = gui::Frame();
    std::vector<Row> rows;
    bool read = false;
    int seen = 0;
    // Polls for the window on a timer once the command has opened it modally, and reads it a
    // tick after it is first seen: the window settles its focus and selection once shown.
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* dialog = gui::ModalOfKind<KeyboardShortcutsDialog>();
        if (!dialog || ++seen < 2)
            return;
        poll.Stop();
        title = dialog->GetTitle();
        auto* list = gui::FindNamed<wxDataViewListCtrl>(dialog, "ShortcutList");
        EXPECT_EQ(list->GetSelectedItemsCount(), 0) << "the window opens with no row chosen";
        columns.clear();
        for (unsigned column = 0; column < list->GetColumnCount(); ++column)
            columns.push_back(list->GetColumn(column)->GetTitle());
        for (int row = 0; row < list->GetItemCount(); ++row) {
            rows.push_back({list->GetTextValue(row, 0), list->GetTextValue(row, 1), list->GetTextValue(row, 2)});
            for (unsigned column = 0; column < list->GetColumnCount(); ++column)
                EXPECT_GE(list->GetColumn(column)->GetWidth(),
                          list->GetTextExtent(list->GetTextValue(row, column)).x)
                    << "cut: " << list->GetTextValue(row, column);
        }
        read = true;
        gui::PressNamed(dialog, "CloseButton");
    });
    poll.Start(100);
    frame->RunCommand(ID_RIBBON_KEYBOARD_SHORTCUTS);
    EXPECT_TRUE(gui::PumpUntil([&] { return read; }, 10s));
    gui::Settle();
    EXPECT_EQ(gui::ModalOfKind<KeyboardShortcutsDialog>(), nullptr) << "Close ends it";
    return rows;
}

// Fails the test for any modal window opened while it lives (a delete question, say).
class NoModalWindows : public wxModalDialogHook {
public:
    NoModalWindows() { Register(); }
    ~NoModalWindows() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "a window opened: " << dialog->GetTitle();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

// The window lists the shortcuts as a fixed table of name, shortcut and description in
// six groups, each under a bold heading row that names what its commands act on, the same
// however often it is opened; the modifier keys are written as the desktop writes them.
TEST(KeyboardShortcutsTest, ShowsTheTableOfNamesShortcutsAndDescriptions)
{
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        wxString title;
        std::vector<wxString> columns;
        const std::vector<Row> rows = ReadShortcutsWindow(title, columns);
        EXPECT_EQ(title, "Keyboard Shortcuts");
        EXPECT_EQ(columns, (std::vector<wxString>{"Name", "Shortcut", "Description"}));
        ASSERT_EQ(rows.size(), 39u);
        const struct {
            size_t index;
            Row row;
        } expected[] = {
            {0, {"<b>Jobs</b>", "", ""}},
            {1, {"Add job", "Ctrl+N", "Create a new job."}},
            {3, {"Delete job", "Delete", "Permanently delete selected job."}},
            {9, {"Select all", "Ctrl+A", "Select all jobs."}},
            {10, {"<b>Backups</b>", "", ""}},
            {12, {"Create smart backup", "Ctrl+Shift+B", "Create a smart backup of the selected job."}},
            {21, {"Select all", "Ctrl+A", "Select all backups."}},
            {22, {"<b>Backup tests</b>", "", ""}},
            {23, {"Open record", "Ctrl+F2", "Open the selected backup test record."}},
            {27, {"Select all", "Ctrl+A", "Select all backup tests."}},
            {28, {"<b>Windows</b>", "", ""}},
            {30, {"Keyboard shortcuts", "Ctrl+F8", "View all keyboard shortcuts."}},
            {31, {"<b>Help</b>", "", ""}},
            {32, {"Help", "F1", "Open the help documentation."}},
            {33, {"<b>Program</b>", "", ""}},
            {34, {"Silent mode", "Shift+S", "Toggle silent mode on/off."}},
            {38, {"Export jobs", "Ctrl+Shift+X", "Export jobs to a Harbell jobs file."}},
        };
        for (const auto& e : expected)
            EXPECT_EQ(rows[e.index], e.row) << e.index << ": " << rows[e.index].name << " | " << rows[e.index].keys;
        EXPECT_EQ(std::count(rows.begin(), rows.end(), Row{}), 0) << "no empty rows";
    }
}

// On a screen that holds only part of the table, in English and in German, the view ends
// below a whole row that is no group's heading: a heading never stands last without its rows.
TEST(KeyboardShortcutsTest, APartViewEndsOnAShortcutNotOnAHeading)
{
    ASSERT_NE(gui::Frame(), nullptr);
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "English");
        std::optional<gui::ScopedGermanCatalogue> catalogue;
        if (german) {
            catalogue.emplace();
            ASSERT_TRUE(catalogue->Loaded());
        }
        auto* dialog = new KeyboardShortcutsDialog(gui::Frame());
        dialog->Show();
        gui::Settle();
        auto* list = gui::FindNamed<wxDataViewListCtrl>(dialog, "ShortcutList");
        ASSERT_NE(list, nullptr);
        const int rows = dialog->WholeRowsShown();
        ASSERT_GT(rows, 1);
        const wxRect first = list->GetItemRect(list->RowToItem(0));
        EXPECT_EQ((list->GetClientSize().y - first.y) % dialog->RowPitch(), 0) << "no row shows cut";
        if (rows < list->GetItemCount()) {
            EXPECT_FALSE(list->GetTextValue(rows - 1, 1).empty()) << "ends on " << list->GetTextValue(rows - 1, 0);
        }
        // The window leaves a share of the screen's height to the desktop's panels.
        EXPECT_LE(dialog->GetSize().y, DialogParts::ScreenRoom(dialog).height * 17 / 20);
        // A heading row stands on a band of its own colour, a shortcut's row on the list's.
        for (int row = 0; row < list->GetItemCount(); ++row) {
            wxDataViewItemAttr attr;
            const bool heading = list->GetTextValue(row, 1).empty();
            EXPECT_EQ(list->GetModel()->GetAttr(list->RowToItem(row), 0, attr) && attr.HasBackgroundColour(), heading)
                << list->GetTextValue(row, 0);
        }
        dialog->Destroy();
        gui::Settle();
    }
}

// In German the Delete key and the modifiers are named as a German keyboard names them, the
// key apart from the command "Delete".
TEST(KeyboardShortcutsTest, InGermanTheDeleteKeyIsNamedAsOnAGermanKeyboard)
{
    gui::ScopedGermanCatalogue german;
    ASSERT_TRUE(german.Loaded());
    wxString title;
    std::vector<wxString> columns;
    const std::vector<Row> rows = ReadShortcutsWindow(title, columns);
    ASSERT_EQ(rows.size(), 39u);
    EXPECT_EQ(title, wxString::FromUTF8("Tastenkürzel"));
    EXPECT_EQ(rows[0].name, wxString::FromUTF8("<b>Aufträge</b>"));
    EXPECT_EQ(rows[3].name, wxString::FromUTF8("Auftrag löschen"));
    EXPECT_EQ(rows[3].keys, "Entf");
    EXPECT_EQ(rows[22].name, wxString::FromUTF8("<b>Sicherungstests</b>"));
    EXPECT_EQ(rows[24].name, wxString::FromUTF8("Löschen"));
    EXPECT_EQ(rows[24].keys, "Strg+F4");
    EXPECT_EQ(rows[4].keys, "Strg+Umschalt+D");
    for (const Row& row : rows)
        for (const char* english : {"CTRL", "SHIFT"})
            EXPECT_EQ(row.keys.Find(english), wxNOT_FOUND) << row.keys;
}

// Menus write a shortcut as the keyboard-shortcuts window does: Ctrl, then Shift, then Alt,
// named in the interface language.
TEST(KeyboardShortcutsTest, MenusWriteEveryShortcutAsTheShortcutsWindowDoes)
{
    const struct {
        int flags;
        int key;
        const char* english;
        const char* german;
    } kCases[] = {
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'D', "Ctrl+Shift+D", "Strg+Umschalt+D"},
        {wxACCEL_CTRL | wxACCEL_ALT, 'O', "Ctrl+Alt+O", "Strg+Alt+O"},
        {wxACCEL_CTRL, WXK_F5, "Ctrl+F5", "Strg+F5"},
        {wxACCEL_ALT, '6', "Alt+6", "Alt+6"},
        {wxACCEL_SHIFT, 'S', "Shift+S", "Umschalt+S"},
        {wxACCEL_NORMAL, WXK_DELETE, "Delete", "Entf"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ShownShortcut(c.flags, c.key), c.english);
    const auto windowKeys = [] {
        wxString title;
        std::vector<wxString> columns;
        std::set<wxString> keys;
        for (const Row& row : ReadShortcutsWindow(title, columns))
            keys.insert(row.keys);
        return keys;
    };
    // Every shortcut the window lists reads the same in a menu.
    const auto expectListed = [](const std::set<wxString>& keys) {
        int listed = 0;
        for (const KeyboardShortcut& shortcut : kKeyboardShortcuts) {
            const wxString shown = ShownShortcut(shortcut.Flags, shortcut.Key);
            if (shortcut.Flags & wxACCEL_SHIFT && shortcut.Flags & wxACCEL_CTRL)
                EXPECT_NE(keys.count(shown), 0u) << shown << " is written otherwise in the shortcuts window";
            listed += static_cast<int>(keys.count(shown));
        }
        EXPECT_GE(listed, 25) << "the window and the menus name most shortcuts alike";
    };
    expectListed(windowKeys());
    gui::ScopedGermanCatalogue german;
    ASSERT_TRUE(german.Loaded());
    for (const auto& c : kCases)
        EXPECT_EQ(ShownShortcut(c.flags, c.key), wxString::FromUTF8(c.german));
    expectListed(windowKeys());
}

// The German catalogue turns the texts these windows show into German, the key name apart
// from the command of the same English word.
TEST(GermanCatalogueTest, TurnsTheTextsOfTheMainWindowAndItsDialogs)
{
    gui::ScopedGermanCatalogue german;
    ASSERT_TRUE(german.Loaded());
    const struct {
        const char* english;
        const char* context;
        const char* german;
    } cases[] = {
        {"Enter a new title: ", "", "Neuen Titel eingeben: "},
        {"Edit title", "", "Titel bearbeiten"},
        {"No Notes Saved", "", "Keine"},
        {"To view a report, select one from the reports list", "",
         "Um einen Bericht anzuzeigen, wählen Sie ihn in der Berichtsliste aus"},
        {"Delete", "", "Löschen"},
        {"Delete", "keyboard key", "Entf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxGetTranslation(c.english, wxString(), c.context), wxString::FromUTF8(c.german))
            << c.context << " " << c.english;
}

// F1, which the table lists, opens the user guide beside the program in the desktop's browser.
TEST(KeyboardShortcutsTest, F1OpensTheHelpPages)
{
    HarbellFrame* frame = gui::Frame();
    FakeLauncher launcher;
    ScopedInstance<Launcher> installed(launcher);
    frame->Raise();
    frame->GetJobList()->SetFocus();
    gui::Settle();
    {
        wxUIActionSimulator keys;
        keys.Char(WXK_F1);
    }
    ASSERT_TRUE(gui::PumpUntil([&] { return !launcher.Calls().empty(); }, 10s));
    const std::vector<FakeLauncher::Call> calls = launcher.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, FakeLauncher::Kind::Open);
    EXPECT_EQ(calls[0].target, "file://" + GetProgramFolder() + "guide/index.html");
}

// Letters, Shift+letters, Delete and Ctrl+A typed into a text field of the main window stay
// in the field: silent mode stays as it was and no job is deleted. Outside a field Shift+S
// still switches silent mode.
TEST(KeyboardShortcutsTest, KeysTypedIntoATextFieldStayThere)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_GT(JobManager::Get().GetJobCount(), 0u);
    const wxString job = JobManager::Get().GetJobs().front().Title;
    frame->SelectJobInJobManagerList(job);
    ConfigManager& config = ConfigManager::Get();
    const bool silent = config.GetBoolSetting(SettingKey::SilentMode, false);

    auto* field = new wxTextCtrl(frame->GetJobList()->GetParent(), wxID_ANY, "", wxPoint(10, 10), wxSize(300, -1));
    field->Raise();
    frame->Raise();
    field->SetFocus();
    gui::Settle();
    ASSERT_EQ(wxWindow::FindFocus(), field);
    {
        NoModalWindows none;
        wxUIActionSimulator keys;
        keys.Text("Sa");
        keys.Char('S', wxMOD_SHIFT);
        keys.Char(WXK_HOME);
        keys.Char(WXK_DELETE);
        gui::Settle();
        EXPECT_EQ(field->GetValue(), "aS");
        keys.Char('A', wxMOD_CONTROL);
        gui::Settle();
        EXPECT_EQ(field->GetStringSelection(), "aS") << "the field's own select-all";
    }
    EXPECT_EQ(config.GetBoolSetting(SettingKey::SilentMode, false), silent);
    EXPECT_TRUE(JobManager::Get().HasJob(job));
    field->Destroy();

    frame->GetJobList()->SetFocus();
    gui::Settle();
    {
        wxUIActionSimulator keys;
        keys.Char('S', wxMOD_SHIFT);
    }
    EXPECT_TRUE(gui::PumpUntil([&] { return config.GetBoolSetting(SettingKey::SilentMode, false) != silent; }, 10s));
    frame->RunCommand(ID_RIBBON_SILENT_MODE);
    EXPECT_EQ(config.GetBoolSetting(SettingKey::SilentMode, false), silent);
}
