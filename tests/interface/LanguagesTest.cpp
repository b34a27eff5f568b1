#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/listbook.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/page.h>
#include <wx/testing.h>

#include "core/settings/ConfigManager.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/app/WindowPrompts.h"
#include "interface/common/MessageBoxes.h"
#include "interface/editors/JobDialog.h"
#include "interface/editors/SettingsDialog.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/BackupChoosers.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

// Set in a restarted copy of this program: the language its start-up was given.
constexpr char kLanguageVariable[] = "HARBELL_TEST_LANGUAGE";

// A few labels of the main window, the job editor and the settings as each language
// shows them: written out here, so a catalogue that is missing or not loaded fails.
struct LanguageCase {
    const char* name;
    const char* catalogue;  // below "locales" in the program folder
    int choice;             // position in the settings' language list
    long stored;
    const char* jobsPage;           // main window: second page of the book
    const char* toolsRibbonPage;    // main window: third ribbon page
    const char* nextActivityColumn; // main window: a column of the job list
    const char* activitiesPage;     // job editor: second page
    const char* locationsPage;      // job editor: last page
    const char* generalPage;        // settings: first page
    const char* logsPage;           // settings: third page
    const char* restartPrompt;      // settings: shown when the language is chosen
    const char* yes;                // message boxes: their buttons
    const char* no;
    const char* ok;
    const char* cancel;
};
const LanguageCase kEnglish = {"English", "", 1, 59, "Jobs", "Tools", "Next Activity", "Activities", "Locations",
                               "General", "Logs",
                               "Harbell needs to be restarted for the language change to take effect.", "Yes", "No",
                               "OK", "Cancel"};
const LanguageCase kOffered[] = {
    {"German", "de/de_DE.mo", 2, 88, "Aufträge", "Werkzeuge", "Nächste Aktivität", "Aktivitäten", "Speicherorte", "Allgemein",
     "Protokolle", "Harbell muss neu gestartet werden, damit die Sprachänderung wirksam wird.", "Ja", "Nein", "OK", "Abbrechen"},
    {"Italian", "it/it_IT.mo", 3, 109, "Job", "Strumenti", "Prossima attività", "Attività", "Posizioni", "Generale", "Registri",
     "Harbell deve essere riavviato perché il cambio di lingua abbia effetto.", "Sì", "No", "OK", "Annulla"},
    {"Russian", "ru/ru_RU.mo", 4, 159, "Задания", "Инструменты", "Следующее действие", "Запуск", "Расположение", "Общие",
     "Журналы", "Чтобы изменение языка вступило в силу, перезапустите Harbell.", "Да", "Нет", "OK", "Отмена"},
    {"French", "fr/fr_FR.mo", 5, 79, "Tâches", "Outils", "Prochaine activité", "Activités", "Emplacements", "Général", "Journaux",
     "Harbell doit être redémarré pour que le changement de langue prenne effet.", "Oui", "Non", "OK", "Annuler"},
};

void PrintTo(const LanguageCase& language, std::ostream* out)
{
    *out << language.name;
}

wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

wxListbook* Book(wxWindow* window, const char* name)
{
    auto* book = dynamic_cast<wxListbook*>(wxWindow::FindWindowByName(name, window));
    EXPECT_NE(book, nullptr) << name;
    return book;
}

bool HasColumn(wxDataViewListCtrl* list, const wxString& title)
{
    for (unsigned column = 0; column < list->GetColumnCount(); ++column)
        if (list->GetColumn(column)->GetTitle() == title)
            return true;
    return false;
}

// Answers a message box (the native one or the one with a check box) and keeps the words
// of the buttons its style shows.
class ButtonWords : public wxExpectModalBase<wxMessageDialogBase, ButtonWords> {
public:
    ButtonWords(int answer, std::vector<wxString>& words) : m_Answer(answer), m_Words(&words) {}

protected:
    int OnInvoked(wxMessageDialogBase* box) const override
    {
        if (box->GetMessageDialogStyle() & wxYES_NO) {
            m_Words->push_back(box->GetYesLabel());
            m_Words->push_back(box->GetNoLabel());
        } else {
            m_Words->push_back(box->GetOKLabel());
        }
        return m_Answer;
    }

private:
    int m_Answer;
    std::vector<wxString>* m_Words;
};

// The words a button shows on screen; a button that shows a stock item of the desktop (whose
// words ignore the interface language) reads "stock" and the item's name.
wxString ShownWords(wxButton* button)
{
    using Label = const char* (*)(void*);
    using Stock = int (*)(void*);
    static const auto label = reinterpret_cast<Label>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
    static const auto stock = reinterpret_cast<Stock>(dlsym(RTLD_DEFAULT, "gtk_button_get_use_stock"));
    if (!label || !stock)
        return "?";
    const char* text = label(button->GetHandle());
    const wxString words = wxString::FromUTF8(text ? text : "");
    return stock(button->GetHandle()) ? "stock " + words : words;
}

// Shows the dialog that `ask` opens as the program shows it, reads the words its buttons
// `ids` show, and closes it with `answer`.
std::vector<wxString> ShownButtonWords(const std::function<void()>& ask, const std::vector<wxWindowID>& ids,
                                       int answer)
{
    class Reader final : public wxModalDialogHook {
    public:
        Reader(const std::vector<wxWindowID>& ids, int answer) : m_Ids(ids), m_Answer(answer) {}
        std::vector<wxString> Words;

    protected:
        int Enter(wxDialog* dialog) override
        {
            // A dialog of the toolkit's own may pass through here twice for one showing.
            if (std::exchange(m_Seen, dialog) == dialog)
                return wxID_NONE;
            dialog->CallAfter([this, dialog] {
                for (const wxWindowID id : m_Ids) {
                    auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
                    Words.push_back(button ? ShownWords(button) : wxString("no button"));
                }
                dialog->EndModal(m_Answer);
            });
            return wxID_NONE;  // shown as always
        }
        void Exit(wxDialog*) override {}

    private:
        std::vector<wxWindowID> m_Ids;
        int m_Answer;
        wxDialog* m_Seen = nullptr;
    } reader(ids, answer);
    reader.Register();
    ask();
    reader.Unregister();
    return reader.Words;
}

// A few questions and notices of the engines' prompts and of the windows.
void ExpectMessageBoxesIn(const LanguageCase& language)
{
    const std::vector<wxString> yesNo = {U(language.yes), U(language.no)};
    std::vector<wxString> words;
    WindowBackupPrompts backups;
    wxTEST_DIALOG(backups.AskSelectJob(), ButtonWords(wxID_NO, words));
    EXPECT_EQ(words, yesNo) << "a question of the backup engine";
    words.clear();
    WindowSnapshotPrompts snapshots;
    wxTEST_DIALOG(snapshots.ShowSnapshotMissing(), ButtonWords(wxID_OK, words));
    EXPECT_EQ(words, std::vector<wxString>{U(language.ok)}) << "a notice";
    // The dialogs the toolkit builds, as shown.
    EXPECT_EQ(ShownButtonWords([] { ConfirmUnlessSilenced(gui::Frame(), "?", SettingKey::AskBackupCreate); },
                               {wxID_YES, wxID_NO}, wxID_NO),
              yesNo)
        << "a question with a check box";
    EXPECT_EQ(ShownButtonWords([&] { backups.ChooseJob({"Photos", "Music"}); }, {wxID_OK, wxID_CANCEL}, wxID_CANCEL),
              (std::vector<wxString>{U(language.ok), U(language.cancel)}))
        << "a choice of jobs";
    words.clear();
    wxTEST_DIALOG(ShowMessageBox("?", " ", wxYES_NO), ButtonWords(wxID_NO, words));
    EXPECT_EQ(words, yesNo) << "a plain message box";
}

void ExpectWindowsIn(const LanguageCase& language)
{
    SCOPED_TRACE(language.name);
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetMainListbook()->GetPageText(1), U(language.jobsPage));
    EXPECT_EQ(frame->GetRibbonBar()->GetPage(2)->GetLabel(), U(language.toolsRibbonPage));
    EXPECT_TRUE(HasColumn(frame->GetJobList(), U(language.nextActivityColumn))) << language.nextActivityColumn;

    auto* editor = new JobDialog(frame);
    if (wxListbook* pages = Book(editor, "ListBook")) {
        EXPECT_EQ(pages->GetPageText(1), U(language.activitiesPage));
        EXPECT_EQ(pages->GetPageText(pages->GetPageCount() - 1), U(language.locationsPage));
    }
    editor->Destroy();

    auto* settings = new SettingsDialog(frame);
    if (wxListbook* pages = Book(settings, "MainListbook")) {
        EXPECT_EQ(pages->GetPageText(0), U(language.generalPage));
        EXPECT_EQ(pages->GetPageText(2), U(language.logsPage));
    }
    settings->Destroy();
    gui::PumpFor(100ms);
    ExpectMessageBoxesIn(language);
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Chooses the language in the options window, opened from the ribbon as a user opens it;
// the window asks for a restart and stores the choice at once. Returns the prompt shown.
wxString ChooseInSettings(const LanguageCase& language)
{
    wxString prompt;
    bool ran = false;
    wxTheApp->CallAfter([&] {
        SettingsDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* open = dynamic_cast<SettingsDialog*>(window); open && open->IsModal())
                dialog = open;
        ASSERT_NE(dialog, nullptr);
        auto* choice = dynamic_cast<wxChoice*>(wxWindow::FindWindowByName("Language", dialog));
        ASSERT_NE(choice, nullptr);
        choice->SetSelection(language.choice);
        wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
        chosen.SetEventObject(choice);
        chosen.SetInt(language.choice);
        wxTEST_DIALOG(choice->ProcessWindowEvent(chosen), wxExpectModal<wxMessageDialog>(wxID_OK));
        prompt = dialog->LastPrompt();
        auto* cancel = dynamic_cast<wxButton*>(wxWindow::FindWindowByName("Cancel", dialog));
        ASSERT_NE(cancel, nullptr);
        wxCommandEvent pressed(wxEVT_BUTTON, cancel->GetId());
        pressed.SetEventObject(cancel);
        cancel->ProcessWindowEvent(pressed);
        ran = true;
    });
    gui::Frame()->RunCommand(ID_RIBBON_OPTIONS);
    EXPECT_TRUE(ran);
    return prompt;
}

}  // namespace

// This program's windows in the language its start-up loaded: English, or in a restarted
// copy (LanguageRestartTest) the language chosen before the restart.
TEST(LanguageWindowsTest, ShowTheLanguageTheStartUpLoaded)
{
    const char* restartedIn = std::getenv(kLanguageVariable);
    if (!restartedIn) {
        ExpectWindowsIn(kEnglish);
        return;
    }
    for (const LanguageCase& language : kOffered)
        if (std::string(restartedIn) == language.name)
            return ExpectWindowsIn(language);
    FAIL() << "no such language: " << restartedIn;
}

class LanguageRestartTest : public ::testing::TestWithParam<LanguageCase> {};

// Choosing an offered language asks for a restart in the language still shown; the
// restarted program (a copy of this one on the settings file the choice wrote) shows the
// main window, the job editor and the settings in the chosen language.
TEST_P(LanguageRestartTest, ChoosingItShowsTheWindowsInItAfterARestart)
{
    if (std::getenv(kLanguageVariable))
        GTEST_SKIP() << "a restarted copy checks its windows only";
    const LanguageCase& language = GetParam();
    // The build puts the catalogue beside the program; without it the restart would stop
    // at the start-up's "can't load the following language" message.
    const fs::path program = fs::canonical("/proc/self/exe");
    ASSERT_TRUE(fs::exists(program.parent_path() / "locales" / language.catalogue)) << language.catalogue;
    const long before = ConfigManager::Get().GetLongSetting(SettingKey::UILanguage, 0);

    EXPECT_EQ(ChooseInSettings(language), U(kEnglish.restartPrompt));
    ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, before);
    const fs::path settingsFile = SettingsFileParser::GetDefaultSettingsPath().utf8_string();
    ASSERT_TRUE(SettingsFileParser::LoadSettings(SettingsFileParser::GetDefaultSettingsPath()));
    EXPECT_EQ(ConfigManager::Get().GetLongSetting(SettingKey::UILanguage, 0), language.stored);

    const fs::path output = gui::GetFixture().Root / (std::string("restart-") + language.name + ".txt");
    {
        gui::ChildProcess restarted({program.string(),
                                     "--gtest_filter=LanguageWindowsTest.*"},
                                    {{kLanguageVariable, language.name},
                                     {"HARBELL_TEST_SETTINGS_FILE", settingsFile.string()}},
                                    output);
        EXPECT_EQ(restarted.Wait(200s), 0) << ReadText(output);
    }
    const std::string report = ReadText(output);
    EXPECT_NE(report.find("[  PASSED  ] 1 test"), std::string::npos) << report;

    ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, before);
    ConfigManager::Get().Save();
}

INSTANTIATE_TEST_SUITE_P(Offered, LanguageRestartTest, ::testing::ValuesIn(kOffered),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });
