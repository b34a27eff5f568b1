#include "core/backup/patch/ChangeList.h"

#include <wx/xml/xml.h>

#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/XmlFile.h"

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

void ChangeList::AddPatched(PatchedFileEntry entry)
{
    m_PatchedIndex.emplace(entry.destination, m_PatchedFiles.size());
    m_PatchedFiles.push_back(std::move(entry));
}

void ChangeList::AddAdded(AddedFileEntry entry)
{
    m_AddedIndex.emplace(entry.destination, m_AddedFiles.size());
    m_AddedFiles.push_back(std::move(entry));
}

void ChangeList::AddDeleted(wxString path)
{
    m_DeletedIndex.insert(path);
    m_DeletedFiles.push_back(std::move(path));
}

void ChangeList::AddPatchedFile(const wxString& relative)
{
    AddPatched({ToStoredPath(relative), PatchInfoStoredPath(relative)});
}

void ChangeList::AddAddedFile(const wxString& relative)
{
    AddAdded({NewFileStoredPath(relative), ToStoredPath(relative)});
}

void ChangeList::AddDeletedFile(const wxString& relative)
{
    AddDeleted(ToStoredPath(relative));
}

void ChangeList::AddAddedFolder(const wxString& relative)
{
    m_AddedFolders.push_back(ToStoredPath(relative));
}

void ChangeList::AddDeletedFolder(const wxString& relative)
{
    m_DeletedFolders.push_back(ToStoredPath(relative));
}

bool ChangeList::Empty() const
{
    return m_PatchedFiles.empty() && m_AddedFiles.empty() && m_DeletedFiles.empty() && m_AddedFolders.empty() &&
           m_DeletedFolders.empty();
}

const PatchedFileEntry* ChangeList::FindPatchedFile(const wxString& storedDestination) const
{
    const auto found = m_PatchedIndex.find(storedDestination);
    return found == m_PatchedIndex.end() ? nullptr : &m_PatchedFiles[found->second];
}

const AddedFileEntry* ChangeList::FindAddedFile(const wxString& storedDestination) const
{
    const auto found = m_AddedIndex.find(storedDestination);
    return found == m_AddedIndex.end() ? nullptr : &m_AddedFiles[found->second];
}

bool ChangeList::IsFileDeleted(const wxString& storedPath) const
{
    return m_DeletedIndex.count(storedPath) != 0;
}

void ChangeList::AppendTo(wxXmlNode* root) const
{
    for (const auto& entry : m_PatchedFiles) {
        wxXmlNode* node = Append(root, kFileToBePatched);
        node->AddAttribute(kDestination, entry.destination);
        node->AddAttribute(kPatchData, entry.patchData);
        MarkEscapedPaths(*node);
    }
    for (const auto& entry : m_AddedFiles) {
        wxXmlNode* node = Append(root, kFileForAddition);
        node->AddAttribute(kSource, entry.source);
        node->AddAttribute(kDestination, entry.destination);
        MarkEscapedPaths(*node);
    }
    for (const auto& path : m_DeletedFiles)
        MarkEscapedPaths(*Append(root, kFileForDeletion, kFile, path));
    for (const auto& path : m_AddedFolders)
        MarkEscapedPaths(*Append(root, kFolderForAddition, kFolder, path));
    for (const auto& path : m_DeletedFolders)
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
    if (name == "FileToBePatched")
        AddPatched({stored("destination"), stored("patchdata")});
    else if (name == "FileForAddition")
        AddAdded({stored("source"), stored("destination")});
    else if (name == "FileForDeletion")
        AddDeleted(stored("file"));
    else if (name == "FolderForAddition")
        m_AddedFolders.push_back(stored("folder"));
    else if (name == "FolderForDeletion")
        m_DeletedFolders.push_back(stored("folder"));
}

PatchResult<ChangeList> ChangeList::Load(const wxString& infoFile)
{
    wxXmlDocument document;
    if (!LoadXmlFile(infoFile, document))
        return {PatchStatus::Failure(PatchError::InfoUnreadable, "cannot load \"" + infoFile + "\"")};
    return {{}, ReadFrom(document.GetRoot())};
}
