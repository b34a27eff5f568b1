#pragma once

#include <functional>

#include <wx/string.h>

// Threads that nothing joins: the temp-folder clean-up, the job-information loader and
// the like (the engines' workers go through their ThreadFactory instead).

// Runs body; nothing thrown leaves it: an exception becomes a debug line naming `what`.
void RunGuarded(const wxString& what, const std::function<void()>& body) noexcept;

// Runs body on a detached thread of its own, through RunGuarded. Returns false, with a
// debug line, when no thread can be started; body has not run then.
bool StartDetachedThread(const wxString& what, std::function<void()> body);
