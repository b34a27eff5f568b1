#include <gtest/gtest.h>

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <set>

#include "core/foundation/Logger.h"
#include "core/foundation/UsageEvents.h"
#include "core/reports/MailFailureText.h"
#include "core/reports/MimeEncoding.h"
#include "core/reports/PdfMailReports.h"
#include "core/reports/PrintLogToPdf.h"
#include "core/reports/wxEmailMessage.h"
#include "core/reports/wxMailer.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeNetworkStatus.h"
#include "tests/core/reports/MailTestSupport.h"
#include "tests/core/reports/ReportsTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// What Python's email package reads from a mail (tests/core/reports/read_mail.py).
struct ParsedMail {
    std::map<std::string, std::string> fields;
    std::vector<std::pair<std::string, std::string>> texts;  // charset, text
    struct Attachment {
        std::string filename;
        std::size_t size = 0;
        std::string sha256;
    };
    std::vector<Attachment> attachments;
};

std::string Unescape(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return out;
}

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = line.find(separator); at != std::string::npos; at = line.find(separator, start)) {
        parts.push_back(line.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(line.substr(start));
    return parts;
}

ParsedMail ReadMail(const fs::path& eml)
{
    const ToolResult result =
        RunTool({Python(), ProjectSourceDir() + "/tests/core/reports/read_mail.py", eml.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    ParsedMail mail;
    for (const std::string& line : Split(result.output, '\n')) {
        const std::vector<std::string> parts = Split(line, '\t');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "text" && parts.size() == 3)
            mail.texts.emplace_back(parts[1], Unescape(parts[2]));
        else if (parts[0] == "attachment" && parts.size() == 4)
            mail.attachments.push_back({Unescape(parts[1]), std::stoul(parts[2]), parts[3]});
        else
            mail.fields[parts[0]] = Unescape(parts[1]);
    }
    return mail;
}

std::string Sha256Of(const fs::path& file)
{
    const ToolResult result = RunTool({"sha256sum", file.string()});
    return result.output.substr(0, 64);
}

fs::path SavePayload(const wxEmailMessage& message, const fs::path& path)
{
    WriteFile(path, message.Payload());
    return path;
}

std::vector<std::string> HeaderNames(const std::string& payload)
{
    std::vector<std::string> names;
    const std::size_t end = payload.find("\r\n\r\n");
    for (const std::string& line : Split(payload.substr(0, end), '\n')) {
        if (line.empty() || line[0] == ' ')
            continue;  // a folded continuation
        names.push_back(line.substr(0, line.find(':')));
    }
    return names;
}

// Records the usage events that reach the statistics seam.
class RecordingUsageEvents final : public UsageEvents {
public:
    void SendEvent(const wxString& action, const wxString& category, int value) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Events.push_back(wxString::Format("%s|%s|%d", action, category, value).utf8_string());
    }
    std::vector<std::string> Events() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Events;
    }

private:
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Events;
};

class MessageTest : public ::testing::Test {
protected:
    TempDir m_temp;
    FakeClock m_clock{wxDateTime(5, wxDateTime::Mar, 2026, 9, 7, 0)};
    ScopedInstance<Clock> m_useClock{m_clock};
};

TEST_F(MessageTest, HeadersComeInOrderAndPythonReadsEveryPartBack)
{
    WriteFile(m_temp / "Job_Full_Backup.pdf", RandomBytes(5000, 1));
    WriteFile(m_temp / "Größe «Bericht».pdf", RandomBytes(58, 2));
    wxEmailMessage message;
    message.m_From = "owner@harbell.example";
    message.m_To = "owner@harbell.example";
    message.m_Subject = W("Harbell Notification | Tâche terminée avec succès");
    message.m_Body = W("Hi there,\n\nJob: \"Fotos Übersicht\" Full Backup Creation Successful = fine.\n\n") +
                     wxString('w', 200);
    message.m_Attachments.Add(W((m_temp / "Job_Full_Backup.pdf").string()));
    message.m_Attachments.Add(W((m_temp / "Größe «Bericht».pdf").string()));
    ASSERT_TRUE(message.Finalize().Ok());
    EXPECT_EQ(message.m_PayloadSize, message.Payload().size());
    EXPECT_EQ(message.m_ReadPos, 0u);

    const std::vector<std::string> expectedHeaders = {"Date",    "To",           "From",        "Cc",
                                                      "Message-ID", "Subject", "Content-Type", "Mime-version"};
    EXPECT_EQ(HeaderNames(message.Payload()), expectedHeaders);
    const std::size_t bodyStart = message.Payload().find("\r\n\r\n");
    for (const std::string& line : Split(message.Payload().substr(bodyStart + 4), '\n')) {
        if (line.rfind("Content-", 0) != 0) {
            EXPECT_LE(line.size(), 77u) << line;  // 76 and the CR
        EXPECT_TRUE(line.empty() || line.back() == '\r') << "a line not ended by CRLF: " << line;
        }
    }
    // A transfer-encoding word with anything after it is not decoded by common readers.
    EXPECT_EQ(message.Payload().find("quoted-printable "), std::string::npos);
    EXPECT_EQ(message.Payload().find("base64 "), std::string::npos);

    const ParsedMail mail = ReadMail(SavePayload(message, m_temp / "message.eml"));
    EXPECT_EQ(mail.fields.at("defects"), "");
    EXPECT_EQ(mail.fields.at("subject"), "Harbell Notification | Tâche terminée avec succès");
    EXPECT_EQ(mail.fields.at("date_valid"), "True");
    EXPECT_EQ(mail.fields.at("content_type"), "multipart/mixed");
    ASSERT_EQ(mail.texts.size(), 1u);
    EXPECT_EQ(mail.texts[0].first, "utf-8");
    EXPECT_EQ(mail.texts[0].second, message.m_Body.utf8_string() + "\n");
    ASSERT_EQ(mail.attachments.size(), 2u);
    EXPECT_EQ(mail.attachments[0].filename, "Job_Full_Backup.pdf");
    EXPECT_EQ(mail.attachments[0].sha256, Sha256Of(m_temp / "Job_Full_Backup.pdf"));
    EXPECT_EQ(mail.attachments[1].filename, "Größe «Bericht».pdf");
    EXPECT_EQ(mail.attachments[1].sha256, Sha256Of(m_temp / "Größe «Bericht».pdf"));
}

TEST_F(MessageTest, TheBodyIsUtf8WhateverTheProcessLocale)
{
    const char* saved = std::setlocale(LC_ALL, nullptr);
    const std::string previous = saved ? saved : "C";
    std::setlocale(LC_ALL, "C");
    wxEmailMessage message;
    message.m_From = message.m_To = "a@harbell.example";
    message.m_Subject = "Task";
    message.m_Body = W("Task féini OK — 完了");
    const bool ok = message.Finalize().Ok();
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(ok);
    const ParsedMail mail = ReadMail(SavePayload(message, m_temp / "c.eml"));
    ASSERT_EQ(mail.texts.size(), 1u);
    EXPECT_EQ(mail.texts[0].second, "Task féini OK — 完了\n");
}

TEST_F(MessageTest, AttachmentLinesSplitAtSeventySixCharacters)
{
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<std::size_t> lineLengths;
    };
    const Case cases[] = {{"57 bytes", 57, {76}}, {"58 bytes", 58, {76, 4}}, {"empty", 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_temp / "a.bin";
        WriteFile(file, RandomBytes(c.size, 3));
        wxEmailMessage message;
        message.m_From = message.m_To = "a@harbell.example";
        message.m_Attachments.Add(W(file.string()));
        ASSERT_TRUE(message.Finalize().Ok());
        const std::string& text = message.Payload();
        const std::size_t start = text.find("Content-Disposition");
        if (c.lineLengths.empty()) {
            EXPECT_EQ(start, std::string::npos) << "an empty file is left out";
            continue;
        }
        std::vector<std::size_t> lengths;
        const std::size_t body = text.find("\r\n\r\n", start) + 4;
        const std::size_t end = text.find("\r\n--", body);
        for (const std::string& line : Split(text.substr(body, end - body), '\n'))
            if (!line.empty())
                lengths.push_back(line.size() - 1);
        EXPECT_EQ(lengths, c.lineLengths);
    }
}

TEST_F(MessageTest, PartsAndTheirAbsences)
{
    WriteFile(m_temp / "one.pdf", "1");
    WriteFile(m_temp / "two.pdf", "2");
    wxEmailMessage message;
    message.m_From = message.m_To = "a@harbell.example";
    message.m_Attachments.Add(W((m_temp / "one.pdf").string()));
    message.m_Attachments.Add(W((m_temp / "missing.pdf").string()));
    message.m_Attachments.Add(W((m_temp / "two.pdf").string()));
    ASSERT_TRUE(message.Finalize().Ok());
    const std::string& text = message.Payload();
    EXPECT_EQ(text.find("text/plain"), std::string::npos) << "no body, no text part";
    std::size_t opened = 0;
    for (std::size_t at = text.find("\r\n--Hb7+tKx2PqLmZw9a\r\n"); at != std::string::npos;
         at = text.find("\r\n--Hb7+tKx2PqLmZw9a\r\n", at + 1))
        ++opened;
    EXPECT_EQ(opened, 2u);
    EXPECT_NE(text.find("filename=\"one.pdf\""), std::string::npos);
    EXPECT_EQ(text.find(m_temp.Str()), std::string::npos) << "a folder reached the mail";
    EXPECT_TRUE(text.size() > 24 && text.substr(text.size() - 24) == "\r\n--Hb7+tKx2PqLmZw9a--\r\n");
    EXPECT_NE(text.find("\r\nCc: \r\nMessage-ID: <"), std::string::npos) << "an empty Cc header";
    const ParsedMail mail = ReadMail(SavePayload(message, m_temp / "m.eml"));
    ASSERT_EQ(mail.attachments.size(), 2u);
    EXPECT_EQ(mail.attachments[1].filename, "two.pdf");

    // Finalizing again gives a fresh payload and starts reading from the beginning.
    message.m_ReadPos = 10;
    ASSERT_TRUE(message.Finalize().Ok());
    EXPECT_EQ(message.m_ReadPos, 0u);
}

// The fixed lines of the head, byte for byte: the empty Cc, the quoted boundary, the
// preamble with its blank, and a body part and a closing delimiter on that boundary.
TEST_F(MessageTest, TheHeadAndItsBoundaryAreWrittenAsFixed)
{
    wxEmailMessage message;
    message.m_From = "from@harbell.example";
    message.m_To = "to@harbell.example";
    message.m_Subject = "Task";
    message.m_Body = "Done.";
    ASSERT_TRUE(message.Finalize().Ok());
    const std::regex form("Date: [^\r\n]+\r\n"
                          "To: to@harbell\\.example\r\n"
                          "From: from@harbell\\.example\r\n"
                          "Cc: \r\n"
                          "Message-ID: <([0-9A-F]{4})+@[a-z.]+>\r\n"
                          "Subject: Task\r\n"
                          "Content-Type: multipart/mixed; boundary=\"Hb7\\+tKx2PqLmZw9a\"\r\n"
                          "Mime-version: 1\\.0\r\n"
                          "\r\n"
                          "This is a multi-part message in MIME format\\. \r\n"
                          "\r\n--Hb7\\+tKx2PqLmZw9a\r\n"
                          "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                          "Content-Transfer-Encoding: quoted-printable\r\n"
                          "\r\n"
                          "Done\\.\r\n"
                          "\r\n--Hb7\\+tKx2PqLmZw9a--\r\n");
    EXPECT_TRUE(std::regex_match(message.Payload(), form)) << message.Payload();
}

TEST_F(MessageTest, ALineBreakInAHeaderValueIsRefused)
{
    struct Case {
        const char* name;
        wxString from, to, subject;
    };
    const Case cases[] = {
        {"subject", "a@x.example", "a@x.example", "Done\r\nBcc: victim@x.example"},
        {"recipient", "a@x.example", "a@x.example\nBcc: victim@x.example", "Done"},
        {"sender", "a@x.example\r", "a@x.example", "Done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxEmailMessage message;
        message.m_From = c.from;
        message.m_To = c.to;
        message.m_Subject = c.subject;
        message.m_Body = "text";
        EXPECT_EQ(message.Finalize().code, ReportError::BadMessage);
        EXPECT_EQ(message.m_PayloadSize, 0u);
    }
}

TEST_F(MessageTest, MessageIdsAreWellFormedAndUnique)
{
    const std::regex form(R"(<([0-9A-F]{4})+@[a-z.]+>)");
    std::set<wxString> seen;
    for (int i = 0; i < 50; ++i) {
        const wxString id = wxEmailMessageID::MakeId();
        EXPECT_TRUE(std::regex_match(id.utf8_string(), form)) << id;
        EXPECT_TRUE(seen.insert(id).second) << "repeated: " << id;
    }
    EXPECT_EQ(wxEmailMessageID::ToHex("ab").size(), 8u);
}

TEST(MimeEncodingTest, QuotedPrintable)
{
    struct Case {
        const char* name;
        std::string in, out;
    };
    const Case cases[] = {
        {"plain lines keep all but their ends", "Hi there,\nall done.", "Hi there,\r\nall done."},
        {"equals sign", "a=b", "a=3Db"},
        {"UTF-8 bytes", "é", "=C3=A9"},
        {"blank before a line end", "end \nnext ", "end=20\r\nnext=20"},
        {"CRLF input", "a\r\nb", "a\r\nb"},
        {"tab", "a\tb", "a=09b"},
        {"long line gets soft breaks", std::string(100, 'x'), std::string(75, 'x') + "=\r\n" + std::string(25, 'x')},
        {"encoded bytes are not split", std::string(74, 'x') + "é",
         std::string(74, 'x') + "=\r\n=C3=A9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mime::QuotedPrintable(c.in), c.out);
    }
}

TEST(MimeEncodingTest, HeaderTextsAndParameters)
{
    EXPECT_EQ(mime::HeaderText("Task Failed"), "Task Failed");
    EXPECT_EQ(mime::HeaderText("Tâche"), "=?UTF-8?B?VMOiY2hl?=");
    const std::string longText = mime::HeaderText(std::string(30, 'x') + std::string(40, '\xC3') + "");
    for (const std::string& line : Split(mime::HeaderText("Ünïcödé " + std::string(80, 'x')), '\n'))
        EXPECT_LE(line.size(), 77u);
    EXPECT_EQ(mime::Parameter("filename", "log.pdf"), "filename=\"log.pdf\"");
    EXPECT_EQ(mime::Parameter("filename", "a\"b.pdf"), "filename*=UTF-8''a%22b.pdf");
    EXPECT_EQ(mime::Parameter("filename", "Größe.pdf"), "filename*=UTF-8''Gr%C3%B6%C3%9Fe.pdf");
}

TEST(MimeEncodingTest, DatesAreRfc5322InEnglish)
{
    const std::regex form(R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d [+-]\d{4})");
    const std::string date = mime::Rfc5322Date(wxDateTime(5, wxDateTime::Mar, 2026, 9, 7, 0));
    EXPECT_TRUE(std::regex_match(date, form)) << date;
    EXPECT_EQ(date.substr(0, 25), "Thu, 05 Mar 2026 09:07:00");
}

TEST(MailerReadTest, PayloadComesOutInRoundsWithNoByteRepeatedOrPastTheEnd)
{
    wxEmailMessage message;
    message.m_From = message.m_To = "a@harbell.example";
    message.m_Body = wxString('z', 10000);
    ASSERT_TRUE(message.Finalize().Ok());
    std::string read;
    std::vector<char> buffer(4096 + 16, '#');
    std::size_t rounds = 0;
    while (const std::size_t n = wxMailer::ReadPayload(buffer.data(), 1, 4096, &message)) {
        EXPECT_LE(n, 4096u);
        EXPECT_EQ(buffer[4096], '#');
        read.append(buffer.data(), n);
        ++rounds;
    }
    EXPECT_EQ(read, message.Payload());
    EXPECT_GE(rounds, 3u);
    EXPECT_EQ(wxMailer::ReadPayload(buffer.data(), 0, 10, &message), 0u);
}

// Sending against a real SMTP server on loopback.
class MailerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HaveTool("openssl"));
        MakeCertificate(m_temp.Path());
        Logger::Get().ClearNotifications();
        m_options.caFile = W((m_temp / "cert.pem").string());
        // Generous limits, so that a slow (sanitized) build never turns a TLS or login
        // failure into a time-out; only the silent server's case waits them out.
        m_options.connectSeconds = 30;
        m_options.responseSeconds = 30;
        m_options.stallSeconds = 30;
    }
    void TearDown() override { Logger::Get().ClearNotifications(); }

    EmailAccount Account(int port, const std::string& password = "s3cret pässword") const
    {
        EmailAccount account;
        account.Server = "127.0.0.1";
        account.Port = port;
        account.Email = "owner@harbell.example";
        account.Password = W(password);
        account.Active = true;
        return account;
    }

    ReportStatus Send(const EmailAccount& account, const std::vector<wxString>& attachments = {})
    {
        wxEmailMessage message;
        message.m_From = message.m_To = account.Email;
        message.m_Subject = W("Harbell Notification | Task Completed Successfully");
        message.m_Body = W("Hi there,\n\nJob: \"Fotos\" Full Backup Creation Successful.\n\nThe Harbell Team");
        for (const wxString& path : attachments)
            message.m_Attachments.Add(path);
        EXPECT_TRUE(message.Finalize().Ok());
        wxMailer mailer(m_options);
        mailer.m_User = account.Email;
        mailer.m_Password = account.Password;
        mailer.m_Url = wxString::Format("%s:%d", account.Server, account.Port);
        return mailer.Send(message);
    }

    std::vector<Notification> Notifications() const
    {
        const auto all = Logger::Get().GetNotifications();
        return std::vector<Notification>(all.begin(), all.end());
    }

    TempDir m_temp;
    FakeNetworkStatus m_network{true};
    ScopedInstance<NetworkStatus> m_useNetwork{m_network};
    RecordingUsageEvents m_usage;
    ScopedInstance<UsageEvents> m_useUsage{m_usage};
    MailerOptions m_options;
};

TEST_F(MailerTest, AFinishedJobsMailArrivesOverStartTlsWithTheLogAttached)
{
    SmtpServer server(m_temp.Path(), {});
    ASSERT_GT(server.Port(), 0);
    // A log larger than libcurl's upload buffer, so the payload goes out in many rounds.
    std::vector<wxString> details;
    for (int i = 0; i < 3000; ++i)
        details.push_back(wxString::Format(W("Adding: /home/anna/Fotos/%d/Größe.jpg"), i));
    const fs::path log = m_temp / "Fotos_Full_Backup.pdf";
    ASSERT_TRUE(PrintLogToPdf({"Done."}, details, "Job: \"Fotos\" Full Backup Creation.", W(log.string()))
                    .PrintLog()
                    .Ok());
    ASSERT_GT(fs::file_size(log), 64u * 1024);

    PdfMailReports reports(m_options);
    EXPECT_TRUE(reports.SendMail(Account(server.Port()), W("Harbell Notification | Task Completed Successfully"),
                                 W("Hi there,\n\nJob: \"Fotos\" Full Backup Creation Successful.\n\nThe Harbell Team"),
                                 {W(log.string())}));
    ASSERT_EQ(server.Mails().size(), 1u);
    EXPECT_EQ(server.AuthLog(), "PLAIN tls ok\n");
    const std::string envelope = ReadFile(server.Received() / "1.json");
    EXPECT_NE(envelope.find("\"from\": \"owner@harbell.example\""), std::string::npos) << envelope;
    EXPECT_NE(envelope.find("\"to\": [\"owner@harbell.example\"]"), std::string::npos) << envelope;

    const ParsedMail mail = ReadMail(server.Mails()[0]);
    EXPECT_EQ(mail.fields.at("defects"), "");
    EXPECT_EQ(mail.fields.at("subject"), "Harbell Notification | Task Completed Successfully");
    EXPECT_EQ(mail.fields.at("from"), "owner@harbell.example");
    ASSERT_EQ(mail.texts.size(), 1u);
    EXPECT_NE(mail.texts[0].second.find("Full Backup Creation Successful."), std::string::npos);
    ASSERT_EQ(mail.attachments.size(), 1u);
    EXPECT_EQ(mail.attachments[0].filename, "Fotos_Full_Backup.pdf");
    EXPECT_EQ(mail.attachments[0].size, fs::file_size(log));
    EXPECT_EQ(mail.attachments[0].sha256, Sha256Of(log));
    for (const Notification& notification : Notifications())
        EXPECT_NE(notification.Kind, NotificationType::Error) << notification.Message;
    EXPECT_EQ(m_usage.Events(), std::vector<std::string>{"Email notification sent.|Usage|1"});
}

TEST_F(MailerTest, EachFailureEndsWithItsOwnNotification)
{
    SmtpServer server(m_temp.Path(), {});
    ASSERT_GT(server.Port(), 0);
    SilentServer silent;
    struct Case {
        const char* name;
        EmailAccount account;
        ReportError code;
        long responseSeconds;
        std::string says;  // in the user's words: what is wrong, then what to do
    };
    const int closed = ClosedPort();
    const Case cases[] = {
        {"wrong password", Account(server.Port(), "not the password"), ReportError::WrongPassword, 30,
         "The mail server refused the user name or password. Check the e-mail address and password of the account"},
        {"server that never answers", Account(silent.Port()), ReportError::NoAnswer, 2,
         "The mail server \"127.0.0.1\" did not answer in time on port " + std::to_string(silent.Port()) +
             ". Check the server name and port"},
        {"refused connection", Account(closed), ReportError::Refused, 30,
         "The mail server \"127.0.0.1\" refused the connection on port " + std::to_string(closed) +
             ". Check the server name and port of the account"},
    };
    std::set<wxString> texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_options.responseSeconds = c.responseSeconds;
        Logger::Get().ClearNotifications();
        const ReportStatus status = Send(c.account);
        EXPECT_EQ(status.code, c.code) << status.message;
        const auto notifications = Notifications();
        ASSERT_EQ(notifications.size(), 1u);
        EXPECT_EQ(notifications[0].Kind, NotificationType::Error);
        EXPECT_TRUE(notifications[0].Message.StartsWith("Harbell Email Notification Error: "))
            << notifications[0].Message;
        EXPECT_TRUE(status.message.StartsWith(W(c.says))) << status.message;
        for (const CURLcode code : {CURLE_LOGIN_DENIED, CURLE_OPERATION_TIMEDOUT, CURLE_COULDNT_CONNECT})
            EXPECT_EQ(status.message.Find(wxString::FromUTF8(curl_easy_strerror(code))), wxNOT_FOUND)
                << "no words of the transfer library: " << status.message;
        texts.insert(notifications[0].Message);
    }
    EXPECT_EQ(texts.size(), std::size(cases)) << "two failures read the same";
    EXPECT_TRUE(server.Mails().empty());
    EXPECT_TRUE(m_usage.Events().empty()) << "only a sent mail is counted";
}

TEST_F(MailerTest, AServerSilentAfterTheDataIsLeftAtTheReplyLimit)
{
    SmtpServer::Options stalling;
    stalling.stallAfterData = true;
    SmtpServer server(m_temp.Path(), stalling);
    ASSERT_GT(server.Port(), 0);
    // The end of the data and QUIT each went unanswered for the whole limit: twice it.
    m_options.responseSeconds = 4;
    const auto start = std::chrono::steady_clock::now();
    const ReportStatus status = Send(Account(server.Port()));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status.code, ReportError::NoAnswer) << status.message;
    EXPECT_EQ(server.AuthLog(), "PLAIN tls ok\n");
    EXPECT_LT(waited, std::chrono::seconds(7));
}

TEST_F(MailerTest, AddressesThatWouldBendTheEnvelopeAreRefusedBeforeAnyTransfer)
{
    SmtpServer server(m_temp.Path(), {});
    ASSERT_GT(server.Port(), 0);
    struct Case {
        const char* name;
        std::string address;
    };
    const Case cases[] = {
        {"closing bracket and a parameter", "owner@harbell.example> NOTIFY=SUCCESS"},
        {"closing bracket inside", "owner>x@harbell.example"},
        {"opening bracket", "<owner@harbell.example"},
        {"blank", "owner @harbell.example"},
        {"tab", "owner@harbell.example\tx"},
        {"no at sign", "owner.harbell.example"},
        {"nothing after the at sign", "owner@"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        EmailAccount account = Account(server.Port());
        account.Email = W(c.address);
        const ReportStatus status = Send(account);
        EXPECT_EQ(status.code, ReportError::BadAccount) << status.message;
        const auto notifications = Notifications();
        ASSERT_EQ(notifications.size(), 1u);
        EXPECT_EQ(notifications[0].Kind, NotificationType::Error);
    }
    EXPECT_EQ(server.AuthLog(), "") << "a refused address still reached the server";
    EXPECT_TRUE(server.Mails().empty());
    // The account's own address still goes through.
    Logger::Get().ClearNotifications();
    EmailAccount account = Account(server.Port());
    EXPECT_TRUE(Send(account).Ok());
}

TEST_F(MailerTest, CredentialsNeverTravelWithoutTls)
{
    SmtpServer::Options plain;
    plain.tls = false;
    SmtpServer server(m_temp.Path(), plain);
    ASSERT_GT(server.Port(), 0);
    const ReportStatus status = Send(Account(server.Port()));
    EXPECT_EQ(status.code, ReportError::Tls);
    // The user learns why and what to do, not the library's "Requested SSL level failed".
    EXPECT_TRUE(status.message.StartsWith(wxString::Format(
        "The mail server \"127.0.0.1\" offers no encrypted connection on port %d, and the password is only ever sent "
        "encrypted. Use the port on which the server offers TLS",
        server.Port())))
        << status.message;
    EXPECT_EQ(status.message.Find("SSL level"), wxNOT_FOUND) << status.message;
    EXPECT_EQ(server.AuthLog(), "") << "credentials were offered in the clear";
    EXPECT_TRUE(server.Mails().empty());
}

// Each certificate a server can present that does not verify is refused before any
// credential travels, and the user is told what is wrong with it and what to do.
TEST_F(MailerTest, EachCertificateThatDoesNotVerifyIsRefusedInTheUsersWords)
{
    const std::string selfSigned = "This computer does not trust the mail server's certificate: it is self-signed or "
                                   "issued by a private certificate authority.";
    struct Case {
        const char* name;
        std::string host;  // the certificate's name
        int fromDays;
        int toDays;
        bool trusted;  // the test's CA file holds the certificate
        std::string says;
    };
    const Case kCases[] = {
        {"self-signed, not trusted", "127.0.0.1", -1, 2, false, selfSigned},
        {"made out for another name", "mail.elsewhere.example", -1, 2, true,
         "The mail server's certificate is made out for another name than \"127.0.0.1\"."},
        {"expired", "127.0.0.1", -30, -1, true, "The mail server's certificate has expired or is not valid yet."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_temp / c.name;
        if (c.host == "127.0.0.1" && c.fromDays < 0 && c.toDays > 0) {
            fs::create_directories(folder);
            MakeCertificate(folder);  // openssl's, as a user's own server might have
        } else {
            MakeCertificateFor(folder, c.host, c.fromDays, c.toDays);
        }
        SmtpServer server(folder, {});
        ASSERT_GT(server.Port(), 0);
        m_options.caFile = c.trusted ? W((folder / "cert.pem").string()) : wxString();
        const ReportStatus status = Send(Account(server.Port()));
        EXPECT_EQ(status.code, ReportError::Tls);
        EXPECT_TRUE(status.message.StartsWith(W(c.says))) << status.message << "\n" << status.detail;
        EXPECT_EQ(status.message.Find("SSL peer certificate"), wxNOT_FOUND) << status.message;
        EXPECT_EQ(server.AuthLog(), "");
        EXPECT_TRUE(server.Mails().empty());
    }
    // How a Linux user adds the authority to the system's trusted certificates.
    const MailFailure untrusted = DescribeMailFailure(CURLE_PEER_FAILED_VERIFICATION,
                                                      X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, "127.0.0.1", 587);
    EXPECT_NE(untrusted.message.Find("sudo cp ca.crt /usr/local/share/ca-certificates/ && sudo update-ca-certificates"),
              wxNOT_FOUND)
        << untrusted.message;
}

// The failures a loopback server cannot bring about: each has its own words, says what to
// do, and none repeats the transfer library's text.
TEST(MailFailureTextTest, FailuresNoLoopbackServerCanShowHaveTheirOwnWords)
{
    struct Case {
        CURLcode code;
        ReportError error;
        const char* says;
    };
    const Case kCases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, ReportError::Refused,
         "The mail server \"smtp.example.org\" could not be found. Check the server name"},
        {CURLE_SSL_CACERT_BADFILE, ReportError::Tls, "The system's trusted certificates could not be read"},
        {CURLE_SSL_CONNECT_ERROR, ReportError::Tls,
         "No secure connection to the mail server \"smtp.example.org\" could be made on port 465. Check the port"},
        {CURLE_RECV_ERROR, ReportError::Transfer, "The connection to the mail server was lost"},
        {CURLE_OUT_OF_MEMORY, ReportError::Transfer, "The mail could not be sent (transfer error 27)."},
    };
    std::set<wxString> texts;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.says);
        const MailFailure failure = DescribeMailFailure(c.code, 0, "smtp.example.org", 465);
        EXPECT_EQ(failure.code, c.error);
        EXPECT_TRUE(failure.message.StartsWith(c.says)) << failure.message;
        EXPECT_EQ(failure.message.Find(wxString::FromUTF8(curl_easy_strerror(c.code))), wxNOT_FOUND);
        texts.insert(failure.message);
    }
    EXPECT_EQ(texts.size(), std::size(kCases));
}

TEST_F(MailerTest, OfflineNothingIsTriedAndTheUserIsWarned)
{
    m_network.Set(false);
    const ReportStatus status = Send(Account(ClosedPort()));
    EXPECT_EQ(status.code, ReportError::Offline);
    const auto notifications = Notifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].Kind, NotificationType::Warning);
}

TEST_F(MailerTest, AccountsThatCannotNameAServerAreRefusedBeforeAnyTransfer)
{
    struct Case {
        const char* name;
        wxString server;
        int port;
    };
    const Case cases[] = {
        {"port 0", "127.0.0.1", 0},
        {"port above 65535", "127.0.0.1", 70000},
        {"user part in the host", "evil@127.0.0.1", 25},
        {"path in the host", "127.0.0.1/x", 25},
        {"empty host", "", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmailAccount account = Account(c.port);
        account.Server = c.server;
        EXPECT_EQ(Send(account).code, ReportError::BadAccount);
    }
}

}  // namespace
