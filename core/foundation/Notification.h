#pragma once

#include <cstdint>

#include <wx/datetime.h>
#include <wx/string.h>

// Kinds of notification; the numbers are what the notifications window tells apart.
enum class NotificationType : std::int32_t {
    Success = 0,
    Warning = 1,
    Error = 2,
    CloudUpload = 6,
};

// One entry of the logger's notification history.
struct Notification {
    NotificationType Kind = NotificationType::Success;
    wxString Message;  // never empty in the history
    wxString Time;     // time of day as FormatTime writes it, e.g. 01:00:00PM
    wxDateTime When;   // the moment it was recorded, which the lists show with its date
};
