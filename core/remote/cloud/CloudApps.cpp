#include "core/remote/cloud/CloudApps.h"

#include <wx/intl.h>

#include "core/settings/AccountFiles.h"

namespace {

const char* RegistrationPage(CloudProvider provider)
{
    switch (provider) {
    case CloudProvider::Dropbox: return "https://www.dropbox.com/developers/apps";
    case CloudProvider::pCloud: return "https://docs.pcloud.com/my_apps/";
    case CloudProvider::GoogleDrive: return "https://console.cloud.google.com/apis/credentials";
    case CloudProvider::OneDrive: return "https://portal.azure.com/#view/Microsoft_AAD_RegisteredApps";
    }
    return "";
}

wxString Trimmed(wxString text)
{
    return text.Trim(true).Trim(false);
}

// Ids and secrets of the four services are printable ASCII; anything else (a line break
// pasted along, a control character) would end up in a request header or form.
bool IsPrintableAscii(const wxString& text)
{
    for (const wxUniChar c : text)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

}  // namespace

OAuthClientSettings CloudClientSettings(CloudProvider provider)
{
    OAuthClientSettings settings = GetOAuthClientSettings(provider);
    if (!settings.clientId.empty())
        return settings;
    for (const CloudApp& app : LoadCloudApps()) {
        if (app.Service != static_cast<std::int32_t>(provider))
            continue;
        settings.clientId = app.ClientId;
        settings.clientSecret = app.ClientSecret;
    }
    return settings;
}

bool CloudAppNeedsSecret(CloudProvider provider)
{
    return provider == CloudProvider::GoogleDrive || provider == CloudProvider::pCloud;
}

bool IsCloudClientComplete(CloudProvider provider, const OAuthClientSettings& settings)
{
    return !settings.clientId.empty() && (!CloudAppNeedsSecret(provider) || !settings.clientSecret.empty());
}

bool IsCloudAppSet(CloudProvider provider)
{
    return IsCloudClientComplete(provider, CloudClientSettings(provider));
}

wxString CloudServiceName(CloudProvider provider)
{
    switch (provider) {
    case CloudProvider::Dropbox: return "Dropbox";
    case CloudProvider::pCloud: return "pCloud";
    case CloudProvider::GoogleDrive: return "Google Drive";
    case CloudProvider::OneDrive: return "OneDrive";
    }
    return {};
}

wxString CloudAppRegistrationText(CloudProvider provider)
{
    return wxString::Format(wxGetTranslation("Register an app for Harbell at %s and give it the redirect address %s."),
                            RegistrationPage(provider), GetOAuthClientSettings(provider).redirectAddress);
}

wxString CheckCloudApp(CloudProvider provider, const wxString& clientId, const wxString& clientSecret)
{
    const wxString id = Trimmed(clientId);
    const wxString secret = Trimmed(clientSecret);
    if (id.empty())
        return wxString::Format(wxGetTranslation("Enter the app id %s gave your app."), CloudServiceName(provider));
    if (CloudAppNeedsSecret(provider) && secret.empty())
        return wxString::Format(wxGetTranslation("Enter the app secret %s gave your app."),
                                CloudServiceName(provider));
    if (!IsPrintableAscii(id) || !IsPrintableAscii(secret))
        return wxGetTranslation("The app id and secret hold only letters, digits and punctuation, without spaces.");
    return {};
}

bool StoreCloudAppClient(CloudProvider provider, const wxString& clientId, const wxString& clientSecret)
{
    if (!CheckCloudApp(provider, clientId, clientSecret).empty())
        return false;
    CloudApp app;
    app.Service = static_cast<std::int32_t>(provider);
    app.ClientId = Trimmed(clientId);
    app.ClientSecret = Trimmed(clientSecret);
    return StoreCloudApp(app);
}

CloudApp StoredCloudAppClient(CloudProvider provider)
{
    CloudApp stored;
    stored.Service = static_cast<std::int32_t>(provider);
    for (const CloudApp& app : LoadCloudApps())
        if (app.Service == stored.Service)
            stored = app;
    return stored;
}

bool RemoveCloudAppClient(CloudProvider provider)
{
    CloudApp app;
    app.Service = static_cast<std::int32_t>(provider);
    return RemoveCloudApp(app);
}

bool IsCloudAppFromEnvironment(CloudProvider provider)
{
    return !GetOAuthClientSettings(provider).clientId.empty();
}

wxString CloudLinkBlocker(CloudProvider provider, const OAuthClientSettings& settings)
{
    if (IsCloudClientComplete(provider, settings))
        return {};
    return wxString::Format(wxGetTranslation("Error: %s cannot be linked: no app id is set for it. Add the account "
                                             "under Manage Remote Storage Accounts, which asks for one."),
                            CloudServiceName(provider));
}
