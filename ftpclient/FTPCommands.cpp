#include "ftpclient/FTPCommands.h"

#include <array>

namespace nsFTP {

namespace {

using D = CCommand::Direction;

constexpr std::array<CCommand::CExtendedInfo, 36> kCommands = {{
    {"ABOR", "ABOR <CRLF>", 0, 0, 1, D::None},
    {"ACCT", "ACCT <SP> <account-information> <CRLF>", 1, 0, 1, D::None},
    {"ALLO", "ALLO <SP> <decimal-integer> [<SP> R <SP> <decimal-integer>] <CRLF>", 3, 2, 1, D::None},
    {"APPE", "APPE <SP> <pathname> <CRLF>", 1, 0, 1, D::ToServer},
    {"CDUP", "CDUP <CRLF>", 0, 0, 1, D::None},
    {"CWD", "CWD <SP> <pathname> <CRLF>", 1, 0, 1, D::None},
    {"DELE", "DELE <SP> <pathname> <CRLF>", 1, 0, 1, D::None},
    {"HELP", "HELP [<SP> <string>] <CRLF>", 1, 1, 1, D::None},
    {"LIST", "LIST [<SP> <pathname>] <CRLF>", 1, 1, 1, D::FromServer},
    {"MDTM", "MDTM <SP> <pathname> <CRLF>", 1, 0, 2, D::None},
    {"MKD", "MKD <SP> <pathname> <CRLF>", 1, 0, 1, D::None},
    {"MODE", "MODE <SP> <mode-code> <CRLF>", 1, 0, 1, D::None},
    {"NLST", "NLST [<SP> <pathname>] <CRLF>", 1, 1, 1, D::FromServer},
    {"NOOP", "NOOP <CRLF>", 0, 0, 1, D::None},
    {"OPEN", "OPEN <SP> <string> <CRLF>", 1, 0, 0, D::None},
    {"PASS", "PASS <SP> <password> <CRLF>", 1, 0, 1, D::None},
    {"PASV", "PASV <CRLF>", 0, 0, 1, D::None},
    {"PORT", "PORT <SP> <host-port> <CRLF>", 1, 0, 1, D::None},
    {"PWD", "PWD <CRLF>", 0, 0, 1, D::None},
    {"QUIT", "QUIT <CRLF>", 0, 0, 1, D::None},
    {"REIN", "REIN <CRLF>", 0, 0, 1, D::None},
    {"REST", "REST <SP> <marker> <CRLF>", 1, 0, 1, D::None},
    {"RETR", "RETR <SP> <pathname> <CRLF>", 1, 0, 1, D::FromServer},
    {"RMD", "RMD <SP> <pathname> <CRLF>", 1, 0, 1, D::None},
    {"RNFR", "RNFR <SP> <pathname> <CRLF>", 1, 0, 1, D::None},
    {"RNTO", "RNTO <SP> <pathname> <CRLF>", 1, 0, 1, D::None},
    {"SITE", "SITE <SP> <string> <CRLF>", 1, 0, 1, D::None},
    {"SIZE", "SIZE <SP> <pathname> <CRLF>", 1, 0, 2, D::None},
    {"SMNT", "SMNT <SP> <pathname> <CRLF>", 1, 0, 1, D::None},
    {"STAT", "STAT [<SP> <pathname>] <CRLF>", 1, 1, 1, D::None},
    {"STOR", "STOR <SP> <pathname> <CRLF>", 1, 0, 1, D::ToServer},
    {"STOU", "STOU <CRLF>", 0, 0, 1, D::ToServer},
    {"STRU", "STRU <SP> <structure-code> <CRLF>", 1, 0, 1, D::None},
    {"SYST", "SYST <CRLF>", 0, 0, 1, D::None},
    {"TYPE", "TYPE <SP> <type-code> <CRLF>", 1, 0, 1, D::None},
    {"USER", "USER <SP> <username> <CRLF>", 1, 0, 1, D::None},
}};

}  // namespace

const CCommand::CExtendedInfo& CCommand::Info(CommandId id)
{
    return kCommands.at(static_cast<std::size_t>(id));
}

ReplyOutcome CServerReply::Outcome() const
{
    switch (Class()) {
    case '2':
        return ReplyOutcome::Completed;
    case '4':
    case '5':
        return ReplyOutcome::Refused;
    default:
        return ReplyOutcome::Undetermined;
    }
}

bool CServerReply::Set(std::string text)
{
    m_Text = std::move(text);
    if (m_Text.size() >= 3 && m_Text[0] >= '1' && m_Text[0] <= '5' && m_Text[1] >= '0' && m_Text[1] <= '5') {
        m_Code = m_Text.substr(0, 3);
        return true;
    }
    m_Code.clear();
    return false;
}

std::string ComposeCommandLine(CommandId id, const std::initializer_list<std::string>& arguments)
{
    std::string line = CCommand::Info(id).name;
    for (const std::string& argument : arguments) {
        if (argument.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return std::string();
        if (!argument.empty())
            line += " " + argument;
    }
    return line + "\r\n";
}

}  // namespace nsFTP
