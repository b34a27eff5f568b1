#include "core/common/DetachedThread.h"

#include <exception>
#include <system_error>
#include <thread>

#include "core/common/DebugLog.h"

void RunGuarded(const wxString& what, const std::function<void()>& body) noexcept
{
    try {
        try {
            body();
        } catch (const std::exception& error) {
            HB_LOG_DEBUG(wxString::Format("%s ended with an exception: %s", what, wxString::FromUTF8(error.what())));
        } catch (...) {
            HB_LOG_DEBUG(wxString::Format("%s ended with an unknown exception", what));
        }
    } catch (...) {
        // Formatting the line failed (out of memory): the thread still ends quietly.
    }
}

bool StartDetachedThread(const wxString& what, std::function<void()> body)
{
    try {
        std::thread([what, body = std::move(body)] { RunGuarded(what, body); }).detach();
        return true;
    } catch (const std::system_error& error) {
        HB_LOG_DEBUG(wxString::Format("No thread for %s: %s", what, wxString::FromUTF8(error.what())));
        return false;
    }
}
