#include "tools/screenshots/EditorShots.h"

#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/listbook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "core/jobs/Job.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/editors/AddJobWizardDialog.h"
#include "interface/editors/BackupActionDialog.h"
#include "interface/editors/ManageSourcesDialog.h"
#include "interface/editors/SourcesListControls.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/ConnectedStorageDevicesCopyFromDialog.h"
#include "interface/windows/ConnectedStorageDevicesDialog.h"
#include "interface/windows/FirstTimeUseDialog.h"

namespace {

using namespace std::chrono_literals;

// Modal windows are photographed from inside their own loop, then closed.
int InModal(wxDialog* dialog, const std::function<int()>& shots)
{
    int failures = 0;
    wxTheApp->CallAfter([&] {
        failures = shots();
        dialog->EndModal(wxID_CANCEL);
    });
    dialog->ShowModal();
    return failures;
}

// What a user types, in the pictures' interface language (88: German).
wxString TypedText(const char* english, const char* german)
{
    const char* language = std::getenv("HARBELL_SCREENSHOT_LANGUAGE");
    return language && std::atol(language) == 88 ? wxString::FromUTF8(german) : wxString(english);
}

}  // namespace

int SaveJobSetupWindows(HarbellFrame* frame, const Job& shown, const std::filesystem::path& out,
                        const ScreenshotSteps& steps)
{
    int failures = 0;
    Job job = shown;
    {
        ManageSourcesDialog sources(frame, &job);
        sources.Move(40, 60);
        failures += InModal(&sources, [&] {
            steps.Pump(600ms);
            return !steps.Save(&sources, out / "sources-editor.png");
        });
    }
    {
        BackupActionDialog action(frame, wxGetTranslation("Add pre backup action:"), &job, 0, BackupAction());
        action.Move(40, 60);
        failures += InModal(&action, [&] {
            steps.Pump(600ms);
            return !steps.Save(&action, out / "action-editor-new.png");
        });
    }
    {
        BackupAction rush{BackupActionType::RushJob, "Action: Rush job: Documents", "", "Documents"};
        BackupActionDialog action(frame, wxGetTranslation("Edit post backup action:"), &job, 1, rush);
        action.Move(40, 60);
        failures += InModal(&action, [&] {
            steps.Pump(600ms);
            return !steps.Save(&action, out / "action-editor-rush.png");
        });
    }
    {
        Job devices = job;
        devices.StorageDevices = {{true, "BACKUP DISK", "/media/ann/BACKUP DISK/", "2882343476"},
                                  {false, "", "/media/ann/4C2E-91F0/", "1278120432"}};
        ConnectedStorageDevicesDialog dialog(frame, &devices);
        dialog.Move(40, 60);
        dialog.AddOrUpdateDeviceRow("CAMERA", "/media/ann/CAMERA/", "305419896");
        failures += InModal(&dialog, [&] {
            steps.Pump(600ms);
            return !steps.Save(&dialog, out / "device-list.png");
        });
        ConnectedStorageDevicesCopyFromDialog copy(frame);
        copy.Move(40, 60);
        failures += InModal(&copy, [&] {
            steps.Pump(600ms);
            return !steps.Save(&copy, out / "device-copy.png");
        });
    }
    {
        AddJobWizardDialog wizard(frame);
        const char* const pages[] = {"basics", "sources", "destinations"};
        // Each page is left only with its checks passed: a title and type, then a source.
        if (auto* title = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("TitleText", &wizard)))
            title->SetValue(TypedText("Holiday Photos", "Urlaubsfotos"));
        if (auto* images = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName("ImagesCheck", &wizard)))
            images->SetValue(true);
        SourcesListControls::SetChooser([](wxWindow*, bool) { return wxString("/home/ann/Pictures"); });
        wxCommandEvent addFolder(wxEVT_TOOL, SourcesListControls::FolderAdd);
        wizard.ProcessWindowEvent(addFolder);
        SourcesListControls::SetChooser(nullptr);
        wxTheApp->CallAfter([&] {
            wizard.Move(40, 60);
            for (size_t page = 0; page < wizard.m_Pages.size(); ++page) {
                wizard.ShowPage(wizard.m_Pages[page]);
                steps.Pump(600ms);
                failures += !steps.Save(&wizard, out / (std::string("wizard-") + pages[page] + ".png"));
            }
            wizard.EndModal(wxID_CANCEL);
        });
        wizard.Run();
    }
    {
        // The first-run dialog stores its colours at once: put the demo's back after it.
        const long scheme = ConfigManager::Get().GetLongSetting(SettingKey::ColorScheme, 1);
        const long accent = ConfigManager::Get().GetLongSetting(SettingKey::ColorSchemeAccent, 4);
        FirstTimeUseDialog first(nullptr);
        auto* book = dynamic_cast<wxListbook*>(wxWindow::FindWindowByName("MainListBook", &first));
        const char* const pages[] = {"welcome", "updates", "usage", "settings"};
        failures += InModal(&first, [&] {
            int missed = 0;
            first.Move(40, 60);
            for (size_t page = 0; page < std::size(pages) && book; ++page) {
                book->ChangeSelection(page);
                steps.Pump(600ms);
                missed += !steps.Save(&first, out / (std::string("first-run-") + pages[page] + ".png"));
            }
            return missed;
        });
        ConfigManager::Get().SetLongSetting(SettingKey::ColorScheme, scheme);
        ConfigManager::Get().SetLongSetting(SettingKey::ColorSchemeAccent, accent);
    }
    return failures;
}
