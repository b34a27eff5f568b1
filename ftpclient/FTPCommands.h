#pragma once

#include <string>

namespace nsFTP {

// The commands the client knows, numbered alphabetically by command word.
enum class CommandId {
    ABOR, ACCT, ALLO, APPE, CDUP, CWD, DELE, HELP, LIST, MDTM, MKD, MODE, NLST, NOOP, OPEN, PASS, PASV, PORT,
    PWD, QUIT, REIN, REST, RETR, RMD, RNFR, RNTO, SITE, SIZE, SMNT, STAT, STOR, STOU, STRU, SYST, TYPE, USER,
};

// One entry of the command table: the word sent on the wire, its syntax, its parameters,
// where it is defined (1 the base standard, 2 its size/time extension, 0 proxy OPEN) and
// the direction of the data transfer it opens.
class CCommand {
public:
    enum class Direction { FromServer = 0, ToServer = 1, None = 2 };
    struct CExtendedInfo {
        const char* name;
        const char* syntax;
        int maxParameters;
        int optionalParameters;
        int origin;
        Direction direction;
    };
    // The table is a constant array built at compile time: nothing to initialise, safe
    // from any thread.
    static const CExtendedInfo& Info(CommandId id);
};

// The three-valued outcome of a single command: 2xx Completed, 4xx/5xx Refused, anything
// else (and no reply at all) Undetermined.
enum class ReplyOutcome { Completed = 0, Refused = 1, Undetermined = -1 };

// One reply: its text (the first line and, for a multi-line reply, every further line
// before the terminating one, each after CR LF) and its three-digit code, empty when
// the reply had no valid code.
class CServerReply {
public:
    const std::string& Text() const { return m_Text; }
    const std::string& Code() const { return m_Code; }
    bool IsPositivePreliminary() const { return Class() == '1'; }
    bool IsPositiveCompletion() const { return Class() == '2'; }
    bool IsPositiveIntermediate() const { return Class() == '3'; }
    char Class() const { return m_Code.empty() ? '\0' : m_Code[0]; }
    ReplyOutcome Outcome() const;
    // Stores the text; true with the code set when it starts with a valid code
    // (first digit 1–5, second 0–5), false with the code cleared otherwise.
    bool Set(std::string text);

private:
    std::string m_Text;
    std::string m_Code;
};

// The TYPE argument: data type and format control.
struct RepresentationType {
    enum Type { ASCII = 0, EBCDIC = 1, Image = 2, LocalByte = 3 };
    enum Format { None = 0, NonPrint = 1, Telnet = 2, CarriageControl = 3 };
    Type type = Image;
    Format format = None;
    bool operator==(const RepresentationType& other) const = default;
};

// The command line for `id` with its arguments: the word, then " " and each non-empty
// argument in order, then CR LF. Empty when an argument holds CR, LF or NUL, which
// would end the line early and let the rest run as a command of its own.
std::string ComposeCommandLine(CommandId id, const std::initializer_list<std::string>& arguments);

}  // namespace nsFTP
