#pragma once

#include <vector>

#include <wx/string.h>

class wxXmlNode;
class Job;
class BackupSchedule;
class TestSchedule;
struct BundleExportResult;
struct BundleImportResult;
struct BundleContents;
enum class JobLoadOutcome;

// Reads and writes Harbell's XML files: the settings file and settings exports
// (this part, built in core/settings), and the job files and jobs bundles (built in
// core/jobs). Every member is static.
class SettingsFileParser {
public:
    // ---- Settings file ("Settings.cfg" in the settings folder; exports ".harbellsettings").
    // GUI thread. Values pass through ConfigManager's getters and setters.

    // Merges the file into the store. An empty path means the default file. False when the
    // file cannot be read; a damaged default file is then moved aside ("Settings.cfg.damaged-<n>",
    // SetDamagedFileAside) and a skeleton written in its place, an import leaves every file as it is.
    // Files past 16 MiB or nested past kMaxXmlDepth are refused as damaged. A file without
    // any settings section changes nothing and is false too. `whyNot`, when given, gets the
    // reason fit for the user.
    static bool LoadSettings(const wxString& path, wxString* whyNot = nullptr);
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

    // ---- Job files and jobs bundles (defined in core/jobs: JobFile.cpp, JobBundle.cpp).
    // A job file is "<jobs folder><title>.harbelljob"; a bundle ".harbelljobs" holds the same
    // Job elements. Writes go through a temporary file and a rename and are serialised, one
    // at a time. Secrets are written protected (SecretProtector); a job whose secret cannot
    // be protected is not written at all.

    // "<jobs folder><title>.harbelljob"; empty for a title that breaks the title rule (JobTitle.h).
    static wxString GetJobFilePath(const wxString& title);
    // Writes the job's file. False (debug line) when it could not be written; the old file then stays.
    static bool SaveJob(const Job& job);
    static bool SaveJobToFile(const Job& job, const wxString& path);
    // Appends the job's children to `element` (a job file's root or a bundle's Job element).
    // Throws std::runtime_error when a secret cannot be protected.
    static void WriteJob(const Job& job, wxXmlNode* element);
    static void AddOption(wxXmlNode* parent, const wxString& name, const wxString& value);
    // Reads `first` and its following siblings (the children of a Job element) into `job`.
    static void ReadJob(const wxXmlNode* first, Job& job);
    static void WriteBackupScheduleWhen(wxXmlNode* when, const BackupSchedule& schedule);
    static void WriteTestScheduleWhen(wxXmlNode* when, const TestSchedule& schedule);
    static void ReadBackupScheduleWhen(const wxXmlNode* first, BackupSchedule& schedule);
    static void ReadTestScheduleWhen(const wxXmlNode* first, TestSchedule& schedule);
    // Start-up: reads, checks, offers an invalid job for repair, adds a valid one (GUI thread).
    static JobLoadOutcome LoadJobFromFile(const wxString& path);
    // Writes the file of every listed job; the number of files that could not be written.
    static int SaveAllJobs();
    // GUI thread; the job selection goes through JobPrompts.
    static BundleExportResult ExportJobs(const wxString& path);
    static BundleImportResult ImportJobsFromFile(const wxString& path);  // ImportJobs(ReadJobsBundle(path))
    // Any thread: the bundle's jobs as read; nothing is asked, listed or written.
    static BundleContents ReadJobsBundle(const wxString& path);
    // The same from an open file; `path` names it in the debug line.
    static BundleContents ReadJobsBundleFrom(int fd, const wxString& path);
    // GUI thread: the rest of an import (choice, repair, listing, job files) for jobs read.
    static BundleImportResult ImportJobs(BundleContents contents);
};
