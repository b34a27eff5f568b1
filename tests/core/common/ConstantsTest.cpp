#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/common/Constants.h"
#include "core/common/Formatting.h"

TEST(Constants, VersionTexts)
{
    EXPECT_STREQ(ProductName, "Harbell");
    EXPECT_EQ(wxString(ProgramVersionText),
              NumberToString(VersionMajor) + "." + NumberToString(VersionMinor) + "." + NumberToString(VersionPatch));
    EXPECT_EQ(wxString(BuildRevisionText), "Rev: " + NumberToString(BuildNumber));
    EXPECT_EQ(wxString(AboutVersionText), wxString(ProgramVersionText) + " " + BuildRevisionText + " ");
    EXPECT_STREQ(AboutVersionText, "3.4.2 Rev: 41730 ");
    EXPECT_EQ(BuildNumber, 41730u);
}

TEST(Constants, FileNamesAndAddresses)
{
    EXPECT_STREQ(SettingsFileName, "Settings.cfg");
    EXPECT_STREQ(BackupInfoFileName, ".harbellinfo");
    EXPECT_STREQ(LaunchMarkerFileName, "launch.hbl");

    const std::string site = SiteAddress;
    EXPECT_EQ(site.rfind("https://", 0), 0u);
    const std::string campaign = "?utm_source=harbell&utm_medium=app&utm_campaign=";
    const struct {
        const char* name;
        const char* address;
        std::string path;
    } kAddresses[] = {
        {"updates", UpdatesManifestAddress, "/updates/updates.xml"},
        {"translations", TranslationsManifestAddress, "/updates/translations.xml"},
        {"home", HomePageAddress, "/" + campaign + "app-launch"},
        {"help", HelpPageAddress, "/help/"},
        {"translate", TranslatePageAddress, "/translate/" + campaign + "about-box"},
        {"faq", FaqPageAddress, "/frequently-asked-questions/" + campaign + "app-ribbon"},
        {"support", SupportPageAddress, "/support/" + campaign + "app-ribbon"},
        {"feedback", FeedbackPageAddress, "/submit-feedback/" + campaign + "app-launch"},
        {"privacy", PrivacyPolicyAddress, "/privacy-policy/" + campaign + "app-launch"},
        {"crash reports", CrashReportAddress, "/tools/crashrpt.php"},
    };
    for (const auto& c : kAddresses) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.address, site + c.path);
    }
}

TEST(Constants, OAuthClientsUseTheirOwnLoopbackPortsAndNoBuiltInSecrets)
{
    const struct {
        CloudProvider provider;
        const char* prefix;
        int port;
        const char* authorizationPath;
        const char* tokenPath;
    } kProviders[] = {
        {CloudProvider::Dropbox, "HARBELL_DROPBOX", 6239, "/1/oauth2/authorize", "/1/oauth2/token"},
        {CloudProvider::pCloud, "HARBELL_PCLOUD", 6240, "/oauth2/authorize", "/oauth2_token"},
        {CloudProvider::GoogleDrive, "HARBELL_GDRIVE", 6241, "/o/oauth2/v2/auth", "/oauth2/v4/token"},
        {CloudProvider::OneDrive, "HARBELL_ONEDRIVE", 6243, "/common/oauth2/v2.0/authorize",
         "/common/oauth2/v2.0/token"},
    };
    for (const auto& c : kProviders) {
        SCOPED_TRACE(c.prefix);
        const std::string id = std::string(c.prefix) + "_CLIENT_ID";
        const std::string secret = std::string(c.prefix) + "_CLIENT_SECRET";
        unsetenv(id.c_str());
        unsetenv(secret.c_str());
        OAuthClientSettings settings = GetOAuthClientSettings(c.provider);
        EXPECT_EQ(settings.redirectPort, c.port);
        EXPECT_EQ(settings.redirectAddress, wxString::Format("http://127.0.0.1:%d/", c.port));
        EXPECT_TRUE(settings.authorizationEndpoint.EndsWith(c.authorizationPath));
        EXPECT_TRUE(settings.tokenEndpoint.EndsWith(c.tokenPath));
        EXPECT_TRUE(settings.authorizationEndpoint.StartsWith("https://"));
        EXPECT_TRUE(settings.clientId.empty());
        EXPECT_TRUE(settings.clientSecret.empty());

        setenv(id.c_str(), "client-id", 1);
        setenv(secret.c_str(), "client-secret", 1);
        settings = GetOAuthClientSettings(c.provider);
        EXPECT_EQ(settings.clientId, "client-id");
        EXPECT_EQ(settings.clientSecret, "client-secret");
        unsetenv(id.c_str());
        unsetenv(secret.c_str());
    }
}

TEST(Constants, HtmlFragmentsByteForByte)
{
    const std::string pageEnd = R"(
</body>
<script>
    var elements = document.getElementsByClassName('money');
    for (var i = 0; i < elements.length; i++) {
        elements[i].style.textAlign = 'right';
        if (elements[i].innerHTML.indexOf('-') > -1) {
            elements[i].style.color ='#ff0000';
        }
    }
</script>
</html>
)";
    EXPECT_EQ(HtmlPageEnd, pageEnd);
    const struct {
        const char* name;
        const char* value;
        std::string expected;
    } kFragments[] = {
        {"container", HtmlContainerOpen, "<div class='container'>\n"},
        {"row div", HtmlRowDivOpen, "<div class='row'>\n"},
        {"wide column", HtmlWideColumnOpen, "<div class='col-xs-2'></div>\n<div class='col-xs-8'>\n"},
        {"medium column", HtmlMediumColumnOpen, "<div class='col-xs-3'></div>\n<div class='col-xs-6'>\n"},
        {"div close", HtmlDivClose, "</div>\n"},
        {"table", HtmlTableOpen, "<table class='table'>\n"},
        {"sortable table", HtmlSortableTableOpen, "<table class='sortable table'>\n"},
        {"table close", HtmlTableClose, "</table>\n"},
        {"thead", HtmlHeadOpen, "<thead>\n"},
        {"thead close", HtmlHeadClose, "</thead>\n"},
        {"tbody", HtmlBodyOpen, "<tbody>\n"},
        {"tbody close", HtmlBodyClose, "</tbody>\n"},
        {"tr", HtmlRowOpen, "  <tr>\n"},
        {"tr with attributes", HtmlRowOpenWithAttributes, "  <tr %s>\n"},
        {"tr close", HtmlRowClose, "  </tr>\n"},
        {"td", HtmlCellOpen, "    <td%s>"},
        {"td close", HtmlCellClose, "</td>\n"},
        {"th", HtmlHeaderCellOpen, "<th%s>"},
        {"th close", HtmlHeaderCellClose, "</th>\n"},
        {"heading", HtmlHeading, "<center><h%i style=\"font-family : 'Verdana'\">%s</h%i></center>"},
        {"rule", HtmlRule, "<hr size=\"%i\">\n"},
    };
    for (const auto& c : kFragments) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.expected);
    }
    EXPECT_EQ(wxString::Format(HtmlHeading, 2, "Report", 2),
              "<center><h2 style=\"font-family : 'Verdana'\">Report</h2></center>");
}

TEST(Constants, UpdateTexts)
{
    EXPECT_STREQ(UpdateConnectFailedText, "Failed to connect to the updates URL. Check your internet connection.");
    EXPECT_STREQ(UpdateRetrieveFailedText, "Failed to retrieve update. Check your internet connection.");
    EXPECT_STREQ(UpdateDownloadFailedText, "Failed to download update. Check your internet connection.");
}
