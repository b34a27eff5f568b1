#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/listbook.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SavedPasswordFile.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/editors/ColumnSettingsDialog.h"
#include "interface/editors/SettingsDialog.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/FirstTimeUseDialog.h"
#include "platform/DesktopFiles.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace std::chrono_literals;

namespace {

template <class Control>
Control* Find(wxWindow* dialog, const char* name)
{
    auto* control = dynamic_cast<Control*>(wxWindow::FindWindowByName(name, dialog));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

void Press(wxWindow* dialog, const char* name)
{
    auto* button = Find<wxButton>(dialog, name);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void Tick(wxWindow* dialog, const char* name, bool value)
{
    Find<wxCheckBox>(dialog, name)->SetValue(value);
}

void Pick(wxWindow* dialog, const char* name, int position)
{
    auto* choice = Find<wxChoice>(dialog, name);
    choice->SetSelection(position);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(position);
    choice->ProcessWindowEvent(event);
}

void Type(wxWindow* dialog, const char* name, const wxString& text)
{
    Find<wxTextCtrl>(dialog, name)->ChangeValue(text);
}

SettingsDialog* ModalSettings()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<SettingsDialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Opens the options window from the ribbon's command, runs `steps` in it, and closes it
// with Cancel when the steps left it open.
void WithSettings(const std::function<void(SettingsDialog*)>& steps)
{
    bool ran = false;
    wxTheApp->CallAfter([&] {
        SettingsDialog* dialog = ModalSettings();
        ASSERT_NE(dialog, nullptr);
        steps(dialog);
        ran = true;
        if (dialog->IsModal())
            Press(dialog, "Cancel");
    });
    gui::Frame()->RunCommand(ID_RIBBON_OPTIONS);
    EXPECT_TRUE(ran);
}

// The settings file as a restart reads it.
void ReloadSettingsFromDisk()
{
    ConfigManager::Get().Clear();
    ASSERT_TRUE(SettingsFileParser::LoadSettings(SettingsFileParser::GetDefaultSettingsPath()));
}

class SettingsDialogTest : public ::testing::Test {
protected:
    SettingsDialogTest()
    {
        ::setenv("HARBELL_PROGRAM_DIR", (ProjectBinaryDir() + "/").c_str(), 1);
        ::setenv("HARBELL_NAUTILUS_EXTENSION_DIR", m_extensions.c_str(), 1);
    }
    ~SettingsDialogTest() override
    {
        ::unsetenv("HARBELL_PROGRAM_DIR");
        ::unsetenv("HARBELL_NAUTILUS_EXTENSION_DIR");
    }
    fs::path ModuleLink() const { return m_extensions / "libharbell-shellext.so"; }

    TempDir m_dir;
    const fs::path m_extensions = m_dir / "extensions";
};

TEST_F(SettingsDialogTest, SaveStoresEveryPageAndTheFileAgreesAfterARestart)
{
    const fs::path temp = m_dir / "scratch";
    const fs::path logs = m_dir / "logs";
    fs::create_directories(temp);
    fs::create_directories(logs);
    WithSettings([&](SettingsDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Options");
        Tick(dialog, "AutoStart", true);
        Tick(dialog, "Integrate", true);
        Find<wxDirPickerCtrl>(dialog, "TempFolder")->SetPath(wxString::FromUTF8(temp.string()));
        Tick(dialog, "UpdateTranslations", false);
        Tick(dialog, "UpdateCheck", false);
        Tick(dialog, "Analytics", false);
        Tick(dialog, "AskBackupDelete", false);
        Tick(dialog, "AlwaysOnTop", false);
        Tick(dialog, "OddEvenRows", false);
        Find<wxDirPickerCtrl>(dialog, "LogsFolder")->SetPath(wxString::FromUTF8(logs.string()));
        Find<wxSpinCtrl>(dialog, "DeleteOlder")->SetValue(30);
        Find<wxSpinCtrl>(dialog, "DeleteLarger")->SetValue(250);
        Tick(dialog, "EnableEncryption", false);
        Tick(dialog, "MailFailure", true);
        Tick(dialog, "SilentMode", true);
        Tick(dialog, "FadeNotifications", false);
        Press(dialog, "Save");
        EXPECT_FALSE(dialog->IsModal()) << dialog->LastPrompt().utf8_string();
    });

    // The autostart entry and the file manager's module are there for real.
    EXPECT_NE(ReadFile(AutostartEntryPath()).find("\nExec=\"" + ProjectBinaryDir() + "/hbHelper\" /onboot\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(ModuleLink()));

    ReloadSettingsFromDisk();
    ConfigManager& config = ConfigManager::Get();
    EXPECT_TRUE(config.GetBoolSetting(SettingKey::AutoStartMinimized, false));
    EXPECT_TRUE(config.GetBoolSetting(SettingKey::IntegrateIntoWindowsExplorer, false));
    EXPECT_EQ(config.GetStringSetting(SettingKey::TempFolder, ""), wxString::FromUTF8(temp.string() + "/"));
    EXPECT_FALSE(config.GetBoolSetting(SettingKey::AutomaticallyUpdateTranslations, true));
    EXPECT_FALSE(config.GetBoolSetting(SettingKey::RunUpdateCheckAtStart, true));
    EXPECT_FALSE(config.GetBoolSetting(SettingKey::EnableAnalytics, true));
    EXPECT_FALSE(config.GetBoolSetting(SettingKey::AskBackupDelete, true));
    EXPECT_TRUE(config.GetBoolSetting(SettingKey::AskBackupCreate, false));
    EXPECT_FALSE(config.GetBoolSetting(SettingKey::MarkOddEvenRows, true));
    EXPECT_EQ(config.GetStringSetting(SettingKey::LogsFolder, ""), wxString::FromUTF8(logs.string() + "/"));
    EXPECT_EQ(config.GetLongSetting(SettingKey::DeleteLogsOlderThan, 0), 30);
    EXPECT_EQ(config.GetLongSetting(SettingKey::DeleteLogsLargerThan, 0), 250);
    EXPECT_TRUE(config.GetBoolSetting(SettingKey::SendEmailForFailedJobs, false));
    EXPECT_TRUE(config.GetBoolSetting(SettingKey::SilentMode, false));
    EXPECT_FALSE(config.GetBoolSetting(SettingKey::FadeNotificationsDialog, true));
    EXPECT_TRUE(config.GetBoolSetting(SettingKey::ReportsUseRandomColors, false));

    // Switched off again: the entry and the module go.
    WithSettings([&](SettingsDialog* dialog) {
        EXPECT_TRUE(Find<wxCheckBox>(dialog, "Integrate")->GetValue());
        EXPECT_EQ(Find<wxSpinCtrl>(dialog, "DeleteOlder")->GetValue(), 30);
        Tick(dialog, "AutoStart", false);
        Tick(dialog, "Integrate", false);
        Tick(dialog, "SilentMode", false);
        Press(dialog, "Save");
    });
    EXPECT_FALSE(fs::exists(AutostartEntryPath()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(ModuleLink())));
    ReloadSettingsFromDisk();
    EXPECT_FALSE(ConfigManager::Get().GetBoolSetting(SettingKey::IntegrateIntoWindowsExplorer, true));
}

TEST_F(SettingsDialogTest, SecurityPageRefusalsKeepTheWindowOpenOnThatPage)
{
    DeletePasswordFile();
    ConfigManager::Get().SetSetting(SettingKey::EnableEncryption, false);
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, wxString());
    const struct {
        const char* name;
        const char* password;
        const char* repeat;
        const char* prompt;
    } kRefusals[] = {
        {"empty", "", "", "Please enter a password."},
        {"no repeat", "secret", "", "Please enter a password."},
        {"case differs", "Secret", "secret", "Passwords do not match."},
    };
    for (const auto& refusal : kRefusals) {
        SCOPED_TRACE(refusal.name);
        WithSettings([&](SettingsDialog* dialog) {
            Tick(dialog, "EnableEncryption", true);
            Type(dialog, "Password", refusal.password);
            Type(dialog, "RepeatPassword", refusal.repeat);
            Tick(dialog, "SilentMode", true);
            Press(dialog, "Save");
            EXPECT_TRUE(dialog->IsModal());
            EXPECT_EQ(dialog->LastPrompt(), refusal.prompt);
            EXPECT_EQ(Find<wxListbook>(dialog, "MainListbook")->GetSelection(), SettingsDialogBase::SecurityPage);
        });
        EXPECT_FALSE(ConfigManager::Get().GetBoolSetting(SettingKey::SilentMode, false)) << "not stored";
        EXPECT_TRUE(ConfigManager::Get().GetBoolSetting(SettingKey::ReportsUseRandomColors, false));
    }

    // Accepted: the saved password is written, and a different one asks first.
    WithSettings([&](SettingsDialog* dialog) {
        Tick(dialog, "EnableEncryption", true);
        Type(dialog, "Password", "first one");
        Type(dialog, "RepeatPassword", "first one");
        Press(dialog, "Save");
        EXPECT_FALSE(dialog->IsModal());
    });
    EXPECT_TRUE(wxFileExists(GetSavedPasswordPath()));
    const std::string firstFile = ReadFile(ToFsPath(GetSavedPasswordPath()));
    WithSettings([&](SettingsDialog* dialog) {
        Type(dialog, "Password", "second one");
        Type(dialog, "RepeatPassword", "second one");
        wxTEST_DIALOG(Press(dialog, "Save"), wxExpectModal<wxMessageDialog>(wxID_NO));
        EXPECT_TRUE(dialog->IsModal()) << "No keeps the old password";
    });
    EXPECT_EQ(ReadFile(ToFsPath(GetSavedPasswordPath())), firstFile);
    EXPECT_EQ(ConfigManager::Get().GetStringSetting(SettingKey::EncryptedBackupPassword, ""), "first one");

    // A password file that cannot be written is reported and the window stays open.
    const fs::path file = ToFsPath(GetSavedPasswordPath());
    fs::remove(file);
    fs::create_directory(file);
    WithSettings([&](SettingsDialog* dialog) {
        Type(dialog, "Password", "third one");
        Type(dialog, "RepeatPassword", "third one");
        Press(dialog, "Save");
        EXPECT_TRUE(dialog->IsModal());
        EXPECT_NE(dialog->LastPrompt().find("could not be written"), wxString::npos) << dialog->LastPrompt();
    });
    EXPECT_EQ(ConfigManager::Get().GetStringSetting(SettingKey::EncryptedBackupPassword, ""), "first one");
    fs::remove(file);

    // Encryption off: the saved password goes.
    WriteFile(file, firstFile);
    WithSettings([&](SettingsDialog* dialog) {
        Tick(dialog, "EnableEncryption", false);
        Press(dialog, "Save");
        EXPECT_FALSE(dialog->IsModal());
    });
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ConfigManager::Get().GetStringSetting(SettingKey::EncryptedBackupPassword, "x"), "");
}

TEST_F(SettingsDialogTest, SchemeAndLanguageAreStoredAtOnceAndCancelKeepsThem)
{
    ConfigManager::Get().SetLongSetting(SettingKey::ColorSchemeAccent, 4);
    ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, 0);
    WithSettings([&](SettingsDialog* dialog) {
        Pick(dialog, "Accent", 5);
        wxTEST_DIALOG(Pick(dialog, "Language", 2), wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_EQ(dialog->LastPrompt(), "Harbell needs to be restarted for the language change to take effect.");
        Tick(dialog, "AlwaysOnTop", true);
        Press(dialog, "Cancel");
    });
    EXPECT_EQ(ConfigManager::Get().GetLongSetting(SettingKey::ColorSchemeAccent, 0), 5);
    EXPECT_FALSE(ConfigManager::Get().GetBoolSetting(SettingKey::AlwaysOnTop, false)) << "Cancel stored nothing";
    // The language reached the file at once.
    ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, 0);
    ASSERT_TRUE(SettingsFileParser::LoadSettings(SettingsFileParser::GetDefaultSettingsPath()));
    EXPECT_EQ(ConfigManager::Get().GetLongSetting(SettingKey::UILanguage, 0), 88);
    ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, 0);
    ConfigManager::Get().SetLongSetting(SettingKey::ColorSchemeAccent, 4);
    ConfigManager::Get().Save();
}

TEST_F(SettingsDialogTest, GeneratorAndReset)
{
    WithSettings([&](SettingsDialog* dialog) {
        // The generated field and the button that fills it share one width, side by side;
        // the classes' hint sits under their boxes.
        const wxRect field = Find<wxTextCtrl>(dialog, "GeneratedPassword")->GetRect();
        const wxRect button = Find<wxButton>(dialog, "Generate")->GetRect();
        EXPECT_EQ(button.width, field.width);
        EXPECT_GT(button.x, field.GetRight());
        EXPECT_LE(button.y, field.GetBottom());
        const wxRect letters = Find<wxCheckBox>(dialog, "ClassLetters")->GetRect();
        const wxRect hint = Find<wxStaticText>(dialog, "ClassesHint")->GetRect();
        EXPECT_EQ(hint.x, letters.x);
        EXPECT_GT(hint.y, letters.GetBottom());
        EXPECT_LT(hint.GetBottom(), field.y);
        // A strong password at the first click: sixteen characters of every class offered.
        EXPECT_EQ(Find<wxComboBox>(dialog, "PasswordLength")->GetValue(), "16");
        Press(dialog, "Generate");
        EXPECT_EQ(Find<wxTextCtrl>(dialog, "GeneratedPassword")->GetValue().length(), 16u);
        Type(dialog, "GeneratedPassword", "unchanged");
        for (const char* name : {"ClassLetters", "ClassLower", "ClassDigits", "ClassSymbols"})
            Tick(dialog, name, false);
        Press(dialog, "Generate");
        EXPECT_EQ(dialog->LastPrompt(), "No Selection: Please select some password options");
        EXPECT_EQ(Find<wxTextCtrl>(dialog, "GeneratedPassword")->GetValue(), "unchanged");
        Tick(dialog, "ClassSymbols", true);
        Press(dialog, "Generate");
        const wxString generated = Find<wxTextCtrl>(dialog, "GeneratedPassword")->GetValue();
        EXPECT_EQ(generated.length(), 16u);
        EXPECT_EQ(generated.find_first_not_of("!%@#"), wxString::npos) << generated;

        Tick(dialog, "AlwaysOnTop", true);
        Tick(dialog, "SilentMode", true);
        Find<wxSpinCtrl>(dialog, "DeleteOlder")->SetValue(9);
        Tick(dialog, "Analytics", false);
        wxTEST_DIALOG(Press(dialog, "Reset"), wxExpectModal<wxMessageDialog>(wxID_YES));
        EXPECT_FALSE(Find<wxCheckBox>(dialog, "AlwaysOnTop")->GetValue());
        EXPECT_FALSE(Find<wxCheckBox>(dialog, "SilentMode")->GetValue());
        EXPECT_EQ(Find<wxSpinCtrl>(dialog, "DeleteOlder")->GetValue(), 0);
        EXPECT_FALSE(Find<wxCheckBox>(dialog, "Analytics")->GetValue()) << "Reset leaves the statistics box";
        EXPECT_FALSE(ConfigManager::Get().GetBoolSetting(SettingKey::SilentMode, false)) << "nothing stored";
    });
}

}  // namespace

namespace {

ColumnSettingsDialog* ModalColumns()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<ColumnSettingsDialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

void Settle(wxWindow* window)
{
    wxTheApp->ProcessPendingEvents();
    window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

TEST(ColumnSettingsTest, OkStoresTheChecksAndTheJobListFollows)
{
    ConfigManager::Get().SetSetting(SettingKey::NextActivityColumnVisible, false);
    ConfigManager::Get().SetSetting(SettingKey::StatusColumnVisible, true);
    bool ran = false;
    wxTheApp->CallAfter([&] {
        ColumnSettingsDialog* dialog = ModalColumns();
        ASSERT_NE(dialog, nullptr);
        auto* list = Find<wxCheckListBox>(dialog, "Columns");
        EXPECT_EQ(dialog->GetTitle(), "Manage Columns");
        EXPECT_FALSE(list->IsChecked(2)) << "Next Activity";
        // The spare height goes to the list: the prompt, the list and the OK row follow each other closely.
        const wxRect listRect = list->GetScreenRect();
        const int gap = dialog->FromDIP(24);
        EXPECT_LE(listRect.GetTop() - Find<wxStaticText>(dialog, "Prompt")->GetScreenRect().GetBottom(), gap);
        EXPECT_LE(Find<wxButton>(dialog, "OK")->GetScreenRect().GetTop() - listRect.GetBottom(), gap);
        for (unsigned item = 0; item < list->GetCount(); ++item)
            list->Check(item, false);
        Settle(dialog);
        EXPECT_FALSE(Find<wxButton>(dialog, "OK")->IsEnabled()) << "no column left";
        Press(dialog, "Reset");
        Settle(dialog);
        EXPECT_TRUE(list->IsChecked(2));
        list->SetSelection(5);
        Settle(dialog);
        EXPECT_TRUE(Find<wxButton>(dialog, "Hide")->IsEnabled());
        EXPECT_FALSE(Find<wxButton>(dialog, "Show")->IsEnabled());
        Press(dialog, "Hide");
        Press(dialog, "OK");
        ran = true;
    });
    gui::Frame()->RunCommand(ID_RIBBON_COLUMN_SETTINGS);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ConfigManager::Get().GetBoolSetting(SettingKey::StatusColumnVisible, true));
    EXPECT_TRUE(ConfigManager::Get().GetBoolSetting(SettingKey::NextActivityColumnVisible, false));
    EXPECT_TRUE(gui::Frame()->GetJobList()->GetColumn(5)->IsHidden());
    ConfigManager::Get().SetSetting(SettingKey::StatusColumnVisible, true);
    ConfigManager::Get().SetSetting(SettingKey::NextActivityColumnVisible, false);
    gui::Frame()->ApplyColumnVisibility();
}

// The column list shows every row whole and ends under its last one: an empty tail reads
// as columns missing.
TEST(ColumnSettingsTest, TheListIsAsTallAsItsRows)
{
    auto* dialog = new ColumnSettingsDialog();
    dialog->Show();
    gui::Settle();
    gui::PumpFor(std::chrono::milliseconds(400));
    auto* list = Find<wxCheckListBox>(dialog, "Columns");
    ASSERT_NE(list, nullptr);
    const int height = list->GetClientSize().y;
    const int last = static_cast<int>(list->GetCount()) - 1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const int row = list->HitTest(wxPoint(list->FromDIP(8), y));
        if (row == last && top < 0)
            top = y;
        if (row == last)
            bottom = y;
    }
    ASSERT_GE(top, 0) << "the last row is on screen";
    EXPECT_LT(bottom, height - 1) << "the last row is whole";
    EXPECT_LE(height - 1 - bottom, (bottom - top + 1) / 2) << "no empty tail under the rows";
    dialog->Destroy();
    gui::Settle();
}

}  // namespace

// Both language boxes, in the German interface, name each language in that language: a
// reader looks for the language they read, whatever the window is shown in.
TEST(LanguageBoxesTest, NameEachLanguageInItself)
{
    gui::ScopedGermanCatalogue german;
    ASSERT_TRUE(german.Loaded());
    const struct {
        const char* window;
        std::function<wxDialog*()> make;
        const char* choice;
    } cases[] = {
        {"settings", [] { return new SettingsDialog(gui::Frame()); }, "Language"},
        {"first run", [] { return new FirstTimeUseDialog(gui::Frame()); }, "LanguageChoice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        wxDialog* dialog = c.make();
        auto* choice = dynamic_cast<wxChoice*>(wxWindow::FindWindowByName(c.choice, dialog));
        ASSERT_NE(choice, nullptr);
        std::vector<std::string> names;
        for (unsigned item = 0; item < choice->GetCount(); ++item)
            names.push_back(choice->GetString(item).utf8_string());
        EXPECT_EQ(names, (std::vector<std::string>{"(Standardsprache verwenden)", "English (United States)", "Deutsch",
                                                   "Italiano", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
                                                   "Fran\xC3\xA7" "ais"}));
        dialog->Destroy();
    }
    gui::Settle();
}
