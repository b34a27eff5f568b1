#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/app/HttpsTransfer.h"
#include "core/app/UpdateChecker.h"
#include "core/app/UpdateDownload.h"
#include "core/common/PercentEncoding.h"
#include "core/common/Sha1.h"
#include "core/common/Utf8.h"
#include "core/crypto/Sha256.h"
#include "tests/core/app/AppTestSupport.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Sha256Hex(const std::string& bytes)
{
    std::uint8_t digest[kSha256Size];
    Sha256(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

std::string Manifest(const std::string& revision, const std::string& mirror, const std::string& size,
                     const std::string& sha256, const std::string& fileVersion = "<FileVersion major=\"1\" minor=\"8\"/>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Harbell>" + fileVersion +
           "<Update><Version major=\"3\" minor=\"5\" build=\"38500\" revision=\"" + revision +
           "\" status=\"stable\" date=\"2\" month=\"3\" year=\"2027\"/><Mirror updateurl=\"" + mirror +
           "\"/><Size payload=\"" + size + "\" sha256=\"" + sha256 +
           "\"/><ReleaseNotes notes=\"New:\"/><ReleaseNotes notes=\"Faster start\"/></Update></Harbell>";
}

const std::string kDigest(64, 'a');

TEST(UpdateManifestTest, OnlyACheckableUpdaterIsOffered)
{
    const struct {
        const char* name;
        std::string xml;
        bool accepted;
    } kCases[] = {
        {"complete", Manifest("41731", "https://h.test/u", "10", kDigest), true},
        {"no FileVersion is judged by the rest", Manifest("1", "https://h.test/u", "10", kDigest, ""), true},
        {"FileVersion 1.7", Manifest("41731", "https://h.test/u", "10", kDigest, "<FileVersion major=\"1\" minor=\"7\"/>"), false},
        {"plain http mirror", Manifest("41731", "http://h.test/u", "10", kDigest), false},
        {"no digest", Manifest("41731", "https://h.test/u", "10", ""), false},
        {"short digest", Manifest("41731", "https://h.test/u", "10", std::string(63, 'a')), false},
        {"no size", Manifest("41731", "https://h.test/u", "", kDigest), false},
        {"no mirror", "<R><Update><Version revision=\"41731\"/><Size payload=\"5\" sha256=\"" + kDigest + "\"/></Update></R>", false},
        {"not XML", "<R><Update>", false},
        {"300,000 levels deep", NestedXml("R", 300000), false},
        {"past 1 MiB", Manifest("41731", "https://h.test/u", "10", kDigest, "<!--" + std::string(1 << 20, 'x') + "-->"),
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        UpdateInfo info;
        EXPECT_EQ(UpdateChecker::ParseUpdateManifest(c.xml, info), c.accepted);
    }
    UpdateInfo info;
    ASSERT_TRUE(UpdateChecker::ParseUpdateManifest(Manifest("41731", "https://h.test/u", "10", kDigest), info));
    EXPECT_EQ(info.m_Major, 3);
    EXPECT_EQ(info.m_Minor, 5);
    EXPECT_EQ(info.m_Build, 38500);
    EXPECT_EQ(info.m_Revision, 41731);
    EXPECT_EQ(info.m_Year, 2027);
    EXPECT_EQ(info.m_Status, "stable");
    EXPECT_EQ(info.m_Notes, (std::vector<wxString>{"New:", "Faster start"}));

    const struct {
        const char* version;
        bool accepted;
    } kTranslationVersions[] = {{"major=\"2\" minor=\"0\"", true}, {"major=\"2\" minor=\"1\"", false},
                                {"major=\"1\" minor=\"5\"", true}};
    for (const auto& v : kTranslationVersions) {
        SCOPED_TRACE(v.version);
        std::vector<TranslationEntry> entries;
        const std::string xml = std::string("<T><FileVersion ") + v.version +
                                "/><Update><German url=\"https://h.test/de.mo\" signature=\"x\"/><Klingon url=\"u\"/></Update></T>";
        EXPECT_EQ(UpdateChecker::ParseTranslationsManifest(xml, entries), v.accepted);
        if (v.accepted) {
            EXPECT_EQ(entries.size(), 1u);
        }
    }
}

// Every byte value, in order: only ALPHA, DIGIT and "-._~" stay, the rest is %XX in capitals.
const char kEveryBytePercentEncoded[] =
    "%00%01%02%03%04%05%06%07%08%09%0A%0B%0C%0D%0E%0F%10%11%12%13%14%15%16%17%18%19%1A%1B%1C%1D%1E%1F"
    "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C-.%2F0123456789%3A%3B%3C%3D%3E%3F%40ABCDEFGHIJKLMNOPQRSTU"
    "VWXYZ%5B%5C%5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~%7F%80%81%82%83%84%85%86%87%88%89%8A%8B"
    "%8C%8D%8E%8F%90%91%92%93%94%95%96%97%98%99%9A%9B%9C%9D%9E%9F%A0%A1%A2%A3%A4%A5%A6%A7%A8%A9%AA%AB"
    "%AC%AD%AE%AF%B0%B1%B2%B3%B4%B5%B6%B7%B8%B9%BA%BB%BC%BD%BE%BF%C0%C1%C2%C3%C4%C5%C6%C7%C8%C9%CA%CB"
    "%CC%CD%CE%CF%D0%D1%D2%D3%D4%D5%D6%D7%D8%D9%DA%DB%DC%DD%DE%DF%E0%E1%E2%E3%E4%E5%E6%E7%E8%E9%EA%EB"
    "%EC%ED%EE%EF%F0%F1%F2%F3%F4%F5%F6%F7%F8%F9%FA%FB%FC%FD%FE%FF";

std::string EveryByte()
{
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

TEST(HttpsTransferTest, FormFieldsArePercentEncoded)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Ann&EMAIL=x@y", "Ann%26EMAIL%3Dx%40y"},
        {"a b+c~d", "a%20b%2Bc~d"},
        {"Jürgen", "J%C3%BCrgen"},
        {"", ""},
        {std::string("a\0b", 3), "a%00b"},
        {"100%", "100%25"},
        {"%41", "%2541"},
        {"!*'();:@&=+$,/?#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D"},
        {EveryByte(), kEveryBytePercentEncoded},
    };
    for (const auto& [text, encoded] : cases) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(PercentEncode(text), encoded);
    }
}

class UpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_server = HttpsTestServer::Start(m_dir / "www", error);
        ASSERT_TRUE(m_server) << error;
        m_options.baseAddress = m_server->Base();
        m_options.transfer.caFile = m_server->CaFile();
        m_options.transfer.stallTime = std::chrono::seconds(2);
        m_options.userLocales = wxString::FromUTF8((m_dir / "user-locales/").string());
        m_options.programLocales = wxString::FromUTF8((m_dir / "program-locales/").string());
    }
    fs::path Www() const { return m_dir / "www"; }
    UpdateInfo Offer(const std::string& file, const std::string& content, const std::string& route = "")
    {
        UpdateInfo info;
        info.m_Mirrors = {wxString::FromUTF8(m_server->Base() + route + "/" + file)};
        info.m_PayloadSize = static_cast<std::int32_t>(content.size());
        info.m_Sha256 = Sha256Hex(content);
        return info;
    }

    SandboxHome m_home;
    QueuesCleared m_queues;
    TempDir m_dir;
    std::unique_ptr<HttpsTestServer> m_server;
    UpdateCheckerOptions m_options;
};

TEST_F(UpdateServerTest, ANewerRevisionIsQueuedAndTheSameOneIsNot)
{
    const std::string updater = "#!/bin/sh\nexit 0\n";
    const std::string sha = Sha256Hex(updater);
    for (const char* revision : {"41730", "41731"}) {
        SCOPED_TRACE(revision);
        WriteFile(Www() / "updates" / "updates.xml",
                  Manifest(revision, m_server->Base() + "/HarbellUpdate", std::to_string(updater.size()), sha));
        EXPECT_EQ(UpdateChecker(m_options).RunUpdateCheck(), std::string(revision) == "41731");
    }
    const std::optional<UpdateInfo> queued = BackupEngine::Get().m_UpdateQueue.TryPop();
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->m_Sha256, sha);
    EXPECT_TRUE(BackupEngine::Get().m_UpdateQueue.Empty());

    // No server configured, an error status, a missing manifest: no offer.
    UpdateCheckerOptions none = m_options;
    none.baseAddress.clear();
    EXPECT_FALSE(UpdateChecker(none).RunUpdateCheck());
    none.baseAddress = m_server->Base() + "/status/500";
    EXPECT_FALSE(UpdateChecker(none).RunUpdateCheck());
    fs::remove(Www() / "updates" / "updates.xml");
    EXPECT_FALSE(UpdateChecker(m_options).RunUpdateCheck());
}

TEST_F(UpdateServerTest, AGoodUpdaterIsDownloadedPrivatelyAndStarted)
{
    const fs::path marker = m_dir / "updater-started";
    const std::string updater = "#!/bin/sh\necho started > '" + marker.string() + "'\n";
    WriteFile(Www() / "HarbellUpdate", updater);
    const UpdateInfo info = Offer("HarbellUpdate", updater);

    std::uint64_t lastProgress = 0;
    const UpdateDownload download = DownloadUpdater(info, m_options.transfer, [&](std::uint64_t now, std::uint64_t) {
        lastProgress = now;
        return true;
    });
    ASSERT_TRUE(download.Ok()) << download.message;
    EXPECT_EQ(lastProgress, updater.size());
    const fs::path folder = fs::path(download.path).parent_path();
    struct stat folderStat {};
    ASSERT_EQ(::stat(folder.c_str(), &folderStat), 0);
    EXPECT_EQ(folderStat.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadFile(download.path), updater);

    wxString error;
    ASSERT_TRUE(StartVerifiedUpdater(info, download.path, error)) << error;
    // The shell makes the file before it writes the line: wait for the line itself.
    const auto written = [&] {
        std::error_code ec;
        return fs::exists(marker, ec) && ReadFile(marker) == "started\n";
    };
    for (int i = 0; i < 500 && !written(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile(marker), "started\n");
    DiscardUpdater(download.path);
    EXPECT_FALSE(fs::exists(folder));

    // A second download gets a folder of its own.
    const UpdateDownload again = DownloadUpdater(info, m_options.transfer);
    ASSERT_TRUE(again.Ok());
    EXPECT_NE(again.path, download.path);
    // The file changed after the check: it is not started.
    WriteFile(again.path, "#!/bin/sh\necho swapped > '" + marker.string() + "'\n");
    fs::remove(marker);
    EXPECT_FALSE(StartVerifiedUpdater(info, again.path, error));
    EXPECT_FALSE(fs::exists(again.path));
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(UpdateServerTest, BadDigestTruncatedStalledAndMissingDownloadsAreRefused)
{
    const std::string updater = RandomBytes(100000, 9);
    WriteFile(Www() / "HarbellUpdate", updater);
    UpdateInfo wrongDigest = Offer("HarbellUpdate", updater);
    wrongDigest.m_Sha256 = Sha256Hex(updater + "x");
    const struct {
        const char* name;
        UpdateInfo info;
        UpdateDownloadError error;
        const char* words;
    } kCases[] = {
        {"bad digest", wrongDigest, UpdateDownloadError::WrongDigest, "does not match its published digest"},
        {"truncated", Offer("HarbellUpdate", updater, "/truncate"), UpdateDownloadError::Truncated, "incomplete"},
        {"stalled", Offer("HarbellUpdate", updater, "/stall"), UpdateDownloadError::Stalled, "stopped sending"},
        {"missing", Offer("Nothing", updater), UpdateDownloadError::Transfer, "could not be downloaded"},
        {"longer than announced", Offer("HarbellUpdate", updater.substr(0, 5000)), UpdateDownloadError::Truncated,
         "incomplete"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const UpdateDownload download = DownloadUpdater(c.info, m_options.transfer);
        EXPECT_EQ(download.error, c.error);
        EXPECT_NE(download.message.find(c.words), wxString::npos) << download.message;
        EXPECT_TRUE(download.path.empty());
    }
}

TEST_F(UpdateServerTest, CataloguesAreReplacedOnlyWhenTheirSignatureMatches)
{
    WriteFile(m_dir / "program-locales" / "de" / "de_DE.mo", "old german");
    WriteFile(m_dir / "program-locales" / "fr" / "fr_FR.mo", "old french");
    WriteFile(Www() / "de.mo", "new german");
    WriteFile(Www() / "fr.mo", "new french");
    WriteFile(Www() / "it.mo", "new italian");
    Sha1 sha;
    const std::string german = sha.HashText("new german");
    const std::string italian = sha.HashText("new italian");
    WriteFile(Www() / "updates" / "translations.xml",
              "<T><FileVersion major=\"1\" minor=\"0\"/><Update>"
              "<German url=\"" + m_server->Base() + "/de.mo\" signature=\"" + german + "\"/>"
              "<French url=\"" + m_server->Base() + "/fr.mo\" signature=\"" + std::string(40, '0') + "\"/>"
              "<Italian url=\"" + m_server->Base() + "/it.mo\" signature=\"" + italian + "\"/>"
              "</Update></T>");
    EXPECT_EQ(UpdateChecker(m_options).RunTranslationsCheck(), 1);
    EXPECT_EQ(ReadFile(m_dir / "user-locales" / "de" / "de_DE.mo"), "new german");
    EXPECT_FALSE(fs::exists(m_dir / "user-locales" / "fr" / "fr_FR.mo")) << "a wrong signature replaces nothing";
    EXPECT_FALSE(fs::exists(m_dir / "user-locales" / "it")) << "a catalogue is never added";
    EXPECT_EQ(ReadFile(m_dir / "program-locales" / "de" / "de_DE.mo"), "old german");
    EXPECT_EQ(UpdateChecker(m_options).RunTranslationsCheck(), 0) << "already current";
}

// An answer read into memory that never ends stops at the text limit, with the limit in
// its message, whatever the options allow; the update check then offers nothing.
TEST_F(UpdateServerTest, EndlessTextAnswersStopAtTheTextLimit)
{
    const std::string endless = m_server->Base() + "/endless";
    HttpsOptions options = m_options.transfer;
    options.maxBytes = std::uint64_t{1} << 30;
    struct Case {
        const char* name;
        std::function<HttpsResult(std::string&)> request;
    };
    const Case kCases[] = {
        {"a text download", [&](std::string& body) { return HttpsGetText(endless + "/updates.xml", body, options); }},
        {"a form's answer",
         [&](std::string& body) {
             return HttpsPostForm(endless + "/subscribe", {{"EMAIL", "a@b.test"}}, options, &body);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string body;
        const HttpsResult result = c.request(body);
        EXPECT_EQ(result.error, HttpsError::TooLarge);
        EXPECT_LE(body.size(), kHttpsTextLimit);
        EXPECT_NE(result.message.find("is larger than 16 MiB"), std::string::npos) << result.message;
    }
    m_options.baseAddress = endless;
    EXPECT_FALSE(UpdateChecker(m_options).RunUpdateCheck());
    EXPECT_FALSE(BackupEngine::Get().m_UpdateQueue.TryPop());
}

TEST_F(UpdateServerTest, AFormPostSucceedsOnlyOnASuccessStatus)
{
    HttpsOptions options = m_options.transfer;
    const HttpsResult posted =
        HttpsPostForm(m_server->Base() + "/subscribe", {{"EMAIL", "a@b.test"}, {"FNAME", "Ann&EMAIL=x"}}, options);
    ASSERT_TRUE(posted.Ok()) << posted.message;
    EXPECT_EQ(ReadFile(Www() / "posted.txt"), "EMAIL=a%40b.test&FNAME=Ann%26EMAIL%3Dx\n");
    WriteFile(Www() / "post-status", "500");
    const HttpsResult refused = HttpsPostForm(m_server->Base() + "/subscribe", {{"EMAIL", "a@b.test"}}, options);
    EXPECT_EQ(refused.error, HttpsError::Status);
    EXPECT_EQ(HttpsPostForm("http://127.0.0.1:1/x", {}, options).error, HttpsError::NotHttps);
}

}  // namespace
