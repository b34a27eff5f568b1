#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/textctrl.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/settings/AccountFiles.h"
#include "interface/accounts/EmailAccountSettingsDialog.h"
#include "interface/accounts/EmailSettingsDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

template <class Control>
Control* Find(wxWindow* dialog, const char* name)
{
    auto* control = dynamic_cast<Control*>(wxWindow::FindWindowByName(name, dialog));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The account dialog that is modal now, or null.
wxDialog* ModalAccountDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window);
            dialog && dialog->IsModal() && dialog->GetName() == "EmailAccountSettingsDialogBase")
            return dialog;
    return nullptr;
}

// Presses a button as a click does: its command event, handled by the dialog's handlers.
void Press(wxButton* button)
{
    ASSERT_TRUE(button->IsEnabled()) << button->GetName().utf8_string();
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Lets idle and update-UI events run, so the dialogs' enable rules have been applied.
void Settle()
{
    wxTheApp->ProcessPendingEvents();
    for (int i = 0; i < 5; ++i) {
        wxIdleEvent idle;
        for (wxWindow* window : wxTopLevelWindows) {
            window->ProcessWindowEvent(idle);
            window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        }
    }
}

struct Typed {
    const char* server;
    const char* port;
    const char* email;
    const char* password;
};

void Type(wxDialog* dialog, const Typed& typed)
{
    Find<wxTextCtrl>(dialog, "SmtpServer")->ChangeValue(wxString::FromUTF8(typed.server));
    Find<wxTextCtrl>(dialog, "SmtpPort")->ChangeValue(wxString::FromUTF8(typed.port));
    Find<wxTextCtrl>(dialog, "EmailAddress")->ChangeValue(wxString::FromUTF8(typed.email));
    Find<wxTextCtrl>(dialog, "Password")->ChangeValue(wxString::FromUTF8(typed.password));
    Settle();
}

// Runs `steps` inside the account dialog that the next command opens, then the command.
void WithAccountDialog(std::function<void(wxDialog*)> steps, std::function<void()> command)
{
    bool ran = false;
    wxTheApp->CallAfter([&] {
        wxDialog* dialog = ModalAccountDialog();
        ASSERT_NE(dialog, nullptr);
        steps(dialog);
        ran = true;
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);  // the steps did not save: closed by its close box
    });
    command();
    EXPECT_TRUE(ran);
}

EmailAccount Stored(const char* server, const char* email, const char* password, bool active)
{
    EmailAccount account;
    account.Server = server;
    account.Port = 587;
    account.Email = email;
    account.Password = wxString::FromUTF8(password);
    account.Active = active;
    return account;
}

std::vector<std::string> Rows(wxDataViewListCtrl* list)
{
    std::vector<std::string> rows;
    for (unsigned row = 0; row < static_cast<unsigned>(list->GetItemCount()); ++row)
        rows.push_back((list->GetToggleValue(row, 0) ? "[x] " : "[ ] ") + list->GetTextValue(row, 1).utf8_string());
    return rows;
}

std::string EmailFile()
{
    const fs::path path = ToFsPath(GetSettingsFolder() + "email.cfg");
    return fs::exists(path) ? ReadFile(path) : std::string();
}

TEST(EmailDialogsTest, AddEditTickAndDeleteAccountsThenSaveTheList)
{
    ASSERT_TRUE(SaveEmailAccounts({Stored("one.example.test", "a@x.test", "pa", true),
                                   Stored("first.example.test", "same@x.test", "p1", false),
                                   Stored("second.example.test", "same@x.test", "p2", true)}));
    EmailSettingsDialog dialog(gui::Frame());
    auto* list = Find<wxDataViewListCtrl>(&dialog, "AccountList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"[x] a@x.test", "[ ] same@x.test", "[x] same@x.test"}));

    int result = wxID_NONE;
    wxTheApp->CallAfter([&] {
        Settle();
        EXPECT_FALSE(Find<wxButton>(&dialog, "EditEmail")->IsEnabled()) << "no row selected";
        EXPECT_FALSE(Find<wxButton>(&dialog, "DeleteEmail")->IsEnabled());

        // Add: Save stays off until all four boxes hold something and the port is 1-65535.
        WithAccountDialog(
            [](wxDialog* account) {
                auto* save = Find<wxButton>(account, "Save");
                EXPECT_EQ(Find<wxTextCtrl>(account, "SmtpPort")->GetValue(), "0");
                Type(account, {"", "587", "new@x.test", "pn"});
                EXPECT_FALSE(save->IsEnabled()) << "no server";
                Type(account, {"mail.example.test", "0", "new@x.test", "pn"});
                EXPECT_FALSE(save->IsEnabled()) << "port 0";
                Type(account, {"mail.example.test", "70000", "new@x.test", "pn"});
                EXPECT_FALSE(save->IsEnabled()) << "port above 65535";
                Type(account, {"mail.example.test", "25", "new@x.test", ""});
                EXPECT_FALSE(save->IsEnabled()) << "no password";
                Type(account, {"mail.example.test", "25", "new@x.test", "pn"});
                auto* presets = Find<wxChoice>(account, "Presets");
                EXPECT_EQ(presets->GetSelection(), wxNOT_FOUND);
                presets->SetSelection(0);
                wxCommandEvent chosen(wxEVT_CHOICE, presets->GetId());
                chosen.SetInt(0);
                chosen.SetEventObject(presets);
                presets->ProcessWindowEvent(chosen);
                EXPECT_EQ(Find<wxTextCtrl>(account, "SmtpServer")->GetValue(), "smtp.gmail.com");
                EXPECT_EQ(Find<wxTextCtrl>(account, "SmtpPort")->GetValue(), "587");
                EXPECT_EQ(Find<wxTextCtrl>(account, "EmailAddress")->GetValue(), "new@x.test");
                Settle();
                Press(save);
            },
            [&] { Press(Find<wxButton>(&dialog, "AddEmail")); });
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"[x] a@x.test", "[ ] same@x.test", "[x] same@x.test",
                                                       "[ ] new@x.test"}));

        // Edit the second of the two rows with one address: it moves to the end with its tick,
        // and the first one stays as it was.
        list->SelectRow(2);
        Settle();
        WithAccountDialog(
            [](wxDialog* account) {
                EXPECT_EQ(Find<wxTextCtrl>(account, "SmtpServer")->GetValue(), "second.example.test");
                Find<wxTextCtrl>(account, "SmtpServer")->ChangeValue("edited.example.test");
                Settle();
                Press(Find<wxButton>(account, "Save"));
            },
            [&] { Press(Find<wxButton>(&dialog, "EditEmail")); });
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"[x] a@x.test", "[ ] same@x.test", "[ ] new@x.test",
                                                       "[x] same@x.test"}));

        // An edit closed without saving changes nothing.
        list->SelectRow(0);
        Settle();
        WithAccountDialog([](wxDialog* account) { Type(account, {"x", "1", "changed@x.test", "y"}); },
                          [&] { Press(Find<wxButton>(&dialog, "EditEmail")); });
        EXPECT_EQ(Rows(list).front(), "[x] a@x.test");

        // Tick the new account, delete the first row, save.
        list->SetToggleValue(true, 2, 0);
        list->SelectRow(0);
        Settle();
        Press(Find<wxButton>(&dialog, "DeleteEmail"));
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"[ ] same@x.test", "[x] new@x.test", "[x] same@x.test"}));
        Press(Find<wxButton>(&dialog, "Save"));
    });
    result = dialog.ShowModal();
    EXPECT_EQ(result, wxID_OK);

    const std::vector<EmailAccount> stored = LoadEmailAccounts();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].Server, "first.example.test");
    EXPECT_FALSE(stored[0].Active);
    EXPECT_EQ(stored[1].Server, "smtp.gmail.com");
    EXPECT_EQ(stored[1].Port, 587);
    EXPECT_EQ(stored[1].Email, "new@x.test");
    EXPECT_EQ(stored[1].Password, "pn");
    EXPECT_TRUE(stored[1].Active);
    EXPECT_EQ(stored[2].Server, "edited.example.test");
    EXPECT_EQ(stored[2].Password, "p2");
    EXPECT_TRUE(stored[2].Active);
    // The file on disk holds protected passwords only.
    const std::string file = EmailFile();
    for (const char* password : {"\"pn\"", "\"p1\"", "\"p2\""})
        EXPECT_EQ(file.find(password), std::string::npos) << file;
}

TEST(EmailDialogsTest, ClosingWithoutSaveLeavesTheFileAsItWas)
{
    ASSERT_TRUE(SaveEmailAccounts({Stored("one.example.test", "a@x.test", "pa", true)}));
    const std::string before = EmailFile();
    EmailSettingsDialog dialog(gui::Frame());
    wxTheApp->CallAfter([&] {
        auto* list = Find<wxDataViewListCtrl>(&dialog, "AccountList");
        list->SelectRow(0);
        Settle();
        Press(Find<wxButton>(&dialog, "DeleteEmail"));
        EXPECT_EQ(list->GetItemCount(), 0);
        dialog.Close();  // the close box
    });
    EXPECT_NE(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(EmailFile(), before);
}

}  // namespace
