#pragma once

#include <wx/string.h>

// A scratch folder for one task (mode 0700, inside Harbell's own temp folder), removed
// with everything in it when the object goes away, whether the task succeeded or not.
// Throws std::runtime_error only when the random source fails.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const wxString& Path() const { return m_Path; }  // ends with '/'

private:
    wxString m_Path;
};
