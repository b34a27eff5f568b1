#include "core/jobs/JobFieldTable.h"

#include <algorithm>
#include <cstdint>

#include <wx/intl.h>

#include "core/common/Formatting.h"
#include "core/jobs/Job.h"
#include "core/settings/StoredValues.h"

namespace {

// How a member's value is written into and read from an "option" attribute, and how the
// editor holds it.
struct TextForm {
    static wxString Encode(const wxString& value) { return value; }
    static wxString Decode(const wxString& text) { return text; }
    static EditorValue Show(const wxString& value) { return value; }
    static wxString Take(const EditorValue& value) { return std::get<wxString>(value); }
};
struct FlagForm {
    static wxString Encode(bool value) { return EncodeStoredBool(value); }
    static bool Decode(const wxString& text) { return DecodeStoredBool(text); }
    static EditorValue Show(bool value) { return value; }
    static bool Take(const EditorValue& value) { return std::get<bool>(value); }
};
struct IntegerForm {
    static wxString Encode(int value) { return EncodeStoredNumber(value); }
    static int Decode(const wxString& text) { return DecodeStoredNumber(text); }
    static EditorValue Show(int value) { return static_cast<long>(value); }
    static int Take(const EditorValue& value) { return static_cast<int>(std::get<long>(value)); }
};
// Sizes in MiB: the editor's spin controls reach 10000, and a negative entry means none.
struct SizeForm {
    static wxString Encode(std::uint64_t value) { return NumberToString(value); }
    static std::uint64_t Decode(const wxString& text) { return StringToUInt64(text); }
    static EditorValue Show(std::uint64_t value) { return static_cast<long>(std::min<std::uint64_t>(value, 10000)); }
    static std::uint64_t Take(const EditorValue& value)
    {
        return static_cast<std::uint64_t>(std::max(0L, std::get<long>(value)));
    }
};

template <auto Member, class Form>
wxString WriteMember(const Job& job)
{
    return Form::Encode(job.*Member);
}

template <auto Member, class Form>
void ReadMember(const wxString& option, Job& job)
{
    job.*Member = Form::Decode(option);
}

template <auto Member, class Form>
EditorValue ShowMember(const Job& job)
{
    return Form::Show(job.*Member);
}

template <auto Member, class Form>
void StoreMember(const EditorValue& value, Job& job)
{
    job.*Member = Form::Take(value);
}

// A member the file stores as it is and the editor does not show.
template <auto Member, class Form>
constexpr JobField Stored(const char* name, JobFileSection section)
{
    return {name, section, WriteMember<Member, Form>, ReadMember<Member, Form>};
}

// A member the file stores and the editor shows as it is.
template <auto Member, class Form>
constexpr JobField Edited(const char* name, JobFileSection section, const char* control, bool afterSources = false)
{
    return {name,    section, WriteMember<Member, Form>, ReadMember<Member, Form>, control, ShowMember<Member, Form>,
            StoreMember<Member, Form>, afterSources};
}

int CompressionLevel(long level)
{
    return level < 0 || level > 9 ? 5 : static_cast<int>(level);
}

constexpr auto kBasics = JobFileSection::Basics;
constexpr auto kJob = JobFileSection::Job;

const JobField kJobFields[] = {
    {"Title", kBasics, WriteMember<&Job::Title, TextForm>,
     [](const wxString& option, Job& job) {
         if (!option.empty())
             job.Title = option;
     },
     "textCtrlTitle", ShowMember<&Job::Title, TextForm>, StoreMember<&Job::Title, TextForm>},
    // The editor shows the stored placeholder as an empty field.
    {"Description", kBasics, WriteMember<&Job::Description, TextForm>, ReadMember<&Job::Description, TextForm>,
     "stcDescription",
     [](const Job& job) -> EditorValue {
         return job.Description == wxT("No description") ? wxString() : job.Description;
     },
     [](const EditorValue& value, Job& job) {
         const wxString& text = std::get<wxString>(value);
         job.Description = text.empty() ? wxGetTranslation("No description") : text;
     }},
    // Written as the effective destination; the editor's folder gets a trailing separator.
    {"BackupLocation", kBasics, [](const Job& job) { return job.GetBackupLocation(); },
     ReadMember<&Job::BackupLocation, TextForm>, "dirPickerLocalFolder",
     [](const Job& job) -> EditorValue { return job.GetBackupLocation(); },
     [](const EditorValue& value, Job& job) {
         const wxString& folder = std::get<wxString>(value);
         job.BackupLocation = folder.empty() || folder.EndsWith("/") ? folder : folder + "/";
     },
     true},
    {"ArchiveCompressionLevel", kBasics, WriteMember<&Job::ArchiveCompressionLevel, IntegerForm>,
     [](const wxString& option, Job& job) {
         job.ArchiveCompressionLevel = CompressionLevel(DecodeStoredNumber(option));
     },
     "sliderCompression", ShowMember<&Job::ArchiveCompressionLevel, IntegerForm>,
     [](const EditorValue& value, Job& job) { job.ArchiveCompressionLevel = CompressionLevel(std::get<long>(value)); }},
    // The type boxes in the order of the stored numbers; 5, not chosen, checks none.
    {"JobDataType", kBasics, WriteMember<&Job::JobDataType, IntegerForm>, ReadMember<&Job::JobDataType, IntegerForm>,
     "checkBoxImages checkBoxAudio checkBoxVideo checkBoxDocuments checkBoxOther",
     [](const Job& job) -> EditorValue {
         return static_cast<long>(job.JobDataType >= 0 && job.JobDataType <= 4 ? job.JobDataType : 5);
     },
     StoreMember<&Job::JobDataType, IntegerForm>},
    Stored<&Job::UseVss, FlagForm>("UseVss", kBasics),
    Stored<&Job::FileComparisonMode, IntegerForm>("FileComparisonMode", kBasics),
    Edited<&Job::EncryptBackups, FlagForm>("EncryptBackups", kBasics, "checkBoxEncryptBackups", true),
    Edited<&Job::RunOnPowerResumed, FlagForm>("RunOnPowerResumed", kBasics, "checkBoxRunOnPowerResumed"),
    Edited<&Job::RunOnSystemStartup, FlagForm>("RunOnSystemStartup", kBasics, "checkBoxRunOnSystemStartup"),
    Edited<&Job::RunOnDeviceConnected, FlagForm>("RunOnDeviceConnected", kBasics, "checkBoxRunOnDeviceConnected"),
    Edited<&Job::ExcludeFilesGreaterThanFilter, SizeForm>("ExcludeFilesGreaterThanFilter", kJob,
                                                          "spinCtrlExcludeGreaterThan"),
    Edited<&Job::ExcludeFilesLessThanFilter, SizeForm>("ExcludeFilesLessThanFilter", kJob, "spinCtrlExcludeLessThan"),
    Edited<&Job::IncludedFileFilter, TextForm>("IncludedFileFilter", kJob, "textCtrlIncludedFileFilter"),
    Edited<&Job::ExcludedFileFilter, TextForm>("ExcludedFileFilter", kJob, "textCtrlExcludedFileFilter"),
};

}  // namespace

std::span<const JobField> JobFieldTable()
{
    return kJobFields;
}
