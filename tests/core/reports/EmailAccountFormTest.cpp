#include <gtest/gtest.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/reports/EmailAccountForm.h"
#include "core/settings/AccountFiles.h"
#include "tests/core/reports/ReportsTestSupport.h"

namespace {

EmailAccount Account(const char* email, bool active, const char* server = "smtp.example.test", int port = 587)
{
    EmailAccount account;
    account.Server = server;
    account.Port = port;
    account.Email = email;
    account.Password = W("pässword of ") + email;
    account.Active = active;
    return account;
}

std::vector<wxString> Emails(const EmailAccountList& list)
{
    std::vector<wxString> emails;
    for (const EmailAccount& account : list.Accounts())
        emails.push_back(account.Email + (account.Active ? " [x]" : " [ ]"));
    return emails;
}

TEST(EmailAccountFormTest, SaveNeedsFourFilledBoxesAndAPortFromOneTo65535)
{
    struct Case {
        const char* name;
        EmailAccountForm form;
        bool canSave;
        std::int32_t port;
    };
    const Case cases[] = {
        {"complete", {"smtp.example.test", "587", "a@x.test", "pw"}, true, 587},
        {"lowest port", {"smtp.example.test", "1", "a@x.test", "pw"}, true, 1},
        {"highest port", {"smtp.example.test", "65535", "a@x.test", "pw"}, true, 65535},
        {"no server", {"", "587", "a@x.test", "pw"}, false, 587},
        {"no address", {"smtp.example.test", "587", "", "pw"}, false, 587},
        {"no password", {"smtp.example.test", "587", "a@x.test", ""}, false, 587},
        {"no port", {"smtp.example.test", "", "a@x.test", "pw"}, false, 0},
        {"port 0, as a new account shows", {"smtp.example.test", "0", "a@x.test", "pw"}, false, 0},
        {"port above 65535", {"smtp.example.test", "65536", "a@x.test", "pw"}, false, 0},
        {"port with letters", {"smtp.example.test", "58x7", "a@x.test", "pw"}, false, 0},
        {"port with a blank", {"smtp.example.test", "587 ", "a@x.test", "pw"}, false, 0},
        {"negative port", {"smtp.example.test", "-25", "a@x.test", "pw"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.form.CanSave(), c.canSave);
        EXPECT_EQ(c.form.PortNumber(), c.port);
    }
}

TEST(EmailAccountFormTest, PresetsSetServerAndPortAndLeaveTheRest)
{
    const auto& presets = EmailProviderPresets();
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_STREQ(presets[0].name, "Gmail");
    EXPECT_STREQ(presets[1].name, "Yahoo Mail");
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        EmailAccountForm form{"old.example.test", "25", "me@x.test", "pw"};
        form.ApplyPreset(index);
        EXPECT_EQ(form.server, presets[static_cast<std::size_t>(index)].server);
        EXPECT_EQ(form.port, "587");
        EXPECT_EQ(form.email, "me@x.test");
        EXPECT_EQ(form.password, "pw");
    }
    EmailAccountForm form{"old.example.test", "25", "me@x.test", "pw"};
    form.ApplyPreset(2);
    EXPECT_EQ(form.server, "old.example.test");
}

TEST(EmailAccountFormTest, FormRoundTripsAnAccountAsTyped)
{
    EmailAccount stored = Account(" a@x.test ", true);
    EmailAccountForm form = EmailAccountForm::From(stored);
    EXPECT_EQ(form.port, "587");
    EXPECT_EQ(EmailAccountForm::From(EmailAccount{}).port, "0");
    form.server = "mail.example.test";
    EmailAccount saved = stored;
    form.SaveInto(saved);
    EXPECT_EQ(saved.Server, "mail.example.test");
    EXPECT_EQ(saved.Email, " a@x.test ");  // no trimming
    EXPECT_EQ(saved.Password, stored.Password);
    EXPECT_EQ(saved.Port, 587);
    EXPECT_TRUE(saved.Active);
}

TEST(EmailAccountListTest, RowsAreAccountsEvenWhenTwoShareAnAddress)
{
    EmailAccountList list({Account("a@x.test", true, "one.example.test"), Account("same@x.test", false, "first"),
                           Account("same@x.test", true, "second")});
    list.Add(Account("new@x.test", true));
    EXPECT_EQ(Emails(list), (std::vector<wxString>{"a@x.test [x]", "same@x.test [ ]", "same@x.test [x]",
                                                   "new@x.test [ ]"}));

    // Editing the second of two same-address rows keeps the first one and its data.
    EmailAccount edited = list.Accounts()[2];
    edited.Server = "edited";
    ASSERT_TRUE(list.Edit(2, edited));
    EXPECT_EQ(Emails(list), (std::vector<wxString>{"a@x.test [x]", "same@x.test [ ]", "new@x.test [ ]",
                                                   "same@x.test [x]"}));
    EXPECT_EQ(list.Accounts()[1].Server, "first");
    EXPECT_EQ(list.Accounts()[3].Server, "edited");

    // A tick set on the row before editing travels with the edited account.
    ASSERT_TRUE(list.SetActive(0, false));
    ASSERT_TRUE(list.Edit(0, list.Accounts()[0]));
    EXPECT_FALSE(list.Accounts().back().Active);

    ASSERT_TRUE(list.Remove(0));
    EXPECT_EQ(Emails(list), (std::vector<wxString>{"new@x.test [ ]", "same@x.test [x]", "a@x.test [ ]"}));
    EXPECT_EQ(list.Accounts()[1].Server, "edited");
    EXPECT_FALSE(list.Remove(3));
    EXPECT_FALSE(list.Edit(3, edited));
    EXPECT_FALSE(list.SetActive(3, true));
}

TEST(EmailAccountListTest, SaveWritesTheWholeListWithProtectedPasswordsOnly)
{
    SandboxHome home;
    EmailAccountList list = EmailAccountList::Load();
    EXPECT_EQ(list.Count(), 0u);
    list.Add(Account("a@x.test", false));
    list.Add(Account("b@x.test", false));
    list.SetActive(1, true);
    ASSERT_TRUE(list.Save());

    const std::vector<EmailAccount> stored = LoadEmailAccounts();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Email, "a@x.test");
    EXPECT_FALSE(stored[0].Active);
    EXPECT_TRUE(stored[1].Active);
    EXPECT_EQ(stored[1].Password, W("pässword of b@x.test"));
    const std::string file = ReadFile(ToFsPath(GetSettingsFolder() + "email.cfg"));
    EXPECT_EQ(file.find("pässword"), std::string::npos) << file;
    EXPECT_EQ(file.find("p&#228;ssword"), std::string::npos) << file;
}

}  // namespace
