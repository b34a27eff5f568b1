#pragma once

#include <wx/string.h>

// The diagnostic log the user never sees: lines of the form "<message>, in <where>, Line: <n>".
// Discarded unless HARBELL_DEBUG_LOG names a file to append to. Any thread.
void LogDebugLine(const wxString& message, const char* where, int line);
// Whether lines are kept now: callers with costly messages build them only then.
bool IsDebugLogOn();

#define HB_LOG_DEBUG(message) LogDebugLine((message), __func__, __LINE__)
