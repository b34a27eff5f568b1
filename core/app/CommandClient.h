#pragma once

#include <chrono>

#include "core/app/CommandRecord.h"

// Delivers one CommandRecord to the running main program's command server on
// 127.0.0.1. Blocking; any thread.
class CommandClient {
public:
    // Connects, writes the 4100 bytes, then waits (up to `wait`) for the server to close
    // the connection, which it does once it has read the record. True when the record
    // was written and the server closed; false when nothing listens or the write failed.
    static bool Send(const CommandRecord& record, unsigned short port = CommandPort(),
                     std::chrono::milliseconds wait = std::chrono::seconds(5));
    // The record of `verb` and `argument` (code by CommandCodeForVerb, text "verb argument").
    static CommandRecord MakeRecord(const wxString& verb, const wxString& argument);
};
