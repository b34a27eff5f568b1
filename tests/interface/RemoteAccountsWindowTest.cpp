// The remote-account windows in the running program: the account manager from the ribbon
// lists, adds (a cloud account through the sign-in window), deletes (exactly the selected
// entry, FTP servers too) and, once agreed, deletes every cloud account; the job editor's
// account boxes choose, replace and remove accounts.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/testing.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

#include "core/common/Constants.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/remote/ServicesManager.h"
#include "core/remote/cloud/CloudApps.h"
#include "core/remote/cloud/CloudHttp.h"
#include "core/settings/AccountFiles.h"
#include "interface/accounts/RemoteAccountDialogs.h"
#include "interface/app/WindowJobPrompts.h"
#include "interface/editors/JobDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "platform/fake/FakeNetworkStatus.h"
#include "tests/core/remote/CloudTestPeers.h"
#include "tests/core/settings/AccountSamples.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/LoopbackCloud.h"
#include "tests/support/FtpTestServers.h"

using namespace std::chrono_literals;

namespace {

// Runs `steps` once a modal window of that kind is up (it may open a little later than
// the command that opens it is sent). Post it just before that command: until the window
// is up it keeps the pending-event queue busy.
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> steps,
               std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() + 10s)
{
    wxTheApp->CallAfter([steps, until] {
        if (Dialog* dialog = gui::ModalOfKind<Dialog>()) {
            steps(dialog);
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        } else if (std::chrono::steady_clock::now() < until) {
            wxMilliSleep(10);
            WhenModal<Dialog>(steps, until);
        } else {
            ADD_FAILURE() << "no modal window came up";
        }
    });
}

// The same for a window that comes up after a while, on a timer: the event loop stays free
// meanwhile for what brings the window up (the sign-in window's pages, the cloud sessions).
template <class Dialog>
void WhenModalLater(std::function<void(Dialog*)> steps, std::chrono::seconds limit)
{
    auto* timer = new wxTimer();
    const auto until = std::chrono::steady_clock::now() + limit;
    timer->Bind(wxEVT_TIMER, [timer, steps, until](wxTimerEvent&) {
        Dialog* dialog = gui::ModalOfKind<Dialog>();
        if (!dialog && std::chrono::steady_clock::now() < until)
            return;
        timer->Stop();
        wxTheApp->CallAfter([timer] { delete timer; });
        if (!dialog) {
            ADD_FAILURE() << "no modal window came up";
            return;
        }
        steps(dialog);
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
    timer->Start(50);
}

void Settle()
{
    wxTheApp->ProcessPendingEvents();
    for (int i = 0; i < 3; ++i)
        for (wxWindow* window : wxTopLevelWindows)
            window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

std::vector<std::string> Rows(wxDialog* dialog)
{
    auto* list = gui::FindNamed<wxDataViewListCtrl>(dialog, "AccountList");
    std::vector<std::string> rows;
    for (int row = 0; list && row < list->GetItemCount(); ++row)
        rows.push_back((list->GetTextValue(row, 0) + "|" + list->GetTextValue(row, 1) + "|" +
                        list->GetTextValue(row, 2))
                           .utf8_string());
    return rows;
}

void SelectRow(wxDialog* dialog, int row)
{
    gui::FindNamed<wxDataViewListCtrl>(dialog, "AccountList")->SelectRow(row);
    Settle();
}

void UseTool(wxDialog* dialog, int id)
{
    auto* tools = gui::FindNamed<wxToolBar>(dialog, "AccountTools");
    ASSERT_TRUE(tools->GetToolEnabled(id)) << id;
    wxCommandEvent event(wxEVT_TOOL, id);
    event.SetEventObject(tools);
    tools->ProcessWindowEvent(event);
}

bool ToolEnabled(wxDialog* dialog, int id)
{
    return gui::FindNamed<wxToolBar>(dialog, "AccountTools")->GetToolEnabled(id);
}

void ClearAccountFiles()
{
    ASSERT_TRUE(DeleteCloudAccountFiles());
    ASSERT_TRUE(SaveFTPAccounts({}));
}

using Manager = ManageCloudStorageAccountsDialog;

// Opens the account manager with the ribbon's button on the Tools page and runs `steps` in it.
void WithManager(std::function<void(Manager*)> steps)
{
    wxRibbonButtonBar* bar = gui::ShowRibbonButton(gui::Frame()->GetRibbonBar(), 2, ID_RIBBON_CLOUD_ACCOUNTS);
    ASSERT_NE(bar, nullptr);
    auto ran = std::make_shared<bool>(false);
    WhenModal<Manager>([steps, ran](Manager* manager) {
        steps(manager);
        *ran = true;
    });
    // The button's own event, handled at once: the manager's modal loop runs the steps.
    wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, ID_RIBBON_CLOUD_ACCOUNTS, bar);
    click.SetEventObject(bar);
    bar->ProcessWindowEvent(click);
    EXPECT_TRUE(*ran);
}

class RemoteAccountsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ClearAccountFiles(); }
    void TearDown() override { ClearAccountFiles(); }
};

// Whether a status picture is one solid mark: every pixel within a fifth of its size from
// its centre is opaque (a ring, hollow there, reads as a radio button beside its words).
bool SolidMark(const wxStaticBitmap* status)
{
    const wxImage image = status->GetBitmap().ConvertToImage();
    if (!image.IsOk() || !image.HasAlpha())
        return false;
    const double centre = image.GetWidth() / 2.0, reach = image.GetWidth() / 5.0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (std::hypot(x + 0.5 - centre, y + 0.5 - centre) < reach && image.GetAlpha(x, y) < 128)
                return false;
    return true;
}

}  // namespace

TEST_F(RemoteAccountsWindowTest, ManagerListsDeletesTheSelectedEntryAndDeletesAllWhenAgreed)
{
    ASSERT_TRUE(SaveFTPAccounts({Ftp("ftp.x", "ann"), Ftp("ftp.x", "bob")}));
    ASSERT_TRUE(SaveDropboxAccounts({Cloud("Ann", "same@x", "d-first"), Cloud("Ann B", "same@x", "d-second")}));
    CloudDriveAccount drive;
    static_cast<CloudAccount&>(drive) = Cloud("Di", "di@x", "g1");
    ASSERT_TRUE(SaveGoogleDriveAccounts({drive}));
    ASSERT_TRUE(StoreCloudAppClient(CloudProvider::GoogleDrive, "drive-app", "drive-secret"));

    WithManager([](Manager* manager) {
        EXPECT_EQ(manager->GetTitle(), "Manage Remote Storage Accounts");
        EXPECT_EQ(Rows(manager), (std::vector<std::string>{"FTP|ftp.x|ann", "FTP|ftp.x|bob", "Dropbox|same@x|Ann",
                                                           "Dropbox|same@x|Ann B", "Google Drive|di@x|Di"}));
        gui::FindNamed<wxDataViewListCtrl>(manager, "AccountList")->UnselectAll();
        Settle();
        EXPECT_FALSE(ToolEnabled(manager, Manager::ID_DELETE)) << "no row selected";
        EXPECT_FALSE(ToolEnabled(manager, Manager::ID_DELETE_ALL));

        // The second of two Dropbox rows with one address: that entry goes, not the first.
        SelectRow(manager, 3);
        EXPECT_TRUE(ToolEnabled(manager, Manager::ID_DELETE));
        UseTool(manager, Manager::ID_DELETE);
        ASSERT_EQ(LoadDropboxAccounts().size(), 1u);
        EXPECT_EQ(LoadDropboxAccounts()[0].AccessToken, "d-first");

        // An FTP server can be deleted.
        SelectRow(manager, 1);
        UseTool(manager, Manager::ID_DELETE);
        EXPECT_EQ(Rows(manager), (std::vector<std::string>{"FTP|ftp.x|ann", "Dropbox|same@x|Ann",
                                                           "Google Drive|di@x|Di"}));
        ASSERT_EQ(LoadFTPAccounts().size(), 1u);

        // Delete All asks first; No keeps everything.
        SelectRow(manager, 0);
        wxTEST_DIALOG(UseTool(manager, Manager::ID_DELETE_ALL), wxExpectModal<wxMessageDialog>(wxID_NO));
        EXPECT_EQ(Rows(manager).size(), 3u);
        EXPECT_EQ(LoadCloudApps().size(), 1u);
        SelectRow(manager, 0);
        wxTEST_DIALOG(UseTool(manager, Manager::ID_DELETE_ALL), wxExpectModal<wxMessageDialog>(wxID_YES));
        EXPECT_EQ(Rows(manager), (std::vector<std::string>{"FTP|ftp.x|ann"}));
        EXPECT_TRUE(LoadDropboxAccounts().empty());
        EXPECT_TRUE(LoadGoogleDriveAccounts().empty());
        EXPECT_TRUE(LoadCloudApps().empty()) << "the app ids and secrets go with the accounts";

        // An entry changed by someone else meanwhile is not deleted in its place.
        ASSERT_TRUE(SaveFTPAccounts({Ftp("other.x", "cy")}));
        SelectRow(manager, 0);
        wxTEST_DIALOG(UseTool(manager, Manager::ID_DELETE), wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_EQ(LoadFTPAccounts().size(), 1u);
        EXPECT_EQ(Rows(manager), (std::vector<std::string>{"FTP|other.x|cy"}));

        // A damaged file is reported and left as it is.
        const fs::path ftp = ToFsPath(GetSettingsFolder()) / "ftp.cfg";
        WriteFile(ftp, "<FTPInfo><Accounts><FTPAccount RemoteAddress=\"other.x\" RemoteUser=\"cy\"/>");
        SelectRow(manager, 0);
        wxTEST_DIALOG(UseTool(manager, Manager::ID_DELETE), wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_EQ(ReadFile(ftp), "<FTPInfo><Accounts><FTPAccount RemoteAddress=\"other.x\" RemoteUser=\"cy\"/>");
        EXPECT_EQ(Rows(manager).size(), 1u);
        gui::PressNamed(manager, "Close");
    });
}

TEST_F(RemoteAccountsWindowTest, JobEditorChoosesReplacesAndRemovesAccounts)
{
    ASSERT_TRUE(SaveFTPAccounts({Ftp("ftp.x", "ann"), Ftp("ftp.x", "bob")}));
    ASSERT_TRUE(SaveDropboxAccounts({Cloud("Ann", "same@x", "d-first"), Cloud("Ann B", "same@x", "d-second")}));
    JobDialog& editor = gui::Frame()->GetJobPrompts().GetEditor();
    Job job = gui::MakeManualJob("Remote Accounts Job", gui::GetFixture().Source, gui::GetFixture().Destination);
    editor.OpenJob(gui::Frame(), job, false);
    editor.SelectPage(EditorPage::Locations);
    editor.Show();
    auto* selectDropbox = gui::FindNamed<wxButton>(&editor, "SelectDropboxAccount");
    auto* selectFtp = gui::FindNamed<wxButton>(&editor, "SelectFtpAccount");
    ASSERT_TRUE(selectDropbox && selectFtp);
    EXPECT_EQ(selectDropbox->GetLabel(), "Select Account");
    auto* removeDropbox = gui::FindNamed<wxButton>(&editor, "RemoveDropboxAccount");
    ASSERT_NE(removeDropbox, nullptr);
    EXPECT_FALSE(removeDropbox->IsEnabled()) << "nothing to remove";
    EXPECT_FALSE(removeDropbox->IsShown()) << "no bare glyph on a tile without an account";
    auto* dropboxStatus = gui::FindNamed<wxStaticBitmap>(&editor, "DropboxStatus");
    ASSERT_NE(dropboxStatus, nullptr);
    EXPECT_TRUE(SolidMark(dropboxStatus)) << "a status without an account is no control-like ring";
    const wxImage disconnectedMark = dropboxStatus->GetBitmap().ConvertToImage();
    Settle();
    // Measured once laid out: a tile that grows with its account moves the page below it.
    const int tileHeight = selectDropbox->GetParent()->GetSize().y;
    const int editorWidth = editor.GetSize().x;
    const int selectWidth = selectDropbox->GetSize().x;

    // Choose the second of two Dropbox accounts with one address: its own token comes along.
    WhenModal<SelectCloudStorageAccountsDialog>([](SelectCloudStorageAccountsDialog* chooser) {
        EXPECT_EQ(Rows(chooser), (std::vector<std::string>{"Dropbox|same@x|Ann", "Dropbox|same@x|Ann B"}));
        gui::FindNamed<wxDataViewListCtrl>(chooser, "AccountList")->UnselectAll();
        Settle();
        EXPECT_FALSE(gui::FindNamed<wxButton>(chooser, "Select")->IsEnabled());
        SelectRow(chooser, 1);
        EXPECT_TRUE(gui::FindNamed<wxButton>(chooser, "Select")->IsEnabled());
        gui::PressNamed(chooser, "Select");
    });
    gui::PressNamed(&editor, "SelectDropboxAccount");
    EXPECT_EQ(editor.GetJob().Dropbox.DisplayName, "Ann B");
    EXPECT_EQ(editor.GetJob().Dropbox.AccessToken, "d-second");
    EXPECT_EQ(selectDropbox->GetLabel(), "Change Account");
    EXPECT_TRUE(SolidMark(dropboxStatus));
    const wxImage connectedMark = dropboxStatus->GetBitmap().ConvertToImage();
    const auto bytes = [](const wxImage& image) {
        return std::string(reinterpret_cast<const char*>(image.GetData()), image.GetWidth() * image.GetHeight() * 3);
    };
    EXPECT_NE(bytes(connectedMark), bytes(disconnectedMark)) << "the mark changes with the account";
    EXPECT_TRUE(removeDropbox->IsEnabled());
    EXPECT_TRUE(removeDropbox->IsShown());
    Settle();
    EXPECT_EQ(selectDropbox->GetParent()->GetSize().y, tileHeight) << "the tile keeps its height";
    EXPECT_EQ(selectDropbox->GetSize().x, selectWidth) << "the tile keeps its width";
    EXPECT_EQ(editor.GetSize().x, editorWidth) << "the window keeps its width";

    // Replacing asks first; No keeps the account and opens no chooser.
    wxTEST_DIALOG(gui::PressNamed(&editor, "SelectDropboxAccount"), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(editor.GetJob().Dropbox.AccessToken, "d-second");

    // FTP by activating the row of the second user.
    WhenModal<SelectCloudStorageAccountsDialog>([](SelectCloudStorageAccountsDialog* chooser) {
        auto* list = gui::FindNamed<wxDataViewListCtrl>(chooser, "AccountList");
        SelectRow(chooser, 1);
        wxDataViewEvent activated(wxEVT_DATAVIEW_ITEM_ACTIVATED, list, list->RowToItem(1));
        list->ProcessWindowEvent(activated);
    });
    gui::PressNamed(&editor, "SelectFtpAccount");
    EXPECT_EQ(editor.GetJob().FTP.RemoteUser, "bob");
    EXPECT_EQ(editor.GetJob().FTP.RemotePass, "pw-secret");
    EXPECT_EQ(selectFtp->GetLabel(), "Change Account");

    // Remove asks, then leaves the empty record.
    wxTEST_DIALOG(gui::PressNamed(&editor, "RemoveFtpAccount"), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_TRUE(editor.GetJob().FTP.RemoteAddress.empty());
    EXPECT_EQ(editor.GetJob().FTP.LogonType, 1);
    EXPECT_EQ(selectFtp->GetLabel(), "Select Account");
    // Remove of an account the job does not have asks nothing.
    gui::PressNamed(&editor, "RemoveFtpAccount");
    editor.Hide();
}

TEST_F(RemoteAccountsWindowTest, AddLinksADropboxAccountThroughTheSignInWindow)
{
    gui::LoopbackCloud dropbox("dropbox", true);
    ASSERT_TRUE(dropbox.Ready() && dropbox.SignIn());
    FakeNetworkStatus online{true};
    ScopedInstance<NetworkStatus> useOnline{online};
    WithManager([](Manager* manager) {
        EXPECT_TRUE(Rows(manager).empty());
        WhenModal<SelectServiceLinkDialog>([](SelectServiceLinkDialog* choice) {
            EXPECT_EQ(choice->GetTitle(), "Add Storage Service");
            gui::FindNamed<wxRadioButton>(choice, "OneDriveChoice")->SetValue(true);
            wxMouseEvent click(wxEVT_LEFT_DOWN);
            gui::FindNamed<wxStaticBitmap>(choice, "DropboxPicture")->ProcessWindowEvent(click);
            EXPECT_TRUE(gui::FindNamed<wxRadioButton>(choice, "DropboxChoice")->GetValue());
            gui::PressNamed(choice, "AddService");
        });
        UseTool(manager, Manager::ID_ADD);
        gui::PressNamed(manager, "Close");
    });
    // The consent page opens in the sign-in window; the user agrees there (the test
    // service agrees at once) and the account is stored.
    ConnectedServiceConnectorDialog& window = gui::Frame()->GetJobPrompts().GetSignInWindow();
    ASSERT_TRUE(gui::PumpUntil([] { return LoadDropboxAccounts().size() == 1; }, 60s))
        << "sign-in window \"" << window.GetTitle() << "\" at "
        << (window.WebView() ? window.WebView()->GetCurrentURL() : wxString("no web view"));
    const CloudAccount linked = LoadDropboxAccounts()[0];
    EXPECT_EQ(linked.DisplayName, "Ada Lovelace");
    EXPECT_EQ(linked.Email, "ada@example.com");
    EXPECT_FALSE(linked.AccessToken.empty());
    const std::string stored = ReadFile(ToFsPath(GetSettingsFolder()) / "dropbox.cfg");
    EXPECT_EQ(stored.find(linked.AccessToken.utf8_string()), std::string::npos) << "the token is kept protected";
    EXPECT_TRUE(gui::PumpUntil([&] { return !window.IsShown(); }, 10s)) << "the window goes once linked";
    EXPECT_EQ(dropbox.SignIn()->TokenRequests().size(), 1u);

    WithManager([](Manager* manager) {
        EXPECT_EQ(Rows(manager), (std::vector<std::string>{"Dropbox|ada@example.com|Ada Lovelace"}));
        gui::PressNamed(manager, "Close");
    });
}

// A copy without an app id for the service asks for one before the sign-in window opens,
// says where to register it and which redirect address to give, and links with it.
TEST_F(RemoteAccountsWindowTest, AddAsksForTheAppIdFirstAndLinksWithIt)
{
    const fs::path apps = ToFsPath(GetSettingsFolder()) / "cloudapps.cfg";
    fs::remove(apps);
    gui::LoopbackCloud dropbox("dropbox", true);
    ASSERT_TRUE(dropbox.Ready() && dropbox.SignIn());
    ScopedEnvironment noId("HARBELL_DROPBOX_CLIENT_ID", "");
    ScopedEnvironment noSecret("HARBELL_DROPBOX_CLIENT_SECRET", "");
    FakeNetworkStatus online{true};
    ScopedInstance<NetworkStatus> useOnline{online};
    const wxString redirect = GetOAuthClientSettings(CloudProvider::Dropbox).redirectAddress;
    auto asked = std::make_shared<bool>(false);

    WithManager([asked, redirect](Manager* manager) {
        WhenModal<SelectServiceLinkDialog>([asked, redirect](SelectServiceLinkDialog* choice) {
            gui::FindNamed<wxRadioButton>(choice, "DropboxChoice")->SetValue(true);
            WhenModal<CloudAppDialog>([asked, redirect](CloudAppDialog* ask) {
                *asked = true;
                EXPECT_EQ(ask->GetTitle(), "Dropbox app");
                EXPECT_FALSE(gui::Frame()->GetJobPrompts().GetSignInWindow().IsShown()) << "asked first";
                const wxString text = gui::FindNamed<wxStaticText>(ask, "Explanation")->GetLabel();
                EXPECT_NE(text.Find("https://www.dropbox.com/developers/apps"), wxNOT_FOUND) << text;
                EXPECT_NE(text.Find(redirect), wxNOT_FOUND) << text;
                EXPECT_EQ(wxWindow::FindWindowByName("AppSecret", ask), nullptr) << "Dropbox needs no secret";
                // Nothing entered: the dialog says what is missing and stays.
                gui::PressNamed(ask, "Continue");
                EXPECT_TRUE(ask->IsModal());
                EXPECT_NE(gui::FindNamed<wxStaticText>(ask, "Problem")->GetLabel().Find("app id"), wxNOT_FOUND);
                gui::FindNamed<wxTextCtrl>(ask, "AppId")->SetValue("  entered-app-id ");
                gui::PressNamed(ask, "Continue");
                EXPECT_FALSE(ask->IsModal());
            });
            gui::PressNamed(choice, "AddService");
        });
        UseTool(manager, Manager::ID_ADD);
        gui::PressNamed(manager, "Close");
    });
    EXPECT_TRUE(*asked);
    ASSERT_TRUE(gui::PumpUntil([] { return LoadDropboxAccounts().size() == 1; }, 60s));
    EXPECT_EQ(LoadDropboxAccounts()[0].Email, "ada@example.com");
    ASSERT_EQ(dropbox.SignIn()->TokenRequests().size(), 1u);
    EXPECT_FALSE(dropbox.SignIn()->TokenRequests()[0].at("basic").as_bool()) << "the id alone, with PKCE";
    const std::vector<CloudApp> stored = LoadCloudApps();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].ClientId, "entered-app-id");

    // Entered once, it is not asked again.
    WithManager([](Manager* manager) {
        WhenModal<SelectServiceLinkDialog>([](SelectServiceLinkDialog* choice) {
            gui::FindNamed<wxRadioButton>(choice, "DropboxChoice")->SetValue(true);
            gui::PressNamed(choice, "AddService");
            EXPECT_EQ(gui::ModalOfKind<CloudAppDialog>(), nullptr);
        });
        UseTool(manager, Manager::ID_ADD);
        gui::PressNamed(manager, "Close");
    });
    EXPECT_TRUE(gui::PumpUntil([&] { return dropbox.SignIn()->TokenRequests().size() == 2; }, 60s));
    // The link ends (the window goes) before the service does.
    EXPECT_TRUE(gui::PumpUntil([] { return !gui::Frame()->GetJobPrompts().GetSignInWindow().IsShown(); }, 60s));
    fs::remove(apps);
}

// An app id the service refuses when the code is exchanged is asked for again, showing the
// one entered and why; the corrected id links.
TEST_F(RemoteAccountsWindowTest, AnAppIdTheServiceRefusesIsAskedAgainAndTheCorrectedOneLinks)
{
    gui::LoopbackCloud dropbox("dropbox", true, "registered-app-id");
    ASSERT_TRUE(dropbox.Ready() && dropbox.SignIn());
    ScopedEnvironment noId("HARBELL_DROPBOX_CLIENT_ID", "");
    ScopedEnvironment noSecret("HARBELL_DROPBOX_CLIENT_SECRET", "");
    FakeNetworkStatus online{true};
    ScopedInstance<NetworkStatus> useOnline{online};

    WithManager([](Manager* manager) {
        WhenModal<SelectServiceLinkDialog>([](SelectServiceLinkDialog* choice) {
            gui::FindNamed<wxRadioButton>(choice, "DropboxChoice")->SetValue(true);
            WhenModal<CloudAppDialog>([](CloudAppDialog* ask) {
                gui::FindNamed<wxTextCtrl>(ask, "AppId")->SetValue("mistyped-app-id");
                gui::PressNamed(ask, "Continue");
            });
            gui::PressNamed(choice, "AddService");
        });
        UseTool(manager, Manager::ID_ADD);
        gui::PressNamed(manager, "Close");
    });

    // The sign-in runs, the token endpoint refuses the client, and the app is asked for again.
    auto askedAgain = std::make_shared<bool>(false);
    WhenModalLater<CloudAppDialog>(
        [askedAgain](CloudAppDialog* ask) {
            *askedAgain = true;
            auto* id = gui::FindNamed<wxTextCtrl>(ask, "AppId");
            EXPECT_EQ(id->GetValue(), "mistyped-app-id");
            const wxString problem = gui::FindNamed<wxStaticText>(ask, "Problem")->GetLabel();
            EXPECT_NE(problem.Find("did not accept"), wxNOT_FOUND) << problem;
            id->SetValue("registered-app-id");
            gui::PressNamed(ask, "Continue");
            EXPECT_FALSE(ask->IsModal());
        },
        60s);
    ASSERT_TRUE(gui::PumpUntil([] { return LoadDropboxAccounts().size() == 1; }, 60s));
    EXPECT_TRUE(*askedAgain);
    EXPECT_EQ(LoadDropboxAccounts()[0].Email, "ada@example.com");
    const auto tokens = dropbox.SignIn()->TokenRequests();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].at("client_id").as_string(), "mistyped-app-id");
    EXPECT_EQ(tokens[1].at("client_id").as_string(), "registered-app-id");
    ASSERT_EQ(LoadCloudApps().size(), 1u);
    EXPECT_EQ(LoadCloudApps()[0].ClientId, "registered-app-id");
}

// The Add dialog's App Id button changes or removes the app of the chosen cloud service;
// FTP has none.
TEST_F(RemoteAccountsWindowTest, AppIdOfTheChosenServiceCanBeChangedOrRemoved)
{
    ScopedEnvironment noId("HARBELL_GDRIVE_CLIENT_ID", "");
    ASSERT_TRUE(StoreCloudAppClient(CloudProvider::GoogleDrive, "first-id", "first-secret"));
    auto pressAppId = [](SelectServiceLinkDialog* choice, const char* service,
                         std::function<void(CloudAppDialog*)> steps) {
        gui::FindNamed<wxRadioButton>(choice, service)->SetValue(true);
        Settle();
        ASSERT_TRUE(gui::FindNamed<wxButton>(choice, "ChangeAppId")->IsEnabled());
        WhenModal<CloudAppDialog>(steps);
        gui::PressNamed(choice, "ChangeAppId");
        EXPECT_TRUE(choice->IsModal()) << "the service choice stays open";
    };
    WithManager([pressAppId](Manager* manager) {
        WhenModal<SelectServiceLinkDialog>([pressAppId](SelectServiceLinkDialog* choice) {
            gui::FindNamed<wxRadioButton>(choice, "FTPChoice")->SetValue(true);
            Settle();
            EXPECT_FALSE(gui::FindNamed<wxButton>(choice, "ChangeAppId")->IsEnabled()) << "FTP has no app";

            // The stored app is shown and can be changed.
            pressAppId(choice, "GoogleDriveChoice", [](CloudAppDialog* ask) {
                EXPECT_EQ(ask->GetTitle(), "Google Drive app");
                EXPECT_EQ(gui::FindNamed<wxTextCtrl>(ask, "AppId")->GetValue(), "first-id");
                EXPECT_EQ(gui::FindNamed<wxTextCtrl>(ask, "AppSecret")->GetValue(), "first-secret");
                gui::FindNamed<wxTextCtrl>(ask, "AppId")->SetValue("second-id");
                gui::FindNamed<wxTextCtrl>(ask, "AppSecret")->SetValue("second-secret");
                gui::PressNamed(ask, "Continue");
            });
            ASSERT_EQ(LoadCloudApps().size(), 1u);
            EXPECT_EQ(LoadCloudApps()[0].ClientId, "second-id");
            EXPECT_EQ(LoadCloudApps()[0].ClientSecret, "second-secret");

            // Cancel keeps it; Remove forgets it.
            pressAppId(choice, "GoogleDriveChoice", [](CloudAppDialog* ask) {
                gui::FindNamed<wxTextCtrl>(ask, "AppId")->SetValue("discarded-id");
                gui::PressNamed(ask, "Cancel");
            });
            EXPECT_EQ(LoadCloudApps()[0].ClientId, "second-id");
            pressAppId(choice, "GoogleDriveChoice", [](CloudAppDialog* ask) {
                ASSERT_TRUE(gui::FindNamed<wxButton>(ask, "Remove")->IsShown());
                gui::PressNamed(ask, "Remove");
                EXPECT_FALSE(ask->IsModal());
            });
            EXPECT_TRUE(LoadCloudApps().empty());
            EXPECT_FALSE(IsCloudAppSet(CloudProvider::GoogleDrive));

            // With nothing stored the fields start empty and there is nothing to remove.
            pressAppId(choice, "GoogleDriveChoice", [](CloudAppDialog* ask) {
                EXPECT_TRUE(gui::FindNamed<wxTextCtrl>(ask, "AppId")->GetValue().empty());
                EXPECT_FALSE(gui::FindNamed<wxButton>(ask, "Remove")->IsShown());
                gui::PressNamed(ask, "Cancel");
            });
            gui::PressNamed(choice, "Cancel");
        });
        UseTool(manager, Manager::ID_ADD);
        gui::PressNamed(manager, "Close");
    });
    EXPECT_TRUE(LoadCloudApps().empty());
}
