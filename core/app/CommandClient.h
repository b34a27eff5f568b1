#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "core/app/CommandRecord.h"

// How handing one command to the running main program ended.
enum class CommandDelivery {
    Delivered,
    NotListening,  // nothing takes connections on the channel (the program starts, or hangs)
    OtherUser,     // the program listening there runs as another user: nothing was sent
    NotTaken,      // the record was written, but the program did not read it in time
    Failed,        // the channel could not be used at all (no socket, a path too long)
    TooLong,       // the command does not fit one record: it was not sent
};

// Delivers one CommandRecord to the running main program's command server on this user's
// channel (CommandSocketPath). Blocking; any thread.
class CommandClient {
public:
    // Connects to `path`, checks that the listening socket belongs to `listener` (the
    // kernel's credentials of the listener), writes the 4100 bytes, then waits (up to
    // `wait`) for the server to close the connection, which it does once it has read the
    // record. True when the record was written and the server closed; false when nothing
    // listens, the listener is another user's, or the write failed. An empty path fails.
    static bool Send(const CommandRecord& record, const std::string& path = CommandSocketPath(),
                     std::chrono::milliseconds wait = std::chrono::seconds(5), uid_t listener = ::getuid());
    // The same, saying how it ended.
    static CommandDelivery Deliver(const CommandRecord& record, const std::string& path = CommandSocketPath(),
                                   std::chrono::milliseconds wait = std::chrono::seconds(5),
                                   uid_t listener = ::getuid());
    // The record of `verb` and `argument` (code by CommandCodeForVerb, text "verb argument").
    static CommandRecord MakeRecord(const wxString& verb, const wxString& argument);

    // Tells the user that `command` (verb and argument) did not reach the running main
    // program, and why: on standard error, and as a desktop notification when the session
    // has a bus for it. For programs without windows; any thread.
    static void TellNotDelivered(const wxString& command, CommandDelivery why);
    // The notification's two texts.
    static wxString NotDeliveredSummary();
    static wxString NotDeliveredText(const wxString& command, CommandDelivery why);
};
