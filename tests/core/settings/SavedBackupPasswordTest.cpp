#include <utility>

#include <gtest/gtest.h>

#include "core/settings/ConfigManager.h"
#include "core/settings/SavedBackupPassword.h"
#include "tests/support/FreshManagers.h"

namespace {

// Long enough to live in a buffer of its own rather than inside the string object.
const wxString kSecret = wxString::FromUTF8("correct horse battery staple, pässwörd and then some more");

// The characters at `data` as they are now, read through the original buffer.
bool AllZero(const wxStringCharType* data, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

class SavedBackupPasswordTest : public ::testing::Test {
protected:
    FreshManagers<ConfigManager> m_managers;
};

// A run holds the password as the setting was when it started: a change of the setting
// afterwards reaches only runs that start later.
TEST_F(SavedBackupPasswordTest, ReadTakesTheSettingOnceAndKeepsIt)
{
    EXPECT_TRUE(SavedBackupPassword::Read().empty());

    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, kSecret);
    const SavedBackupPassword started = SavedBackupPassword::Read();
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "changed");

    EXPECT_EQ(started.Text(), kSecret);
    EXPECT_EQ(SavedBackupPassword::Read().Text(), "changed");
    EXPECT_EQ(ConfigManager::Get().GetStringSetting(SettingKey::EncryptedBackupPassword, wxString()), "changed");
}

// Wiping overwrites the characters where they lie, whether the holder wipes it, a move
// leaves it behind or the holder goes away.
TEST_F(SavedBackupPasswordTest, EveryWayOfLettingGoOverwritesTheCharacters)
{
    {
        SavedBackupPassword password(kSecret);
        const wxStringCharType* data = password.Text().wx_str();
        password.Wipe();
        EXPECT_TRUE(password.empty());
        EXPECT_TRUE(AllZero(data, kSecret.length()));
    }
    {
        SavedBackupPassword from(kSecret);
        const wxStringCharType* data = from.Text().wx_str();
        SavedBackupPassword to(std::move(from));
        EXPECT_EQ(to.Text(), kSecret);
        EXPECT_TRUE(from.empty());
        EXPECT_TRUE(AllZero(data, kSecret.length()));
    }
    {
        SavedBackupPassword from(kSecret);
        SavedBackupPassword to(wxString::FromUTF8("an older password that is also rather long"));
        const wxStringCharType* fromData = from.Text().wx_str();
        to = std::move(from);
        EXPECT_EQ(to.Text(), kSecret);
        EXPECT_TRUE(from.empty());
        EXPECT_TRUE(AllZero(fromData, kSecret.length()));
    }
    {
        wxString text = kSecret;
        const wxStringCharType* data = text.wx_str();
        WipeString(text);
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(AllZero(data, kSecret.length()));
    }
}

}  // namespace
