#pragma once

#include <cstdint>

#include <wx/string.h>

// Counts the files below folders, walking like FileLister. Silent. Any thread; one object per count.
class FileCounter {
public:
    void CountFolder(const wxString& folder);  // a folder without the trailing '/'; adds to the count
    uint64_t GetCount() const { return m_count; }

private:
    uint64_t m_count = 0;
};
