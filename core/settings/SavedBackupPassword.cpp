#include "core/settings/SavedBackupPassword.h"

#include <string.h>

#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"

void WipeString(wxString& text)
{
#if wxUSE_UNICODE_WCHAR && wxUSE_STL_BASED_WXSTRING
    // Each wxString owns its std::wstring buffer here, so no other copy is touched.
    if (!text.empty())
        explicit_bzero(const_cast<wxStringCharType*>(text.wx_str()), text.length() * sizeof(wxStringCharType));
#else
    for (wxString::iterator it = text.begin(); it != text.end(); ++it)
        *it = ' ';
#endif
    text.clear();
}

SavedBackupPassword SavedBackupPassword::Read()
{
    return SavedBackupPassword(ConfigManager::Get().GetStringSetting(SettingKey::EncryptedBackupPassword, wxString()));
}

SavedBackupPassword::SavedBackupPassword(SavedBackupPassword&& other) noexcept : m_Text(other.m_Text)
{
    other.Wipe();
}

SavedBackupPassword& SavedBackupPassword::operator=(SavedBackupPassword&& other) noexcept
{
    if (this != &other) {
        Wipe();
        m_Text = other.m_Text;
        other.Wipe();
    }
    return *this;
}

void SavedBackupPassword::Wipe()
{
    WipeString(m_Text);
}
