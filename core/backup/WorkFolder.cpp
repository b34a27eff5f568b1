#include "core/backup/WorkFolder.h"

#include "core/common/ScratchFolders.h"

WorkFolder::WorkFolder()
{
    wxString holder;
    m_Path = CreateTempWorkFolder(holder);
}

WorkFolder::~WorkFolder()
{
    RemoveFolderTree(m_Path);
}
