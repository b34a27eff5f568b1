#include "core/common/Constants.h"

#include <cstdlib>
#include <string>

namespace {

wxString FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

struct OriginSetting {
    const char* variable;
    const char* real;
};

OriginSetting OriginOf(CloudOrigin origin)
{
    switch (origin) {
    case CloudOrigin::DropboxWeb: return {"HARBELL_DROPBOX_WEB_ORIGIN", "https://www.dropbox.com"};
    case CloudOrigin::DropboxOAuth: return {"HARBELL_DROPBOX_OAUTH_ORIGIN", "https://api.dropboxapi.com"};
    case CloudOrigin::DropboxApi: return {"HARBELL_DROPBOX_API_ORIGIN", "https://api.dropboxapi.com"};
    case CloudOrigin::DropboxContent: return {"HARBELL_DROPBOX_CONTENT_ORIGIN", "https://content.dropboxapi.com"};
    case CloudOrigin::pCloudWeb: return {"HARBELL_PCLOUD_WEB_ORIGIN", "https://my.pcloud.com"};
    case CloudOrigin::pCloudApi: return {"HARBELL_PCLOUD_API_ORIGIN", "https://api.pcloud.com"};
    case CloudOrigin::pCloudToken: return {"HARBELL_PCLOUD_TOKEN_ORIGIN", "https://api.pcloud.com"};
    case CloudOrigin::GoogleAccounts: return {"HARBELL_GOOGLE_ACCOUNTS_ORIGIN", "https://accounts.google.com"};
    case CloudOrigin::GoogleApi: return {"HARBELL_GOOGLE_API_ORIGIN", "https://www.googleapis.com"};
    case CloudOrigin::GoogleToken: return {"HARBELL_GOOGLE_TOKEN_ORIGIN", "https://www.googleapis.com"};
    case CloudOrigin::GoogleOAuth: return {"HARBELL_GOOGLE_OAUTH_ORIGIN", "https://oauth2.googleapis.com"};
    case CloudOrigin::MicrosoftLogin: return {"HARBELL_MICROSOFT_LOGIN_ORIGIN", "https://login.microsoftonline.com"};
    case CloudOrigin::MicrosoftGraph: return {"HARBELL_MICROSOFT_GRAPH_ORIGIN", "https://graph.microsoft.com"};
    }
    return {"", ""};
}

OAuthClientSettings Make(const char* environmentPrefix, CloudOrigin authorizationOrigin, const char* authorization,
                         CloudOrigin tokenOrigin, const char* token, int port)
{
    OAuthClientSettings settings;
    settings.clientId = FromEnvironment((std::string(environmentPrefix) + "_CLIENT_ID").c_str());
    settings.clientSecret = FromEnvironment((std::string(environmentPrefix) + "_CLIENT_SECRET").c_str());
    settings.authorizationEndpoint = GetCloudOrigin(authorizationOrigin) + authorization;
    settings.tokenEndpoint = GetCloudOrigin(tokenOrigin) + token;
    long overridden = 0;
    if (FromEnvironment((std::string(environmentPrefix) + "_REDIRECT_PORT").c_str()).ToLong(&overridden) &&
        overridden > 0 && overridden < 65536)
        port = static_cast<int>(overridden);
    settings.redirectPort = port;
    settings.redirectAddress = wxString::Format("http://127.0.0.1:%d/", port);
    return settings;
}

}  // namespace

wxString GetCloudOrigin(CloudOrigin origin)
{
    const OriginSetting setting = OriginOf(origin);
    wxString value = FromEnvironment(setting.variable);
    while (value.EndsWith("/"))
        value.RemoveLast();
    return value.empty() ? wxString(setting.real) : value;
}

OAuthClientSettings GetOAuthClientSettings(CloudProvider provider)
{
    switch (provider) {
    case CloudProvider::Dropbox:
        return Make("HARBELL_DROPBOX", CloudOrigin::DropboxWeb, "/1/oauth2/authorize", CloudOrigin::DropboxOAuth,
                    "/1/oauth2/token", 6239);
    case CloudProvider::GoogleDrive:
        return Make("HARBELL_GDRIVE", CloudOrigin::GoogleAccounts, "/o/oauth2/v2/auth", CloudOrigin::GoogleToken,
                    "/oauth2/v4/token", 6241);
    case CloudProvider::OneDrive:
        return Make("HARBELL_ONEDRIVE", CloudOrigin::MicrosoftLogin, "/common/oauth2/v2.0/authorize",
                    CloudOrigin::MicrosoftLogin, "/common/oauth2/v2.0/token", 6243);
    case CloudProvider::pCloud:
        return Make("HARBELL_PCLOUD", CloudOrigin::pCloudWeb, "/oauth2/authorize", CloudOrigin::pCloudToken,
                    "/oauth2_token", 6240);
    }
    return {};
}
