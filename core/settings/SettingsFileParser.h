#pragma once

#include <vector>

#include <wx/string.h>

class wxXmlNode;
class Job;

// Reads and writes Harbell's XML files: the settings file and settings exports
// (this part, built in core/settings), and the job files and jobs bundles (built in
// core/jobs). Every member is static.
class SettingsFileParser {
public:
    // ---- Settings file ("Settings.cfg" in the settings folder; exports ".harbellsettings").
    // GUI thread. Values pass through ConfigManager's getters and setters.

    // Merges the file into the store. An empty path means the default file. False when the
    // file cannot be read; a damaged default file is then moved aside ("Settings.cfg.damaged-<n>") and a
    // skeleton written in its place, an import leaves every file as it is.
    static bool LoadSettings(const wxString& path);
    // Writes the whole store (temporary file, fsync, rename). False, with a debug line,
    // when the file could not be written; the old file then stays as it was.
    static bool SaveSettings(const wxString& path);
    static void ReadSettingsSection(const wxXmlNode* section, const std::vector<wxString>& boolKeys,
                                    const std::vector<wxString>& longKeys, const std::vector<wxString>& textKeys);
    // The new section element (owned by the caller) with its Bools, Ints and Strings groups.
    static wxXmlNode* WriteSettingsSection(const wxString& name, const std::vector<wxString>& boolKeys,
                                           const std::vector<wxString>& longKeys, const std::vector<wxString>& textKeys);
    static bool CreateDefaultSettingsFile();
    static wxString GetDefaultSettingsPath();  // <settings folder>Settings.cfg

    // ---- Job files and jobs bundles (defined in core/jobs).
    // JOB-FILE MEMBERS GO HERE: ReadJob, WriteJob, SaveJob, SaveJobToFile, SaveAllJobs,
    // LoadJobFromFile, ExportJobs, ImportJobsFromFile, the schedule readers and writers, AddOption.
};
