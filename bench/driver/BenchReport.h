#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <wx/string.h>

// The driver's result: printed as the last line of standard output, one JSON object
//   {"status": 0|1|2, "warnings": N, "archive": "...", "seconds": S, "bytes_in": N, "bytes_out": N,
//    "message": "...", "task_log": "..."}
// and, for a backup with an FTP account, "uploaded_to_ftp": true|false (the catalogue's mark).
// Status is the run's (0 successful, 1 failed, 2 canceled); warnings counts what a backup that
// completed left out (status 0 with warnings: "Completed with Warnings"); the archive is empty where
// the command makes none; the task log is the PDF the run recorded, empty when none.
struct BenchReport {
    int status = 1;
    int warnings = 0;
    wxString archive;
    double seconds = 0;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    wxString message;
    std::optional<bool> uploadedToFtp;
    wxString taskLog;

    std::string ToJson() const;
};

// The text as a JSON string literal (UTF-8, control characters escaped).
std::string JsonString(const wxString& text);
