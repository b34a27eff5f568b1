#include "tools/screenshots/PeripheryShots.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/listbook.h>
#include <wx/notebook.h>
#include <wx/translation.h>
#include <wx/webview.h>

#include "core/jobs/JobManager.h"
#include "core/jobs/Run.h"
#include "core/settings/AccountFiles.h"
#include "interface/accounts/RemoteAccountDialogs.h"
#include "interface/editors/ColumnSettingsDialog.h"
#include "interface/editors/JobDialog.h"
#include "interface/editors/JobPropertiesDialog.h"
#include "interface/editors/SettingsDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/progress/UploadDialog.h"
#include "interface/windows/AboutDialog.h"
#include "interface/windows/ImportExportDialog.h"
#include "interface/windows/KeyboardShortcutsDialog.h"
#include "interface/windows/NewsletterSignupDialog.h"
#include "interface/windows/UpdatesDialog.h"

namespace {

// The demo's stand-ins for what a service and the update server send: in the pictures'
// language (German, or English for any other), as the real ones would come.
bool GermanPictures()
{
    const char* language = std::getenv("HARBELL_SCREENSHOT_LANGUAGE");
    return language && std::string(language) == "88";
}

std::vector<wxString> DemoReleaseNotes()
{
    if (GermanPictures())
        return {"New:", "Persönlichen Ordner in einem Schritt sichern", "", "Bug Fixes:",
                "Lange Pfade werden wiederhergestellt", "Symbol im Infobereich nach Neustart"};
    return {"New:", "Back up the home folder in one step", "", "Bug Fixes:", "Long paths are restored",
            "Tray icon after a restart"};
}

// A provider's consent page as the sign-in window shows it: who asks, for what, and the
// two answers.
wxString DemoConsentPage()
{
    const bool de = GermanPictures();
    const wxString heading = de ? "Harbell mit Ihrem Dropbox-Konto verbinden?" : "Connect Harbell to your Dropbox account?";
    const wxString account = de ? "Angemeldet als ann@example.org" : "Signed in as ann@example.org";
    const wxString asks = de ? "Harbell möchte:" : "Harbell would like to:";
    const wxString rights[] = {de ? "Dateien im eigenen App-Ordner „Harbell“ anlegen, lesen und löschen"
                                  : "Create, read and delete files in its own app folder \"Harbell\"",
                               de ? "Ihren Namen und Ihre E-Mail-Adresse sehen" : "See your name and email address"};
    const wxString note = de ? "Auf andere Dateien Ihrer Dropbox hat Harbell keinen Zugriff."
                             : "Harbell cannot see any other files in your Dropbox.";
    const wxString deny = de ? "Ablehnen" : "Cancel";
    const wxString allow = de ? "Zulassen" : "Allow";
    wxString page =
        "<html><head><style>"
        "body{font-family:'DejaVu Sans',sans-serif;font-size:15px;color:#2e3436;background:#f6f5f4;margin:0}"
        ".card{max-width:520px;margin:48px auto;background:#fff;border:1px solid #d5d0cc;border-radius:8px;"
        "padding:28px 32px}"
        ".brand{color:#0061fe;font-weight:bold;font-size:18px;margin-bottom:18px}"
        "h2{font-size:21px;margin:0 0 6px}.who{color:#5e5c64;margin:0 0 20px}"
        "ul{margin:8px 0 16px;padding-left:22px}li{margin:6px 0}.note{color:#5e5c64;font-size:14px}"
        ".row{text-align:right;margin-top:26px}"
        "button{font:inherit;padding:8px 20px;margin-left:10px;border-radius:5px;border:1px solid #c0bfbc;"
        "background:#fff}"
        "button.go{background:#0061fe;border-color:#0061fe;color:#fff}"
        "</style></head><body><div class='card'><div class='brand'>Dropbox</div>";
    page << "<h2>" << heading << "</h2><p class='who'>" << account << "</p><p>" << asks << "</p><ul>";
    for (const wxString& right : rights)
        page << "<li>" << right << "</li>";
    page << "</ul><p class='note'>" << note << "</p><div class='row'><button>" << deny
         << "</button><button class='go'>" << allow << "</button></div></div></body></html>";
    return page;
}

}  // namespace

int SavePeripheryWindows(HarbellFrame* frame, const std::filesystem::path& out, const ScreenshotSteps& steps)
{
    using namespace std::chrono_literals;
    int failures = 0;
    {
        auto* settings = new SettingsDialog(frame);
        auto* book = dynamic_cast<wxListbook*>(wxWindow::FindWindowByName("MainListbook", settings));
        settings->Move(40, 60);
        settings->Show();
        const char* pages[] = {"general", "interface", "logs", "security", "notifications"};
        for (size_t page = 0; page < std::size(pages) && book; ++page) {
            book->ChangeSelection(page);
            steps.Pump(400ms);
            failures += !steps.Save(settings, out / (std::string("settings-") + pages[page] + ".png"));
        }
        settings->Destroy();
    }
    {
        auto* columns = new ColumnSettingsDialog;
        columns->Move(80, 120);
        columns->Show();
        steps.Pump(400ms);
        failures += !steps.Save(columns, out / "column-settings.png");
        columns->Destroy();
    }
    {
        auto* shortcuts = new KeyboardShortcutsDialog(frame);
        shortcuts->Move(80, 80);
        shortcuts->Show();
        steps.Pump(400ms);
        failures += !steps.Save(shortcuts, out / "keyboard-shortcuts.png");
        shortcuts->Destroy();
    }
    {
        UpdateInfo offer;
        offer.m_Major = 3;
        offer.m_Minor = 5;
        offer.m_Build = 38500;
        offer.m_Notes = DemoReleaseNotes();
        offer.m_Mirrors = {"https://127.0.0.1/HarbellUpdate"};
        offer.m_PayloadSize = 5 << 20;
        auto* updates = new UpdatesDialog(offer);
        updates->Move(120, 120);
        updates->Show();
        steps.Pump(400ms);
        failures += !steps.Save(updates, out / "updates.png");
        updates->Destroy();
    }
    {
        auto* about = new AboutDialog(frame);
        auto* book = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("MainNotebook", about));
        about->Move(100, 100);
        about->Show();
        const char* pages[] = {"about", "about-credits"};
        for (size_t page = 0; page < std::size(pages) && book; ++page) {
            book->ChangeSelection(page);
            steps.Pump(400ms);
            failures += !steps.Save(about, out / (std::string(pages[page]) + ".png"));
        }
        about->Destroy();
    }
    {
        auto* newsletter = new NewsletterSignupDialog(frame);
        newsletter->Move(100, 100);
        newsletter->Show();
        steps.Pump(400ms);
        failures += !steps.Save(newsletter, out / "newsletter-signup.png");
        newsletter->Destroy();
    }
    if (const std::vector<wxString> titles = JobManager::Get().GetJobTitles(); !titles.empty()) {
        auto* properties = new JobPropertiesDialog(frame, JobManager::Get().GetJob(titles.front()));
        properties->Move(100, 60);
        properties->Show();
        steps.Pump(400ms);
        failures += !steps.Save(properties, out / "job-properties.png");
        properties->Destroy();
        auto* chooser = new ImportExportDialog(titles, false);
        chooser->Move(140, 100);
        chooser->Show();
        steps.Pump(400ms);
        failures += !steps.Save(chooser, out / "jobs-export-chooser.png");
        chooser->Destroy();
    }
    failures += SaveRemoteAccountWindows(frame, out, steps);
    return failures;
}

int SaveRemoteAccountWindows(HarbellFrame* frame, const std::filesystem::path& out, const ScreenshotSteps& steps)
{
    using namespace std::chrono_literals;
    int failures = 0;
    FTPAccount ftp;
    ftp.RemoteAddress = "ftp.example.org";
    ftp.RemoteUser = "backups";
    ftp.RemotePass = "demo-password";
    ftp.RemoteFolder = "/harbell";
    ftp.RemotePort = 21;
    CloudAccount dropbox;
    dropbox.DisplayName = "Ann Example";
    dropbox.Email = "ann@example.org";
    dropbox.AccessToken = "demo-token";
    CloudDriveAccount drive;
    drive.DisplayName = "Bob Example";
    drive.Email = "bob@example.org";
    drive.AccessToken = "demo-token";
    drive.RefreshToken = "demo-refresh";
    drive.BackupsBaseFolderId = "demo-folder";
    AddFTPAccount(ftp);
    AddDropboxAccount(dropbox);
    StoreGoogleDriveAccount(drive);
    StoreOneDriveAccount(drive);

    auto* manager = new ManageCloudStorageAccountsDialog(frame);
    manager->Move(80, 80);
    manager->Show();
    steps.Pump(400ms);
    failures += !steps.Save(manager, out / "remote-accounts.png");
    manager->Destroy();

    auto* services = new SelectServiceLinkDialog(frame);
    services->Move(120, 100);
    services->Show();
    steps.Pump(400ms);
    failures += !steps.Save(services, out / "remote-service-choice.png");
    services->Destroy();

    auto* chooser = new SelectCloudStorageAccountsDialog(frame, StorageService::Dropbox);
    chooser->Move(120, 100);
    chooser->Show();
    steps.Pump(400ms);
    failures += !steps.Save(chooser, out / "remote-account-choice.png");
    chooser->Destroy();

    // The job editor's remote accounts, a Dropbox account and an FTP server chosen.
    Job job = JobManager::Get().GetJob("Family Photos");
    if (job.IsValid()) {
        job.Dropbox = dropbox;
        job.SetFTPAccount(ftp);
        auto* editor = new JobDialog(frame);
        editor->OpenJob(frame, job, true);
        editor->SelectPage(EditorPage::Locations);
        editor->UpdateSourcesSummary();
        editor->Move(0, 0);
        editor->Show();
        steps.Pump(800ms);
        failures += !steps.Save(editor, out / "job-editor-remote-accounts.png");
        editor->Destroy();
    }

    // As an upload opens it: the window follows the upload's run, started for its service.
    auto* upload = new BackupUploadProgressDialog(frame, wxGetTranslation("Backup Upload - Progress"));
    const auto uploadRun = std::make_shared<Run>(RunKind::Upload, "Family Photos");
    uploadRun->Start("Dropbox", "/home/demo/Backups/Harbell/Family Photos/_fFamily Photos_25-12-2026-21-13-18.zip");
    upload->Window().Reset();
    uploadRun->AddListener(upload->Window().Follow(uploadRun));
    uploadRun->SetTransfer(3 << 20, 8 << 20);
    upload->UpdateStep();
    upload->Window().PresentRun(false);  // coloured as the logger opens it
    upload->Move(200, 200);
    upload->Show();
    steps.Pump(400ms);
    failures += !steps.Save(upload, out / "upload-progress.png");
    upload->Destroy();

    auto* signIn = new ConnectedServiceConnectorDialog(frame);
    if (signIn->WebView())
        signIn->WebView()->SetPage(DemoConsentPage(), "about:blank");
    signIn->SetTitle(wxGetTranslation("Harbell - Dropbox Account Setup"));
    signIn->Move(60, 60);
    signIn->Show();
    steps.Pump(1500ms);
    failures += !steps.Save(signIn, out / "sign-in-window.png");
    signIn->Destroy();
    return failures;
}
