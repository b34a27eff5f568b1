#include "core/backup/patch/ChangeList.h"

#include <cstdint>

#include <wx/xml/xml.h>

#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/XmlFile.h"
#include "core/common/Utf8.h"

namespace {

const wxString kFileToBePatched = "FileToBePatched";
const wxString kFileForAddition = "FileForAddition";
const wxString kFileForDeletion = "FileForDeletion";
const wxString kFolderForAddition = "FolderForAddition";
const wxString kFolderForDeletion = "FolderForDeletion";
const wxString kDestination = "destination";
const wxString kPatchData = "patchdata";
const wxString kSource = "source";
const wxString kFile = "file";
const wxString kFolder = "folder";

wxXmlNode* Append(wxXmlNode* root, const wxString& name)
{
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    root->AddChild(node);
    return node;
}

wxXmlNode* Append(wxXmlNode* root, const wxString& name, const wxString& attribute, const wxString& value)
{
    wxXmlNode* node = Append(root, name);
    node->AddAttribute(attribute, value);
    return node;
}

}  // namespace

namespace {

// The UTF-8 form of `text` into `utf8`; false when a character has none (a lone
// surrogate or a value past U+10FFFF).
bool EncodeUtf8(const wxString& text, std::string& utf8)
{
    utf8.clear();
    utf8.reserve(text.length());
    const wchar_t* characters = text.wx_str();
    for (std::size_t i = 0; i < text.length(); ++i) {
        const auto value = static_cast<std::uint32_t>(characters[i]);
        if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return false;
        AppendUtf8(utf8, static_cast<char32_t>(value));
    }
    return true;
}

// Whether `second` is `prefix` + `path` + `suffix`.
bool Framed(const wxString& second, const wxString& prefix, const wxString& path, const wxString& suffix)
{
    return second.length() == prefix.length() + path.length() + suffix.length() &&
           second.compare(0, prefix.length(), prefix) == 0 &&
           second.compare(prefix.length(), path.length(), path) == 0 &&
           second.compare(prefix.length() + path.length(), suffix.length(), suffix) == 0;
}

}  // namespace

ChangeList::Text ChangeList::Keep(const wxString& text)
{
    Text kept;
    std::string utf8;
    if (EncodeUtf8(text, utf8)) {
        kept.at = m_bytes.size();
        kept.length = static_cast<std::uint32_t>(utf8.size());
        m_bytes += utf8;
    } else {
        kept.at = m_odd.size();
        kept.length = kOddText;
        m_odd.push_back(text);
    }
    return kept;
}

wxString ChangeList::TextOf(const Text& text) const
{
    if (text.length == kOddText)
        return m_odd[text.at];
    return wxString::FromUTF8(m_bytes.data() + text.at, text.length);
}

// Hashed as its UTF-8 form, or as its characters when it has none.
ChangeList::PathKey::PathKey(const wxString& stored) : path(stored)
{
    exact = EncodeUtf8(path, utf8);
    hash = exact ? Hash64(utf8)
                 : Hash64(std::string_view(reinterpret_cast<const char*>(path.wx_str()), path.length() * sizeof(wchar_t)));
}

std::uint64_t ChangeList::HashOf(const Text& text) const
{
    if (text.length == kOddText)
        return PathKey(m_odd[text.at]).hash;
    return Hash64(std::string_view(m_bytes.data() + text.at, text.length));
}

bool ChangeList::Matches(const Text& text, const PathKey& key) const
{
    if (text.length == kOddText)
        return !key.exact && m_odd[text.at] == key.path;
    return key.exact && std::string_view(m_bytes.data() + text.at, text.length) == key.utf8;
}

wxString ChangeList::SecondOf(Group group, const Entry& entry) const
{
    if (entry.second.length != kUsual)
        return TextOf(entry.second);
    const wxString path = TextOf(entry.path);
    return group == kPatched ? kPatchFolderName + "\\" + path + kPatchInfoExtension : kNewFilesFolderName + "\\" + path;
}

void ChangeList::Add(Group group, const wxString& path, const wxString* second)
{
    Entry entry;
    entry.path = Keep(path);
    entry.second.length = kUsual;
    if (second) {
        const bool usual = group == kPatched ? Framed(*second, kPatchFolderName + "\\", path, kPatchInfoExtension)
                                             : Framed(*second, kNewFilesFolderName + "\\", path, wxString());
        if (!usual)
            entry.second = Keep(*second);
    }
    std::vector<Entry>& entries = m_groups[group];
    m_index[group].Insert(HashOf(entry.path), static_cast<std::uint32_t>(entries.size()));
    entries.push_back(entry);
}

std::optional<std::size_t> ChangeList::FindFirst(Group group, const PathKey& key) const
{
    std::optional<std::size_t> first;
    m_index[group].Find(key.hash, [&](std::uint32_t index) {
        if ((!first || index < *first) && Matches(m_groups[group][index].path, key))
            first = index;
        return false;
    });
    return first;
}

void ChangeList::AddPatchedFile(const wxString& relative)
{
    Add(kPatched, ToStoredPath(relative), nullptr);
}

void ChangeList::AddAddedFile(const wxString& relative)
{
    Add(kAdded, ToStoredPath(relative), nullptr);
}

void ChangeList::AddDeletedFile(const wxString& relative)
{
    Add(kDeletedFiles, ToStoredPath(relative), nullptr);
}

void ChangeList::AddAddedFolder(const wxString& relative)
{
    Add(kAddedFolders, ToStoredPath(relative), nullptr);
}

void ChangeList::AddDeletedFolder(const wxString& relative)
{
    Add(kDeletedFolders, ToStoredPath(relative), nullptr);
}

bool ChangeList::Empty() const
{
    for (const std::vector<Entry>& entries : m_groups)
        if (!entries.empty())
            return false;
    return true;
}

std::optional<PatchedFileEntry> ChangeList::FindPatchedFile(const wxString& storedDestination) const
{
    const std::optional<std::size_t> found = FindFirst(kPatched, PathKey(storedDestination));
    if (!found)
        return std::nullopt;
    return PatchedFiles()[*found];
}

std::optional<AddedFileEntry> ChangeList::FindAddedFile(const wxString& storedDestination) const
{
    const std::optional<std::size_t> found = FindFirst(kAdded, PathKey(storedDestination));
    if (!found)
        return std::nullopt;
    return AddedFiles()[*found];
}

bool ChangeList::IsFileDeleted(const wxString& storedPath) const
{
    return IsFileDeleted(PathKey(storedPath));
}

bool ChangeList::IsFileAdded(const PathKey& key) const
{
    return FindFirst(kAdded, key).has_value();
}

bool ChangeList::IsFileDeleted(const PathKey& key) const
{
    return FindFirst(kDeletedFiles, key).has_value();
}

bool ChangeList::IsFolderDeleted(const PathKey& key) const
{
    return FindFirst(kDeletedFolders, key).has_value();
}

void ChangeList::AppendTo(wxXmlNode* root) const
{
    for (const PatchedFileEntry& entry : PatchedFiles()) {
        wxXmlNode* node = Append(root, kFileToBePatched);
        node->AddAttribute(kDestination, entry.destination);
        node->AddAttribute(kPatchData, entry.patchData);
        MarkEscapedPaths(*node);
    }
    for (const AddedFileEntry& entry : AddedFiles()) {
        wxXmlNode* node = Append(root, kFileForAddition);
        node->AddAttribute(kSource, entry.source);
        node->AddAttribute(kDestination, entry.destination);
        MarkEscapedPaths(*node);
    }
    for (const wxString& path : DeletedFiles())
        MarkEscapedPaths(*Append(root, kFileForDeletion, kFile, path));
    for (const wxString& path : AddedFolders())
        MarkEscapedPaths(*Append(root, kFolderForAddition, kFolder, path));
    for (const wxString& path : DeletedFolders())
        MarkEscapedPaths(*Append(root, kFolderForDeletion, kFolder, path));
}

ChangeList ChangeList::ReadFrom(const wxXmlNode* root)
{
    ChangeList changes;
    for (const wxXmlNode* child = root ? root->GetChildren() : nullptr; child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE)
            changes.ReadElement(child->GetName().utf8_string(),
                                [child](const char* attribute) { return ReadStoredPath(*child, attribute); });
    }
    return changes;
}

void ChangeList::ReadElement(std::string_view name, const std::function<wxString(const char* attribute)>& stored)
{
    // Names as bytes: the shared wxString constants are never converted on a worker thread.
    if (name == "FileToBePatched") {
        const wxString destination = stored("destination");
        const wxString patchData = stored("patchdata");
        Add(kPatched, destination, &patchData);
    } else if (name == "FileForAddition") {
        const wxString source = stored("source");
        Add(kAdded, stored("destination"), &source);
    } else if (name == "FileForDeletion") {
        Add(kDeletedFiles, stored("file"), nullptr);
    } else if (name == "FolderForAddition") {
        Add(kAddedFolders, stored("folder"), nullptr);
    } else if (name == "FolderForDeletion") {
        Add(kDeletedFolders, stored("folder"), nullptr);
    }
}

PatchResult<ChangeList> ChangeList::Load(const wxString& infoFile)
{
    wxXmlDocument document;
    if (!LoadXmlFile(infoFile, document))
        return {PatchStatus::Failure(PatchError::InfoUnreadable, "cannot load \"" + infoFile + "\"")};
    return {{}, ReadFrom(document.GetRoot())};
}
