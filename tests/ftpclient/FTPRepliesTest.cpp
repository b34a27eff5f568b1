#include <gtest/gtest.h>

#include "ftpclient/FTPClient.h"
#include "tests/ftpclient/ScriptedSocket.h"

using namespace nsFTP;

namespace {

std::unique_ptr<CFTPClient> ClientOn(std::vector<std::string> chunks, std::vector<std::string>& sent,
                                     ScriptedSocket** socket = nullptr, bool open = true)
{
    auto scripted = std::make_unique<ScriptedSocket>(std::move(chunks), &sent, open);
    if (socket)
        *socket = scripted.get();
    return std::make_unique<CFTPClient>(std::move(scripted), 1, 2048, 0, "/");
}

}  // namespace

TEST(FTPCommandLine, ComposesWordsArgumentsAndRefusesLineBreaks)
{
    struct Case {
        const char* name;
        CommandId id;
        std::initializer_list<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {"one argument", CommandId::USER, {"anonymous"}, "USER anonymous\r\n"},
        {"empty argument is the bare word", CommandId::ACCT, {""}, "ACCT\r\n"},
        {"no argument", CommandId::QUIT, {}, "QUIT\r\n"},
        {"second argument", CommandId::TYPE, {"A", "N"}, "TYPE A N\r\n"},
        {"empty second argument skipped", CommandId::TYPE, {"I", ""}, "TYPE I\r\n"},
        {"UTF-8 kept whole", CommandId::STOR, {"/b\xc3\xa4" "ckups/\xe6\x97\xa5.zip"}, "STOR /b\xc3\xa4" "ckups/\xe6\x97\xa5.zip\r\n"},
        {"CR LF injection refused", CommandId::PASS, {"pw\r\nDELE x"}, ""},
        {"bare LF refused", CommandId::CWD, {"/a\nRMD /"}, ""},
        {"NUL refused", CommandId::USER, {std::string("a\0b", 3)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposeCommandLine(c.id, c.arguments), c.line);
    }
    EXPECT_STREQ(CCommand::Info(CommandId::ABOR).name, "ABOR");
    EXPECT_STREQ(CCommand::Info(CommandId::USER).name, "USER");
    EXPECT_EQ(CCommand::Info(CommandId::STOR).direction, CCommand::Direction::ToServer);
    EXPECT_EQ(CCommand::Info(CommandId::RETR).direction, CCommand::Direction::FromServer);
}

TEST(FTPReplies, LinesAreAssembledHoweverTheBytesArrive)
{
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::pair<std::string, std::string>> replies;  // code, text
    };
    const Case cases[] = {
        {"two replies in one receive", {"150 Opening\r\n226 Done\r\n"}, {{"150", "150 Opening"}, {"226", "226 Done"}}},
        {"code cut across receives", {"22", "0 Ready\r\n"}, {{"220", "220 Ready"}}},
        {"CR and LF cut apart", {"220 Ready\r", "\n331 Password\r\n"}, {{"220", "220 Ready"}, {"331", "331 Password"}}},
        {"multi-line reply", {"220-Welcome\r\nsecond line\r\n220 more\r\n"}, {{"220", "220-Welcome\r\nsecond line"}}},
        {"multi-line cut inside its end line", {"220-Welcome\r\n2", "20 end\r\n230 In\r\n"},
         {{"220", "220-Welcome"}, {"230", "230 In"}}},
        {"another code does not end a multi-line reply", {"220-a\r\n221 b\r\n220 c\r\n"}, {{"220", "220-a\r\n221 b"}}},
        {"bare line feed", {"200 OK\n"}, {{"200", "200 OK"}}},
        {"UTF-8 text", {"257 \"/d\xc3\xa4t\" created\r\n"}, {{"257", "257 \"/d\xc3\xa4t\" created"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> sent;
        auto client = ClientOn(c.chunks, sent);
        for (const auto& [code, text] : c.replies) {
            CServerReply reply;
            ASSERT_TRUE(client->GetReply(reply));
            EXPECT_EQ(reply.Code(), code);
            EXPECT_EQ(reply.Text(), text);
        }
    }
}

TEST(FTPReplies, InvalidCodesAndSilenceFail)
{
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
    };
    const Case cases[] = {
        {"code 099", {"099 odd\r\n"}},
        {"single digit", {"2\r\n"}},
        {"second digit above 5", {"260 odd\r\n"}},
        {"silent server", {}},
        {"tail without line feed, then silence", {"220 Rea"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> sent;
        auto client = ClientOn(c.chunks, sent);
        CServerReply reply;
        EXPECT_FALSE(client->GetReply(reply));
        EXPECT_TRUE(reply.Code().empty());
    }
}

TEST(FTPReplies, TwoRepliesInOneReceiveNeedOneReceive)
{
    std::vector<std::string> sent;
    ScriptedSocket* socket = nullptr;
    auto client = ClientOn({"150 Opening\r\n226 Done\r\n"}, sent, &socket);
    CServerReply first, second;
    ASSERT_TRUE(client->GetReply(first));
    ASSERT_TRUE(client->GetReply(second));
    EXPECT_EQ(socket->receives, 1);
}

TEST(FTPLogon, SequencesFollowTheRepliesOfEachFirewallType)
{
    struct Case {
        const char* name;
        int firewallType;
        std::uint16_t port;
        std::vector<std::vector<std::string>> answers;  // one per command sent
        bool ok;
        FtpError error;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"230 to USER", 0, 21, {{"230 In\r\n"}, {"250 OK\r\n"}}, true, FtpError::None,
         {"USER u\r\n", "CWD /\r\n"}},
        {"USER PASS", 0, 21, {{"331 Pw\r\n"}, {"230 In\r\n"}, {"250 OK\r\n"}}, true, FtpError::None,
         {"USER u\r\n", "PASS p\r\n", "CWD /\r\n"}},
        {"332 to PASS sends the bare ACCT", 0, 21, {{"331 Pw\r\n"}, {"332 Acct\r\n"}, {"230 In\r\n"}, {"250 OK\r\n"}},
         true, FtpError::None, {"USER u\r\n", "PASS p\r\n", "ACCT\r\n", "CWD /\r\n"}},
        {"3xx to ACCT fails", 0, 21, {{"331 Pw\r\n"}, {"332 Acct\r\n"}, {"332 Again\r\n"}}, false,
         FtpError::LoginRefused, {"USER u\r\n", "PASS p\r\n", "ACCT\r\n"}},
        {"wrong password", 0, 21, {{"331 Pw\r\n"}, {"530 Login incorrect.\r\n"}}, false, FtpError::LoginRefused,
         {"USER u\r\n", "PASS p\r\n"}},
        {"start folder refused", 0, 21, {{"230 In\r\n"}, {"550 No\r\n"}}, false, FtpError::StartDirectory,
         {"USER u\r\n", "CWD /\r\n"}},
        {"user at host with port", 5, 2121, {{"331 Pw\r\n"}, {"230 In\r\n"}, {"250 OK\r\n"}}, true, FtpError::None,
         {"USER u@h:2121\r\n", "PASS p\r\n", "CWD /\r\n"}},
        {"SITE after firewall logon", 1, 21,
         {{"331 Pw\r\n"}, {"230 In\r\n"}, {"331 Site\r\n"}, {"331 Pw\r\n"}, {"230 In\r\n"}, {"250 OK\r\n"}}, true,
         FtpError::None, {"USER fu\r\n", "PASS fp\r\n", "SITE h\r\n", "USER u\r\n", "PASS p\r\n", "CWD /\r\n"}},
        {"2xx to SITE fails", 1, 21, {{"331 Pw\r\n"}, {"230 In\r\n"}, {"200 Site\r\n"}}, false,
         FtpError::LoginRefused, {"USER fu\r\n", "PASS fp\r\n", "SITE h\r\n"}},
        {"OPEN host first", 3, 21, {{"220 Open\r\n"}, {"331 Pw\r\n"}, {"230 In\r\n"}, {"250 OK\r\n"}}, true,
         FtpError::None, {"OPEN h\r\n", "USER u\r\n", "PASS p\r\n", "CWD /\r\n"}},
        {"user at firewall user at host", 8, 21, {{"331 Pw\r\n"}, {"230 In\r\n"}, {"250 OK\r\n"}}, true,
         FtpError::None, {"USER u@fu@h\r\n", "PASS p@fp\r\n", "CWD /\r\n"}},
        {"silence after the greeting", 0, 21, {}, false, FtpError::ConnectionLost, {"USER u\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> sent;
        ScriptedSocket* socket = nullptr;
        auto client = ClientOn({"220 Hello\r\n"}, sent, &socket, false);
        socket->AnswerEachSend(c.answers);
        CLogonData logon("h", c.port, "u", "p", "");
        logon.FirewallType = c.firewallType;
        logon.FirewallUser = "fu";
        logon.FirewallPassword = "fp";
        EXPECT_EQ(client->Login(logon), c.ok);
        EXPECT_EQ(client->LastError(), c.error);
        EXPECT_EQ(sent, c.lines);
    }
}

TEST(FTPLogon, GreetingMustBeAPositiveCompletion)
{
    for (const char* greeting : {"120 Wait\r\n", "421 Busy\r\n"}) {
        SCOPED_TRACE(greeting);
        std::vector<std::string> sent;
        auto client = ClientOn({greeting}, sent, nullptr, false);
        EXPECT_FALSE(client->Login(CLogonData("h", 21, "u", "p", "")));
        EXPECT_EQ(client->LastError(), FtpError::NoGreeting);
        EXPECT_TRUE(sent.empty());
    }
}

TEST(FTPLogon, LineBreaksInCredentialsAreRefusedBeforeAnythingIsSent)
{
    std::vector<std::string> sent;
    auto client = ClientOn({"220 Hello\r\n"}, sent, nullptr, false);
    EXPECT_FALSE(client->Login(CLogonData("h", 21, "u", "p\r\nDELE /x", "")));
    EXPECT_EQ(client->LastError(), FtpError::InvalidArgument);
    EXPECT_TRUE(sent.empty());
}
