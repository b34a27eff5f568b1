// Job files: the Job element's children and the Schedule elements, saving one job,
// saving every job, and loading a job file at start-up.
#include <mutex>
#include <span>
#include <stdexcept>
#include <vector>

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/xml/XmlLoader.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobBundle.h"
#include "core/jobs/JobFieldTable.h"
#include "core/jobs/JobFileLock.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobPrompts.h"
#include "core/jobs/JobTitle.h"
#include "core/settings/AtomicFile.h"
#include "core/settings/DamagedFiles.h"
#include "core/settings/SettingsFileParser.h"
#include "core/settings/StoredValues.h"

namespace {

const wxChar* const kWeekdays[7] = {wxT("Monday"), wxT("Tuesday"), wxT("Wednesday"), wxT("Thursday"),
                                    wxT("Friday"), wxT("Saturday"), wxT("Sunday")};
const wxChar* const kRuleNames[5] = {wxT("First"), wxT("Second"), wxT("Third"), wxT("Fourth"), wxT("Last")};
const wxChar* const kRuleDayNames[7] = {wxT("Sunday"), wxT("Monday"), wxT("Tuesday"), wxT("Wednesday"),
                                        wxT("Thursday"), wxT("Friday"), wxT("Saturday")};
const wxChar* const kMonthNames[12] = {wxT("January"), wxT("February"), wxT("March"),     wxT("April"),
                                       wxT("May"),     wxT("June"),     wxT("July"),      wxT("August"),
                                       wxT("September"), wxT("October"), wxT("November"), wxT("December")};

wxXmlNode* NewElement(const wxString& name)
{
    return new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, name);
}

wxString Option(const wxXmlNode* node)
{
    return node->GetAttribute("option", wxString());
}

wxString Attribute(const wxXmlNode* node, const wxString& name)
{
    return node->GetAttribute(name, wxString());
}

wxString Number(int value)
{
    return EncodeStoredNumber(value);
}

// "%Y-%m-%dT%H:%M:%S", local time, no zone.
wxString FormatScheduleTime(const wxDateTime& time)
{
    if (!time.IsValid())
        return {};
    const wxDateTime::Tm tm = time.GetTm();
    return wxString::Format("%04d-%02d-%02dT%02d:%02d:%02d", tm.year, static_cast<int>(tm.mon) + 1, tm.mday, tm.hour,
                            tm.min, tm.sec);
}

// Reads the written form from the start of the text; what follows the seconds is
// ignored. Anything else is the invalid time.
wxDateTime ParseScheduleTime(const wxString& text)
{
    const std::string s = text.utf8_string();
    size_t at = 0;
    auto number = [&](size_t minDigits, size_t maxDigits, int& value) {
        size_t digits = 0;
        value = 0;
        while (at < s.size() && digits < maxDigits && s[at] >= '0' && s[at] <= '9') {
            value = value * 10 + (s[at] - '0');
            ++at;
            ++digits;
        }
        return digits >= minDigits;
    };
    auto expect = [&](char c) {
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    int year, month, day, hour, minute, second;
    if (!number(4, 4, year) || !expect('-') || !number(1, 2, month) || !expect('-') || !number(1, 2, day) ||
        !expect('T') || !number(1, 2, hour) || !expect(':') || !number(1, 2, minute) || !expect(':') ||
        !number(1, 2, second))
        return wxInvalidDateTime;
    if (month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year))
        return wxInvalidDateTime;
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

std::int32_t ReadNumber(const wxXmlNode* node)
{
    return DecodeStoredNumber(Option(node));
}

// "1", "2" give true; the word true and the empty text give false.
bool ReadNumberFlag(const wxXmlNode* node)
{
    return StringToUInt64(Option(node)) != 0;
}

void WriteFlags(wxXmlNode* element, const std::vector<int>& values, const wxChar* const* names, int count)
{
    for (int value : values)
        if (value >= 0 && value < count)
            element->AddAttribute(names[value], "1");
}

void ReadFlags(const wxXmlNode* element, const wxChar* const* names, int count, std::vector<int>& values)
{
    for (int i = 0; i < count; ++i)
        if (DecodeStoredBool(Attribute(element, names[i])) &&
            std::find(values.begin(), values.end(), i) == values.end())
            values.push_back(i);
}

// Children 1 to 19 of When; `form` is "Backup" or "Test".
void WriteWhen(wxXmlNode* when, const Schedule& schedule, const wxString& form)
{
    SettingsFileParser::AddOption(when, "OneTime" + form + "Option", EncodeStoredBool(schedule.OneTimeBackupOption));
    SettingsFileParser::AddOption(when, "Daily" + form + "Option", EncodeStoredBool(schedule.DailyBackupOption));
    SettingsFileParser::AddOption(when, "Weekly" + form + "Option", EncodeStoredBool(schedule.WeeklyBackupOption));
    SettingsFileParser::AddOption(when, "Monthly" + form + "Option", EncodeStoredBool(schedule.MonthlyBackupOption));
    SettingsFileParser::AddOption(when, "OnceFrequency", EncodeStoredBool(schedule.OnceFrequency));
    SettingsFileParser::AddOption(when, "RepeatedFrequency", EncodeStoredBool(schedule.RepeatedFrequency));
    SettingsFileParser::AddOption(when, "MonthlyRunOnDays", EncodeStoredBool(schedule.MonthlyRunOnDays));
    SettingsFileParser::AddOption(when, "MonthlyRunOnRule", EncodeStoredBool(schedule.MonthlyRunOnRule));
    SettingsFileParser::AddOption(when, "StartDateTime", FormatScheduleTime(schedule.StartDateTime));
    SettingsFileParser::AddOption(when, "IntervalHour", Number(schedule.IntervalTime.Hour));
    SettingsFileParser::AddOption(when, "IntervalMinute", Number(schedule.IntervalTime.Minute));
    SettingsFileParser::AddOption(when, "IntervalSecond", Number(schedule.IntervalTime.Second));

    wxXmlNode* days = NewElement("JobDays");
    for (const wxString& day : schedule.JobDays)
        if (std::find(std::begin(kWeekdays), std::end(kWeekdays), day) != std::end(kWeekdays) &&
            !days->HasAttribute(day))
            days->AddAttribute(day, "1");
    when->AddChild(days);

    SettingsFileParser::AddOption(when, "DailyRepeatDays", Number(schedule.DailyRepeatDays));
    SettingsFileParser::AddOption(when, "WeeklyRepeatWeeks", Number(schedule.WeeklyRepeatWeeks));

    wxXmlNode* rules = NewElement("MonthlyRunRules");
    WriteFlags(rules, schedule.MonthlyRunRules, kRuleNames, 5);
    when->AddChild(rules);
    wxXmlNode* ruleDays = NewElement("MonthlyRunRuleDays");
    WriteFlags(ruleDays, schedule.MonthlyRunRuleDays, kRuleDayNames, 7);
    when->AddChild(ruleDays);
    wxXmlNode* months = NewElement("MonthlyListOfMonths");
    WriteFlags(months, schedule.MonthlyListOfMonths, kMonthNames, 12);
    when->AddChild(months);

    wxXmlNode* runDays = NewElement("MonthlyRunDays");
    if (!schedule.MonthlyRunDays.empty()) {
        wxString text;
        for (int day : schedule.MonthlyRunDays)
            text += wxString::Format("%d,", day);
        text.RemoveLast();
        runDays->AddAttribute("option", text);
    }
    when->AddChild(runDays);
}

// Reads one child of When common to both forms; false when the name is none of them.
bool ReadCommonWhenChild(const wxXmlNode* node, Schedule& schedule)
{
    const wxString& name = node->GetName();
    if (name == "OnceFrequency")
        schedule.OnceFrequency = DecodeStoredBool(Option(node));
    else if (name == "RepeatedFrequency")
        schedule.RepeatedFrequency = DecodeStoredBool(Option(node));
    else if (name == "MonthlyRunOnDays")
        schedule.MonthlyRunOnDays = DecodeStoredBool(Option(node));
    else if (name == "MonthlyRunOnRule")
        schedule.MonthlyRunOnRule = DecodeStoredBool(Option(node));
    else if (name == "StartDateTime")
        schedule.StartDateTime = ParseScheduleTime(Option(node));
    else if (name == "IntervalHour" || name == "IntervalMinute" || name == "IntervalSecond") {
        // Parts out of range are ignored, so IntervalTime stays a time of day.
        const int value = static_cast<std::uint16_t>(StringToUInt64(Option(node)));
        if (name == "IntervalHour" && value <= 23)
            schedule.IntervalTime.Hour = value;
        else if (name == "IntervalMinute" && value <= 59)
            schedule.IntervalTime.Minute = value;
        else if (name == "IntervalSecond" && value <= 59)
            schedule.IntervalTime.Second = value;
    } else if (name == "JobDays") {
        for (const wxChar* day : kWeekdays) {
            if (!DecodeStoredBool(Attribute(node, day)) || schedule.JobDays.size() >= 7)
                continue;
            if (std::find(schedule.JobDays.begin(), schedule.JobDays.end(), day) != schedule.JobDays.end())
                continue;
            if (std::find(schedule.WeekdayNames.begin(), schedule.WeekdayNames.end(), day) != schedule.WeekdayNames.end())
                schedule.JobDays.emplace_back(day);
        }
    } else if (name == "DailyRepeatDays")
        schedule.DailyRepeatDays = ReadNumber(node);
    else if (name == "WeeklyRepeatWeeks")
        schedule.WeeklyRepeatWeeks = ReadNumber(node);
    else if (name == "MonthlyRunRules")
        ReadFlags(node, kRuleNames, 5, schedule.MonthlyRunRules);
    else if (name == "MonthlyRunRuleDays")
        ReadFlags(node, kRuleDayNames, 7, schedule.MonthlyRunRuleDays);
    else if (name == "MonthlyListOfMonths")
        ReadFlags(node, kMonthNames, 12, schedule.MonthlyListOfMonths);
    else if (name == "MonthlyRunDays") {
        const wxString text = Option(node);
        if (!text.empty()) {
            schedule.MonthlyRunDays.clear();
            for (std::int32_t day : ParseNumberList(text))
                schedule.MonthlyRunDays.push_back(day);
        }
    } else
        return false;
    return true;
}

// The kind options: the daily and one-time ones as booleans, the weekly and monthly
// ones as numbers. `alsoTestNames`: the test form reads both sets of names.
bool ReadKindOption(const wxXmlNode* node, Schedule& schedule, bool alsoTestNames)
{
    const wxString& name = node->GetName();
    auto is = [&](const char* stem) {
        return name == wxString(stem) + "BackupOption" || (alsoTestNames && name == wxString(stem) + "TestOption");
    };
    if (is("OneTime"))
        schedule.OneTimeBackupOption = DecodeStoredBool(Option(node));
    else if (is("Daily"))
        schedule.DailyBackupOption = DecodeStoredBool(Option(node));
    else if (is("Weekly"))
        schedule.WeeklyBackupOption = ReadNumberFlag(node);
    else if (is("Monthly"))
        schedule.MonthlyBackupOption = ReadNumberFlag(node);
    else
        return false;
    return true;
}

template <class ScheduleKind>
wxXmlNode* WriteScheduleElement(const ScheduleKind& schedule)
{
    wxXmlNode* element = NewElement("Schedule");
    element->AddAttribute("Title", schedule.Title);
    wxXmlNode* basic = NewElement("Basic");
    if constexpr (std::is_same_v<ScheduleKind, BackupSchedule>)
        SettingsFileParser::AddOption(basic, "ScheduleType", Number(schedule.ScheduleType));
    SettingsFileParser::AddOption(basic, "Description", schedule.Description);
    SettingsFileParser::AddOption(basic, "Enabled", EncodeStoredBool(schedule.IsActive()));
    element->AddChild(basic);
    wxXmlNode* when = NewElement("When");
    if constexpr (std::is_same_v<ScheduleKind, BackupSchedule>) {
        SettingsFileParser::WriteBackupScheduleWhen(when, schedule);
        SettingsFileParser::AddOption(when, "MirrorOnlyChanges", EncodeStoredBool(schedule.MirrorOnlyChanges));
        SettingsFileParser::AddOption(when, "KeepMultipleMirrorBackups",
                                      EncodeStoredBool(schedule.KeepMultipleMirrorBackups));
    } else {
        SettingsFileParser::WriteTestScheduleWhen(when, schedule);
        SettingsFileParser::AddOption(when, "TestMostRecentOnly", EncodeStoredBool(schedule.TestMostRecentOnly));
        SettingsFileParser::AddOption(when, "TestAllAvailable", EncodeStoredBool(schedule.TestAllAvailable));
    }
    element->AddChild(when);
    return element;
}

// One Schedule element; the record is offered to the job after each When.
template <class ScheduleKind>
void ReadScheduleElement(const wxXmlNode* element, Job& job)
{
    ScheduleKind schedule;
    schedule.SetTitle(element->GetAttribute("Title", wxString()));
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() == "Basic") {
            for (const wxXmlNode* option = child->GetChildren(); option; option = option->GetNext()) {
                if constexpr (std::is_same_v<ScheduleKind, BackupSchedule>) {
                    if (option->GetName() == "ScheduleType")
                        schedule.ScheduleType = ReadNumber(option);
                }
                if (option->GetName() == "Description")
                    schedule.SetDescription(Option(option));
                else if (option->GetName() == "Enabled")
                    schedule.Enabled = DecodeStoredBool(Option(option));
            }
        } else if (child->GetName() == "When") {
            if constexpr (std::is_same_v<ScheduleKind, BackupSchedule>) {
                SettingsFileParser::ReadBackupScheduleWhen(child->GetChildren(), schedule);
                job.AddBackupSchedule(schedule);
            } else {
                SettingsFileParser::ReadTestScheduleWhen(child->GetChildren(), schedule);
                job.AddTestSchedule(schedule);
            }
        }
    }
}

void WriteCloudAttributes(wxXmlNode* element, const CloudAccount& account)
{
    element->AddAttribute("Enabled", EncodeStoredBool(account.Enabled));
    element->AddAttribute("DisplayName", account.DisplayName);
    element->AddAttribute("Email", account.Email);
    element->AddAttribute("AccessToken", ProtectSecret(account.AccessToken));
}

void ReadCloudAttributes(const wxXmlNode* element, CloudAccount& account)
{
    account.Enabled = DecodeStoredBool(Attribute(element, "Enabled"));
    account.DisplayName = Attribute(element, "DisplayName");
    account.Email = Attribute(element, "Email");
    account.AccessToken = UnprotectSecret(Attribute(element, "AccessToken"));
}

void WriteActions(wxXmlNode* container, const std::vector<BackupAction>& actions)
{
    for (const BackupAction& action : actions) {
        wxXmlNode* element = NewElement("Action");
        element->AddAttribute("Type", Number(static_cast<int>(action.Type)));
        element->AddAttribute("DisplayText", action.DisplayText);
        element->AddAttribute("CommandText", action.CommandText);
        element->AddAttribute("JobTitle", action.JobTitle);
        container->AddChild(element);
    }
}

// The Type attribute of a stored action: digits only, 0 to 5. A missing or damaged
// Type drops the action: it must never turn into a power action by default.
std::optional<BackupActionType> ReadActionType(const wxXmlNode* node)
{
    wxString text;
    if (node->GetType() != wxXML_ELEMENT_NODE || !node->GetAttribute("Type", &text))
        return std::nullopt;
    text.Trim(true).Trim(false);
    if (text.empty() || text.length() > 3 || !text.IsNumber() || text.Find('-') != wxNOT_FOUND ||
        text.Find('+') != wxNOT_FOUND)
        return std::nullopt;
    const std::uint64_t value = StringToUInt64(text);
    if (value > static_cast<std::uint64_t>(BackupActionType::None))
        return std::nullopt;
    return static_cast<BackupActionType>(value);
}

void ReadActions(const wxXmlNode* container, Job& job, bool post)
{
    for (const wxXmlNode* node = container->GetChildren(); node; node = node->GetNext()) {
        const auto type = ReadActionType(node);
        if (!type) {
            if (node->GetType() == wxXML_ELEMENT_NODE)
                HB_LOG_DEBUG(wxString::Format("Dropped a damaged %s-backup action of job \"%s\" (Type \"%s\")",
                                              post ? "post" : "pre", job.Title,
                                              node->GetAttribute("Type", "<missing>")));
            continue;
        }
        BackupAction action;
        action.Type = *type;
        action.DisplayText = Attribute(node, "DisplayText");
        action.CommandText = Attribute(node, "CommandText");
        action.JobTitle = Attribute(node, "JobTitle");
        if (post)
            job.AddPostBackupAction(action);
        else
            job.AddPreBackupAction(action);
    }
}

// ExcludedFiles / ExcludedFolders: the child at position N counts only when named prefix + N.
void ReadNumberedPaths(const wxXmlNode* container, const wxString& prefix, Job& job, bool files)
{
    int position = 0;
    for (const wxXmlNode* node = container->GetChildren(); node; node = node->GetNext()) {
        ++position;
        if (node->GetName() != wxString::Format("%s%d", prefix, position))
            continue;
        if (files)
            job.AddExcludedFile(Option(node));
        else
            job.AddExcludedFolder(Option(node));
    }
}

// One child of a job element: its name, the node written for the job (a throw leaves
// nothing behind) and how a node of that name is read into the job. A name met twice
// is read twice (the later one wins for single values); unknown names are passed over.
struct JobFileEntry {
    const char* Name;
    wxXmlNode* (*Write)(const char* name, const Job& job);
    void (*Read)(const wxXmlNode* node, Job& job);
};

wxXmlNode* OptionElement(const wxString& name, const wxString& value)
{
    wxXmlNode* element = NewElement(name);
    element->AddAttribute("option", value);
    return element;
}

// The option element of every table field of `section`, in table order.
void AppendFieldNodes(JobFileSection section, const Job& job, std::vector<wxXmlNode*>& nodes)
{
    for (const JobField& field : JobFieldTable())
        if (field.Section == section)
            nodes.push_back(OptionElement(field.Name, field.Write(job)));
}

// Reads `node` into the job when a table field of `section` has its name.
bool ReadFieldNode(JobFileSection section, const wxXmlNode* node, Job& job)
{
    for (const JobField& field : JobFieldTable())
        if (field.Section == section && node->GetName() == field.Name) {
            field.Read(Option(node), job);
            return true;
        }
    return false;
}

// Every entry's node, in table order, into `element`, the option fields of `section`
// before the entry named `fieldsBefore` (at the end for none); when one throws, none is added.
void WriteEntries(std::span<const JobFileEntry> entries, JobFileSection section, const char* fieldsBefore,
                  const Job& job, wxXmlNode* element)
{
    std::vector<wxXmlNode*> nodes;
    try {
        for (const JobFileEntry& entry : entries) {
            if (fieldsBefore && wxString(entry.Name) == fieldsBefore)
                AppendFieldNodes(section, job, nodes);
            nodes.push_back(entry.Write(entry.Name, job));
        }
        if (!fieldsBefore)
            AppendFieldNodes(section, job, nodes);
    } catch (...) {
        for (wxXmlNode* node : nodes)
            delete node;
        throw;
    }
    for (wxXmlNode* node : nodes)
        element->AddChild(node);
}

void ReadEntries(std::span<const JobFileEntry> entries, JobFileSection section, const wxXmlNode* first, Job& job)
{
    for (const wxXmlNode* node = first; node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE || ReadFieldNode(section, node, job))
            continue;
        for (const JobFileEntry& entry : entries)
            if (node->GetName() == entry.Name) {
                entry.Read(node, job);
                break;
            }
    }
}

wxXmlNode* WriteSources(const char* name, const Job& job)
{
    wxXmlNode* sources = NewElement(name);
    for (const SourceEntry& source : job.BackupSources) {
        wxXmlNode* entry = NewElement("Source");
        const wxString type = source.Type == SourceKind::File     ? "File"
                              : source.Type == SourceKind::Folder ? "Folder"
                                                                  : "Unknown";
        entry->AddAttribute("Type", type);
        entry->AddAttribute("Path", source.Path);
        sources->AddChild(entry);
    }
    return sources;
}

void ReadSources(const wxXmlNode* node, Job& job)
{
    for (const wxXmlNode* source = node->GetChildren(); source; source = source->GetNext()) {
        const SourceKind kind = Attribute(source, "Type") == "File" ? SourceKind::File : SourceKind::Folder;
        job.AddSource(kind, Attribute(source, "Path"));
    }
}

template <class ScheduleKind, auto Member>
wxXmlNode* WriteSchedules(const char* name, const Job& job)
{
    wxXmlNode* schedules = NewElement(name);
    for (const ScheduleKind& schedule : job.*Member)
        schedules->AddChild(WriteScheduleElement(schedule));
    return schedules;
}

template <class ScheduleKind>
void ReadSchedules(const wxXmlNode* node, Job& job)
{
    for (const wxXmlNode* schedule = node->GetChildren(); schedule; schedule = schedule->GetNext())
        ReadScheduleElement<ScheduleKind>(schedule, job);
}

wxXmlNode* WriteCloud(const char* name, const CloudAccount& account)
{
    wxXmlNode* element = NewElement(name);
    try {
        WriteCloudAttributes(element, account);
    } catch (...) {
        delete element;
        throw;
    }
    return element;
}

// Google Drive and OneDrive: the cloud attributes, the refresh token and the folder id.
template <auto Member>
wxXmlNode* WriteCloudDrive(const char* name, const Job& job)
{
    const CloudDriveAccount& account = job.*Member;
    wxXmlNode* element = WriteCloud(name, account);
    try {
        element->AddAttribute("RefreshToken", ProtectSecret(account.RefreshToken));
    } catch (...) {
        delete element;
        throw;
    }
    element->AddAttribute("BackupsBaseFolderId", account.BackupsBaseFolderId);
    return element;
}

template <auto Member>
void ReadCloudDrive(const wxXmlNode* node, Job& job)
{
    CloudDriveAccount account;
    ReadCloudAttributes(node, account);
    account.RefreshToken = UnprotectSecret(Attribute(node, "RefreshToken"));
    account.BackupsBaseFolderId = Attribute(node, "BackupsBaseFolderId");
    job.*Member = account;
}

wxXmlNode* WritePCloud(const char* name, const Job& job)
{
    wxXmlNode* element = WriteCloud(name, job.pCloud);
    element->AddAttribute("BackupsBaseFolderId", Number(job.pCloud.BackupsBaseFolderId));
    element->AddAttribute("FolderId", Number(job.pCloud.FolderId));
    return element;
}

void ReadPCloud(const wxXmlNode* node, Job& job)
{
    pCloudAccount account;
    ReadCloudAttributes(node, account);
    account.BackupsBaseFolderId = DecodeStoredNumber(Attribute(node, "BackupsBaseFolderId"));
    account.FolderId = DecodeStoredNumber(Attribute(node, "FolderId"));
    job.SetPCloudAccount(account);
}

wxXmlNode* WriteFtp(const char* name, const Job& job)
{
    wxXmlNode* ftp = NewElement(name);
    try {
        ftp->AddAttribute("Enabled", EncodeStoredBool(job.FTP.Enabled));
        ftp->AddAttribute("RemoteAddress", job.FTP.RemoteAddress);
        ftp->AddAttribute("RemotePort", Number(job.FTP.RemotePort));
        ftp->AddAttribute("LogonType", Number(job.FTP.LogonType));
        ftp->AddAttribute("RemoteUser", job.FTP.RemoteUser);
        ftp->AddAttribute("RemotePass", ProtectSecret(job.FTP.RemotePass));
        ftp->AddAttribute("RemoteFolder", job.FTP.RemoteFolder);
    } catch (...) {
        delete ftp;
        throw;
    }
    return ftp;
}

void ReadFtp(const wxXmlNode* node, Job& job)
{
    FTPAccount account;
    account.Enabled = DecodeStoredBool(Attribute(node, "Enabled"));
    account.RemoteAddress = Attribute(node, "RemoteAddress");
    account.RemotePort = DecodeStoredNumber(Attribute(node, "RemotePort"));
    account.LogonType = DecodeStoredNumber(Attribute(node, "LogonType"));
    account.RemoteUser = Attribute(node, "RemoteUser");
    account.RemotePass = UnprotectSecret(Attribute(node, "RemotePass"));
    account.RemoteFolder = Attribute(node, "RemoteFolder");
    job.SetFTPAccount(account);
}

// ExcludedFiles / ExcludedFolders: children named "File" or "Folder" + position, from 1.
template <auto Member, bool Files>
wxXmlNode* WriteNumberedPaths(const char* name, const Job& job)
{
    wxXmlNode* container = NewElement(name);
    int counter = 1;
    for (const wxString& path : job.*Member)
        container->AddChild(OptionElement(wxString::Format("%s%d", Files ? "File" : "Folder", counter++), path));
    return container;
}

template <bool Files>
void ReadNumberedPathList(const wxXmlNode* node, Job& job)
{
    ReadNumberedPaths(node, Files ? "File" : "Folder", job, Files);
}

template <bool Post>
wxXmlNode* WriteActionList(const char* name, const Job& job)
{
    wxXmlNode* container = NewElement(name);
    WriteActions(container, Post ? job.PostBackupActions : job.PreBackupActions);
    return container;
}

wxXmlNode* WriteDevices(const char* name, const Job& job)
{
    wxXmlNode* devices = NewElement(name);
    for (const StorageDevice& device : job.StorageDevices) {
        wxXmlNode* entry = NewElement("Device");
        entry->AddAttribute("BackupToDevice", EncodeStoredBool(device.BackupToDevice));
        entry->AddAttribute("DeviceDrive", device.DeviceDrive);
        entry->AddAttribute("DeviceLabel", device.DeviceLabel);
        entry->AddAttribute("DeviceSerial", device.DeviceSerial);
        devices->AddChild(entry);
    }
    return devices;
}

void ReadDevices(const wxXmlNode* node, Job& job)
{
    for (const wxXmlNode* device = node->GetChildren(); device; device = device->GetNext()) {
        StorageDevice entry;
        entry.BackupToDevice = DecodeStoredBool(Attribute(device, "BackupToDevice"));
        entry.DeviceDrive = Attribute(device, "DeviceDrive");
        entry.DeviceLabel = Attribute(device, "DeviceLabel");
        entry.DeviceSerial = Attribute(device, "DeviceSerial");
        job.AddStorageDevice(entry);
    }
}

// The children of the Job element, in the order they are written; the table's fields of
// the Job section go before ExcludedFiles.
const JobFileEntry kJobEntries[] = {
    {"Basics",
     [](const char* name, const Job& job) {
         wxXmlNode* basics = NewElement(name);
         WriteEntries({}, JobFileSection::Basics, nullptr, job, basics);  // only table fields: nothing throws
         return basics;
     },
     [](const wxXmlNode* node, Job& job) { ReadEntries({}, JobFileSection::Basics, node->GetChildren(), job); }},
    {"BackupSources", WriteSources, ReadSources},
    {"BackupSchedules", WriteSchedules<BackupSchedule, &Job::BackupSchedules>, ReadSchedules<BackupSchedule>},
    {"TestSchedules", WriteSchedules<TestSchedule, &Job::TestSchedules>, ReadSchedules<TestSchedule>},
    {"Dropbox", [](const char* name, const Job& job) { return WriteCloud(name, job.Dropbox); },
     [](const wxXmlNode* node, Job& job) {
         CloudAccount account;
         ReadCloudAttributes(node, account);
         job.Dropbox = account;
     }},
    {"pCloud", WritePCloud, ReadPCloud},
    {"GoogleDrive", WriteCloudDrive<&Job::GoogleDrive>, ReadCloudDrive<&Job::GoogleDrive>},
    {"OneDrive", WriteCloudDrive<&Job::OneDrive>, ReadCloudDrive<&Job::OneDrive>},
    {"FTP", WriteFtp, ReadFtp},
    {"ExcludedFiles", WriteNumberedPaths<&Job::ExcludedFiles, true>, ReadNumberedPathList<true>},
    {"ExcludedFolders", WriteNumberedPaths<&Job::ExcludedFolders, false>, ReadNumberedPathList<false>},
    {"PreBackupActions", WriteActionList<false>,
     [](const wxXmlNode* node, Job& job) { ReadActions(node, job, false); }},
    {"PostBackupActions", WriteActionList<true>, [](const wxXmlNode* node, Job& job) { ReadActions(node, job, true); }},
    {"StorageDevices", WriteDevices, ReadDevices},
};

}  // namespace

// ---- Schedule When children

void SettingsFileParser::WriteBackupScheduleWhen(wxXmlNode* when, const BackupSchedule& schedule)
{
    WriteWhen(when, schedule, "Backup");
}

void SettingsFileParser::WriteTestScheduleWhen(wxXmlNode* when, const TestSchedule& schedule)
{
    WriteWhen(when, schedule, "Test");
}

void SettingsFileParser::ReadBackupScheduleWhen(const wxXmlNode* first, BackupSchedule& schedule)
{
    for (const wxXmlNode* node = first; node; node = node->GetNext()) {
        if (ReadKindOption(node, schedule, false) || ReadCommonWhenChild(node, schedule))
            continue;
        if (node->GetName() == "MirrorOnlyChanges")
            schedule.MirrorOnlyChanges = DecodeStoredBool(Option(node));
        else if (node->GetName() == "KeepMultipleMirrorBackups")
            schedule.KeepMultipleMirrorBackups = DecodeStoredBool(Option(node));
    }
}

void SettingsFileParser::ReadTestScheduleWhen(const wxXmlNode* first, TestSchedule& schedule)
{
    for (const wxXmlNode* node = first; node; node = node->GetNext()) {
        if (ReadKindOption(node, schedule, true) || ReadCommonWhenChild(node, schedule))
            continue;
        if (node->GetName() == "TestMostRecentOnly")
            schedule.TestMostRecentOnly = DecodeStoredBool(Option(node));
        else if (node->GetName() == "TestAllAvailable")
            schedule.TestAllAvailable = DecodeStoredBool(Option(node));
    }
}

// ---- The Job element

void SettingsFileParser::AddOption(wxXmlNode* parent, const wxString& name, const wxString& value)
{
    parent->AddChild(OptionElement(name, value));
}

void SettingsFileParser::WriteJob(const Job& job, wxXmlNode* element)
{
    // Everything that can throw (the secrets) is built before anything is appended,
    // so a failed job leaves `element` untouched.
    WriteEntries(kJobEntries, JobFileSection::Job, "ExcludedFiles", job, element);
}

void SettingsFileParser::ReadJob(const wxXmlNode* first, Job& job)
{
    ReadEntries(kJobEntries, JobFileSection::Job, first, job);
}

// ---- Saving

wxString SettingsFileParser::GetJobFilePath(const wxString& title)
{
    if (!IsValidJobTitle(title))
        return {};
    return GetJobsFolder() + wxString::Format("%s.harbelljob", title);
}

bool SettingsFileParser::SaveJob(const Job& job)
{
    const wxString path = GetJobFilePath(job.Title);
    if (path.empty()) {
        HB_LOG_DEBUG(wxString::Format("Job \"%s\" not saved: its title can't name a file", job.Title));
        return false;
    }
    return SaveJobToFile(job, path);
}

bool SettingsFileParser::SaveJobToFile(const Job& job, const wxString& path)
{
    try {
        wxXmlNode* root = NewElement("Job");
        wxXmlDocument document;
        document.SetRoot(root);
        WriteJob(job, root);
        std::lock_guard<std::mutex> guard(JobFileWriteLock());
        return SaveXmlAtomically(document, path, 2);
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Caugth an exception: \"%s\" file!", wxString::FromUTF8(error.what())));
        return false;
    }
}

int SettingsFileParser::SaveAllJobs()
{
    int failures = 0;
    for (const Job& job : JobManager::Get().GetJobs())
        if (!SaveJob(job))
            ++failures;
    return failures;
}

// ---- Loading at start-up

JobLoadOutcome SettingsFileParser::LoadJobFromFile(const wxString& path)
{
    wxXmlDocument document;
    const XmlLoadError error = LoadXmlDocumentFile(path, document, {kMaxXmlDepth, kJobFileLimit});
    if (error == XmlLoadError::TooLarge || error == XmlLoadError::TooDeep) {
        // Read at every start otherwise: renamed aside, the user is told.
        SetDamagedFileAside(path, DescribeXmlLoadError(error, kJobFileLimit));
        return JobLoadOutcome::SetAside;
    }
    if (error != XmlLoadError::None) {
        HB_LOG_DEBUG(wxString::Format("Failed to load \"%s\" file!", path));
        return JobLoadOutcome::Unreadable;
    }
    Job job;
    ReadJob(document.GetRoot()->GetChildren(), job);
    job.Status = job.GetLoadedStatus();

    bool repaired = false;
    if (!job.IsValid() && JobPrompts::Get().ConfirmInvalidJob(job.Title)) {
        JobManager::Get().EditInvalidJob(job);
        repaired = true;
    }
    if (!job.IsValid()) {
        HB_LOG_DEBUG(wxString::Format("Invalid job \"%s\" in \"%s\" not loaded", job.Title, path));
        return JobLoadOutcome::Invalid;
    }
    if (repaired)
        SaveJob(job);
    if (!JobManager::Get().AddJob(job))
        return JobLoadOutcome::Duplicate;
    return repaired ? JobLoadOutcome::Repaired : JobLoadOutcome::Added;
}
