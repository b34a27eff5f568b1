#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

// An offer of a newer program release, as the update check found it in the manifest.
// Copied into and out of BackupEngine::m_UpdateQueue and into the updates window.
struct UpdateInfo {
    std::vector<wxString> m_Mirrors;  // updater addresses, in manifest order; the first is used
    std::vector<wxString> m_Notes;    // release-note lines, in manifest order
    std::int32_t m_Major = 0;
    std::int32_t m_Minor = 0;
    std::int32_t m_Build = 0;
    std::int32_t m_Revision = 0;
    std::int32_t m_Day = 0;
    std::int32_t m_Month = 0;
    std::int32_t m_Year = 0;
    std::int32_t m_PayloadSize = 0;  // the updater's size in bytes
    std::string m_Status;
    std::string m_Sha256;  // the updater's SHA-256, 64 lower-case hexadecimal digits
};
