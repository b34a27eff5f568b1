#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

// Writes a file under a temporary name in the target's folder and renames it
// over the target only on Commit(), so readers never see a partial file and a
// failed run leaves the target as it was. Destroying an uncommitted writer
// removes the temporary file. One thread at a time.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Open(const wxString& targetPath);           // fails when the folder is missing or not writable
    bool Write(const void* data, std::size_t size);  // all bytes or failure
    // Hands the disk what is written so far without waiting for it: Commit then waits for less.
    void StartWriteback();
    bool Commit();                                   // sync, close, rename, sync the folder
    void Discard();

    const wxString& TempPath() const { return m_tempPath; }
    wxString LastError() const;  // the system's text for the last failure

private:
    int m_fd = -1;
    int m_errno = 0;
    std::size_t m_written = 0;
    std::size_t m_writebackFrom = 0;  // where the disk was last handed what is written
    wxString m_targetPath;
    wxString m_tempPath;
};
