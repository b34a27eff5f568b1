#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "core/app/CommandRecord.h"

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
    // The record of `verb` and `argument` (code by CommandCodeForVerb, text "verb argument").
    static CommandRecord MakeRecord(const wxString& verb, const wxString& argument);
};
