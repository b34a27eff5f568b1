#include "core/common/Constants.h"

#include <cstdlib>
#include <string>

namespace {

wxString FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

OAuthClientSettings Make(const char* environmentPrefix, const char* authorization, const char* token, int port)
{
    OAuthClientSettings settings;
    settings.clientId = FromEnvironment((std::string(environmentPrefix) + "_CLIENT_ID").c_str());
    settings.clientSecret = FromEnvironment((std::string(environmentPrefix) + "_CLIENT_SECRET").c_str());
    settings.authorizationEndpoint = authorization;
    settings.tokenEndpoint = token;
    settings.redirectPort = port;
    settings.redirectAddress = wxString::Format("http://127.0.0.1:%d/", port);
    return settings;
}

}  // namespace

OAuthClientSettings GetOAuthClientSettings(CloudProvider provider)
{
    switch (provider) {
    case CloudProvider::Dropbox:
        return Make("HARBELL_DROPBOX", "https://www.dropbox.com/1/oauth2/authorize",
                    "https://api.dropboxapi.com/1/oauth2/token", 6239);
    case CloudProvider::GoogleDrive:
        return Make("HARBELL_GDRIVE", "https://accounts.google.com/o/oauth2/v2/auth",
                    "https://www.googleapis.com/oauth2/v4/token", 6241);
    case CloudProvider::OneDrive:
        return Make("HARBELL_ONEDRIVE", "https://login.microsoftonline.com/common/oauth2/v2.0/authorize",
                    "https://login.microsoftonline.com/common/oauth2/v2.0/token", 6243);
    case CloudProvider::pCloud:
        return Make("HARBELL_PCLOUD", "https://my.pcloud.com/oauth2/authorize", "https://api.pcloud.com/oauth2_token",
                    6240);
    }
    return {};
}
