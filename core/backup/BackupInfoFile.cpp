#include "core/backup/BackupInfoFile.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "core/backup/patch/PatchFormat.h"
#include "core/common/Formatting.h"
#include "core/common/Utf8.h"
#include "core/jobs/Job.h"

namespace {

// The escapes of the toolkit's XML writer for attribute values, so that a streamed
// file and a saved document are the same bytes; nullptr for a character kept as it is.
// Every escaped character is ASCII, so the table serves wide text and UTF-8 bytes alike.
const char* AttributeEscape(wxUint32 c)
{
    switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '"': return "&quot;";
    case '\t': return "&#x9;";
    case '\n': return "&#xA;";
    case '\r': return "&#xD;";
    default: return nullptr;
    }
}

wxString EscapeAttribute(const wxString& text)
{
    wxString out;
    out.reserve(text.length() + 8);
    for (wxUniChar c : text) {
        if (const char* escape = AttributeEscape(c.GetValue()))
            out += escape;
        else
            out += c;
    }
    return out;
}

void AppendEscapedAttribute(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (const char* escape = AttributeEscape(static_cast<unsigned char>(c)))
            out += escape;
        else
            out += c;
    }
}

std::string Utf8Bytes(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

wxString Attribute(const char* name, const wxString& value)
{
    return wxString(" ") + name + "=\"" + EscapeAttribute(value) + "\"";
}

wxXmlNode* Element(const char* name)
{
    return new wxXmlNode(wxXML_ELEMENT_NODE, name);
}

}  // namespace

wxString FormatInfoDate(const wxDateTime& time)
{
    return time.Format("%Y-%m-%dT%H:%M:%S");
}

std::optional<wxDateTime> ParseInfoDate(const wxString& text)
{
    wxDateTime time;
    wxString::const_iterator end;
    if (!time.ParseFormat(text, "%Y-%m-%dT%H:%M:%S", wxDateTime(), &end) || !time.IsValid())
        return std::nullopt;
    return time;
}

wxString FormatChecksum(uint32_t crc)
{
    return wxString::Format("%08x", static_cast<unsigned>(crc));
}

bool IsXmlSafeText(const wxString& text)
{
    for (wxUniChar c : text) {
        const wxUint32 v = c.GetValue();
        const bool allowed = v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
                             (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
        if (!allowed)
            return false;
    }
    return true;
}

wxXmlNode* CreateBackupInfoRoot(const Job& job, const wxString& type, const wxDateTime& created,
                                const wxString& parentBackup)
{
    wxXmlNode* root = Element("BackupInfo");
    wxXmlNode* last = nullptr;
    const auto append = [&](wxXmlNode* child) {
        if (last)
            root->InsertChildAfter(child, last);
        else
            root->AddChild(child);
        last = child;
    };

    wxXmlNode* name = Element("JobName");
    name->AddAttribute("Title", job.Title);
    append(name);

    wxXmlNode* sources = Element("BackupSource");
    for (const SourceEntry& entry : job.BackupSources) {
        wxXmlNode* source = Element("Source");
        source->AddAttribute("Type", GetSourceKindText(entry.Type));
        source->AddAttribute("Path", entry.Path);
        sources->AddChild(source);
    }
    append(sources);

    wxXmlNode* kind = Element("BackupType");
    kind->AddAttribute("Type", type);
    append(kind);

    wxXmlNode* date = Element("DateTime");
    wxXmlNode* createdOn = Element("BackupCreatedOn");
    createdOn->AddAttribute("Date", FormatInfoDate(created));
    date->AddChild(createdOn);
    append(date);

    if (!parentBackup.empty()) {
        wxXmlNode* parent = Element("AssociatedParentBackup");
        parent->AddAttribute("ParentBackup", parentBackup);
        append(parent);
    }
    return root;
}

BackupInfoWriter::~BackupInfoWriter()
{
    Discard();
}

bool BackupInfoWriter::Open(const wxString& path, const Job& job, const wxString& type, const wxDateTime& created,
                            const wxString& parentBackup)
{
    Discard();
    m_path = path;
    m_failed = false;
    m_errno = 0;
    m_files = 0;
    m_file = std::fopen(ToFsBytes(path).c_str(), "wb");
    if (!m_file) {
        m_errno = errno;
        return false;
    }
    std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);

    wxString header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupInfo>\n";
    header += "  <JobName" + Attribute("Title", job.Title) + "/>\n";
    if (job.BackupSources.empty()) {
        header += "  <BackupSource/>\n";
    } else {
        header += "  <BackupSource>\n";
        for (const SourceEntry& entry : job.BackupSources)
            header += "    <Source" + Attribute("Type", GetSourceKindText(entry.Type)) + Attribute("Path", entry.Path) +
                      "/>\n";
        header += "  </BackupSource>\n";
    }
    header += "  <BackupType" + Attribute("Type", type) + "/>\n";
    header += "  <DateTime>\n    <BackupCreatedOn" + Attribute("Date", FormatInfoDate(created)) + "/>\n  </DateTime>\n";
    if (!parentBackup.empty())
        header += "  <AssociatedParentBackup" + Attribute("ParentBackup", parentBackup) + "/>\n";
    Write(header);
    if (m_failed) {
        Discard();
        return false;
    }
    return true;
}

void BackupInfoWriter::AddFile(const wxString& nativeRelative, uint32_t crc, std::optional<uint64_t> size)
{
    if (!m_file)
        return;
    // A line per file: built as UTF-8 bytes, the same bytes as the toolkit's strings gave.
    const wxString stored = ToStoredPath(nativeRelative);
    const wxScopedCharBuffer name = stored.utf8_str();
    std::string line;
    line.reserve(name.length() + 64);
    line += "  <File name=\"";
    AppendEscapedAttribute(line, std::string_view(name.data(), name.length()));
    line += "\" checksum=\"";
    static constexpr char kHex[] = "0123456789abcdef";
    for (int shift = 28; shift >= 0; shift -= 4)
        line += kHex[(crc >> shift) & 0xF];
    line += '"';
    if (size) {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *size);
        line += " size=\"";
        line.append(digits, end);
        line += '"';
    }
    if (stored.find('%') != wxString::npos)
        line += Utf8Bytes(Attribute(kEscapedNamesAttribute, kEscapedNamesValue));
    line += "/>\n";
    WriteBytes(line);
    ++m_files;
}

void BackupInfoWriter::AddElements(const wxXmlNode& holder)
{
    if (!m_file || m_failed || !holder.GetChildren())
        return;
    // The toolkit writes the copies as a document's root children; what lies between the
    // root's tags is their text at this depth.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "BackupInfo");
    wxXmlNode* last = nullptr;
    for (const wxXmlNode* child = holder.GetChildren(); child; child = child->GetNext()) {
        auto* copy = new wxXmlNode(*child);
        if (last)
            root->InsertChildAfter(copy, last);
        else
            root->AddChild(copy);
        last = copy;
    }
    wxXmlDocument document;
    document.SetRoot(root);
    wxMemoryOutputStream out;
    if (!document.Save(out, 2)) {
        m_failed = true;
        return;
    }
    std::string text(static_cast<std::size_t>(out.GetLength()), '\0');
    text.resize(out.CopyTo(text.data(), text.size()));
    const std::string open = "<BackupInfo>\n";
    const std::size_t from = text.find(open);
    const std::size_t to = text.rfind("</BackupInfo>");
    if (from == std::string::npos || to == std::string::npos || to < from + open.size()) {
        m_failed = true;
        return;
    }
    const std::size_t length = to - from - open.size();
    if (std::fwrite(text.data() + from + open.size(), 1, length, m_file) != length) {
        m_errno = errno;
        m_failed = true;
    }
}

bool BackupInfoWriter::Close()
{
    if (!m_file)
        return false;
    Write("</BackupInfo>\n");
    if (std::fflush(m_file) != 0 || std::ferror(m_file)) {
        m_errno = m_errno ? m_errno : errno;
        m_failed = true;
    }
    if (std::fclose(m_file) != 0) {
        m_errno = m_errno ? m_errno : errno;
        m_failed = true;
    }
    m_file = nullptr;
    if (m_failed) {
        ::unlink(ToFsBytes(m_path).c_str());
        return false;
    }
    return true;
}

void BackupInfoWriter::Write(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    WriteBytes(std::string_view(bytes.data(), bytes.length()));
}

void BackupInfoWriter::WriteBytes(std::string_view bytes)
{
    if (!m_file || m_failed)
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        m_errno = errno;
        m_failed = true;
    }
}

wxString BackupInfoWriter::LastError() const
{
    return m_errno ? wxSysErrorMsgStr(static_cast<unsigned long>(m_errno)) : wxString();
}

void BackupInfoWriter::Discard()
{
    if (!m_file)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    ::unlink(ToFsBytes(m_path).c_str());
}

wxDateTime NextCatalogueTime(const Job& job, wxDateTime now)
{
    now.SetMillisecond(0);
    for (const auto& [created, entry] : job.Backups) {
        if (!created.IsValid())
            continue;
        wxDateTime second = created;
        second.SetMillisecond(0);
        if (!second.IsEarlierThan(now))
            now = second + wxTimeSpan::Seconds(1);
    }
    return now;
}
