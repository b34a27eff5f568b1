#pragma once

#include <cstdint>

#include <wx/string.h>
#include <wx/translation.h>

// Program-wide constants. Texts are compile-time character arrays, so they are ready
// before any static object is built and safe to read from any thread.

// The maker's site and the identifiers handed to outside services are build settings
// (compile definitions); the defaults keep a development build away from any real service.
#ifndef HARBELL_SITE_ADDRESS
#define HARBELL_SITE_ADDRESS "https://www.harbell.example"
#define HARBELL_SITE_ADDRESS_IS_PLACEHOLDER
#endif
#ifndef HARBELL_SUPPORT_MAIL_ADDRESS
#define HARBELL_SUPPORT_MAIL_ADDRESS ""
#endif
#ifndef HARBELL_ANALYTICS_PROPERTY_ID
#define HARBELL_ANALYTICS_PROPERTY_ID ""
#endif

// Product and version.
inline constexpr char ProductName[] = "Harbell";
inline constexpr uint64_t VersionMajor = 3;
inline constexpr uint64_t VersionMinor = 4;
inline constexpr uint64_t VersionPatch = 2;
inline constexpr uint64_t BuildNumber = 41730;  // updates are offered only for a higher build
inline constexpr char ProgramVersionText[] = "3.4.2";
inline constexpr char BuildRevisionText[] = "Rev: 41730";
inline constexpr char AboutVersionText[] = "3.4.2 Rev: 41730 ";  // the trailing blank is part of it

// File names.
inline constexpr char SettingsFileName[] = "Settings.cfg";
inline constexpr char BackupInfoFileName[] = ".harbellinfo";
inline constexpr char LaunchMarkerFileName[] = "launch.hbl";  // in the program folder

// The maker's site.
#define HARBELL_CAMPAIGN "?utm_source=harbell&utm_medium=app&utm_campaign="
inline constexpr char SiteAddress[] = HARBELL_SITE_ADDRESS;
#ifdef HARBELL_SITE_ADDRESS_IS_PLACEHOLDER
inline constexpr bool SiteAddressIsSet = false;  // the placeholder site has no pages to open
#else
inline constexpr bool SiteAddressIsSet = true;
#endif
inline constexpr char UpdatesManifestAddress[] = HARBELL_SITE_ADDRESS "/updates/updates.xml";
inline constexpr char TranslationsManifestAddress[] = HARBELL_SITE_ADDRESS "/updates/translations.xml";
inline constexpr char HomePageAddress[] = HARBELL_SITE_ADDRESS "/" HARBELL_CAMPAIGN "app-launch";
inline constexpr char HelpPageAddress[] = HARBELL_SITE_ADDRESS "/help/";
inline constexpr char TranslatePageAddress[] = HARBELL_SITE_ADDRESS "/translate/" HARBELL_CAMPAIGN "about-box";
inline constexpr char FaqPageAddress[] = HARBELL_SITE_ADDRESS "/frequently-asked-questions/" HARBELL_CAMPAIGN "app-ribbon";
inline constexpr char SupportPageAddress[] = HARBELL_SITE_ADDRESS "/support/" HARBELL_CAMPAIGN "app-ribbon";
inline constexpr char FeedbackPageAddress[] = HARBELL_SITE_ADDRESS "/submit-feedback/" HARBELL_CAMPAIGN "app-launch";
inline constexpr char PrivacyPolicyAddress[] = HARBELL_SITE_ADDRESS "/privacy-policy/" HARBELL_CAMPAIGN "app-launch";
inline constexpr char FirstRunPrivacyPolicyAddress[] =
    HARBELL_SITE_ADDRESS "/privacy-policy/" HARBELL_CAMPAIGN "first-time-launch";
inline constexpr char CrashReportAddress[] = HARBELL_SITE_ADDRESS "/tools/crashrpt.php";
#undef HARBELL_CAMPAIGN
inline constexpr char SupportMailAddress[] = HARBELL_SUPPORT_MAIL_ADDRESS;
inline constexpr char AnalyticsPropertyId[] = HARBELL_ANALYTICS_PROPERTY_ID;

// Update-check failures.
inline constexpr char UpdateConnectFailedText[] =
    wxTRANSLATE("Failed to connect to the updates URL. Check your internet connection.");
inline constexpr char UpdateRetrieveFailedText[] =
    wxTRANSLATE("Failed to retrieve update. Check your internet connection.");
inline constexpr char UpdateDownloadFailedText[] =
    wxTRANSLATE("Failed to download update. Check your internet connection.");
// What the update check and the newsletter sign-up say in a copy built without their servers.
inline constexpr char NoUpdateServerText[] = wxTRANSLATE("No update server is set for this copy of Harbell.");
inline constexpr char NoNewsletterAddressText[] = wxTRANSLATE("No newsletter address is set for this copy of Harbell.");

// Cloud providers' OAuth 2 clients. The client id and secret never live in the sources
// or the binary: they are read from the environment (HARBELL_<PROVIDER>_CLIENT_ID /
// _CLIENT_SECRET with PROVIDER one of DROPBOX, GDRIVE, ONEDRIVE, PCLOUD) and are empty
// when not set (the sessions then take the app the user entered, core/remote/cloud/CloudApps.h). The numbers are the providers' numbers in the sign-in window.
enum class CloudProvider { Dropbox = 0, pCloud = 1, GoogleDrive = 2, OneDrive = 4 };

// The services' origins (scheme, host and optional port, no trailing slash). Each is a
// setting: the environment variable named in the comment replaces the real one.
enum class CloudOrigin {
    DropboxWeb,         // HARBELL_DROPBOX_WEB_ORIGIN      https://www.dropbox.com
    DropboxOAuth,       // HARBELL_DROPBOX_OAUTH_ORIGIN    https://api.dropboxapi.com
    DropboxApi,         // HARBELL_DROPBOX_API_ORIGIN      https://api.dropboxapi.com
    DropboxContent,     // HARBELL_DROPBOX_CONTENT_ORIGIN  https://content.dropboxapi.com
    pCloudWeb,          // HARBELL_PCLOUD_WEB_ORIGIN       https://my.pcloud.com
    pCloudApi,          // HARBELL_PCLOUD_API_ORIGIN       https://api.pcloud.com
    pCloudToken,        // HARBELL_PCLOUD_TOKEN_ORIGIN     https://api.pcloud.com
    GoogleAccounts,     // HARBELL_GOOGLE_ACCOUNTS_ORIGIN  https://accounts.google.com
    GoogleApi,          // HARBELL_GOOGLE_API_ORIGIN       https://www.googleapis.com
    GoogleToken,        // HARBELL_GOOGLE_TOKEN_ORIGIN     https://www.googleapis.com (code exchange)
    GoogleOAuth,        // HARBELL_GOOGLE_OAUTH_ORIGIN     https://oauth2.googleapis.com (refresh)
    MicrosoftLogin,     // HARBELL_MICROSOFT_LOGIN_ORIGIN  https://login.microsoftonline.com
    MicrosoftGraph,     // HARBELL_MICROSOFT_GRAPH_ORIGIN  https://graph.microsoft.com
};
wxString GetCloudOrigin(CloudOrigin origin);

// Endpoints come from the origins above. The loopback redirect port is the one
// registered with the provider; HARBELL_<PROVIDER>_REDIRECT_PORT replaces it (test runs
// side by side).
struct OAuthClientSettings {
    wxString clientId;
    wxString clientSecret;
    wxString authorizationEndpoint;
    wxString tokenEndpoint;
    int redirectPort = 0;
    wxString redirectAddress;  // http://127.0.0.1:<port>/
};

OAuthClientSettings GetOAuthClientSettings(CloudProvider provider);

// Fragments of the HTML reports, byte for byte.
inline constexpr char HtmlPageEnd[] =
    "\n</body>\n<script>\n    var elements = document.getElementsByClassName('money');\n    for (var i = 0; i < "
    "elements.length; i++) {\n        elements[i].style.textAlign = 'right';\n        if "
    "(elements[i].innerHTML.indexOf('-') > -1) {\n            elements[i].style.color ='#ff0000';\n        }\n    "
    "}\n</script>\n</html>\n";
inline constexpr char HtmlContainerOpen[] = "<div class='container'>\n";
inline constexpr char HtmlRowDivOpen[] = "<div class='row'>\n";
inline constexpr char HtmlWideColumnOpen[] = "<div class='col-xs-2'></div>\n<div class='col-xs-8'>\n";
inline constexpr char HtmlMediumColumnOpen[] = "<div class='col-xs-3'></div>\n<div class='col-xs-6'>\n";
inline constexpr char HtmlDivClose[] = "</div>\n";
inline constexpr char HtmlTableOpen[] = "<table class='table'>\n";
inline constexpr char HtmlSortableTableOpen[] = "<table class='sortable table'>\n";
inline constexpr char HtmlTableClose[] = "</table>\n";
inline constexpr char HtmlHeadOpen[] = "<thead>\n";
inline constexpr char HtmlHeadClose[] = "</thead>\n";
inline constexpr char HtmlBodyOpen[] = "<tbody>\n";
inline constexpr char HtmlBodyClose[] = "</tbody>\n";
inline constexpr char HtmlRowOpen[] = "  <tr>\n";
inline constexpr char HtmlRowOpenWithAttributes[] = "  <tr %s>\n";
inline constexpr char HtmlRowClose[] = "  </tr>\n";
inline constexpr char HtmlCellOpen[] = "    <td%s>";
inline constexpr char HtmlCellClose[] = "</td>\n";
inline constexpr char HtmlHeaderCellOpen[] = "<th%s>";
inline constexpr char HtmlHeaderCellClose[] = "</th>\n";
inline constexpr char HtmlHeading[] = "<center><h%i style=\"font-family : 'Verdana'\">%s</h%i></center>";  // level, text, level
inline constexpr char HtmlRule[] = "<hr size=\"%i\">\n";  // size

