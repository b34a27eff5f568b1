#pragma once

#include <memory>

#include <wx/string.h>

#include "core/settings/FTPAccount.h"

// The account dialog's Test Login and Test Upload, run on a worker thread so that the
// dialog stays responsive (busy cursor) and can stop waiting at once (Cancel).
//
// Threads: Start, Poll and Cancel on the GUI thread; the test on a thread of
// ServicesManager's factory. Every wait of the test is bounded by the FTP time-out, so a
// cancelled test's thread ends on its own soon after.
class FtpAccountTester {
public:
    enum class Kind { Login, Upload };
    enum class Outcome { Running, LoginSucceeded, LoginFailed, UploadLoginFailed, UploadSucceeded, UploadFailed, Cancelled };
    struct Message {
        wxString text;
        wxString detail;
        bool error = false;
    };

    FtpAccountTester();
    ~FtpAccountTester();  // cancels a test that still runs

    // Starts a test (a running one is cancelled first). Test Upload logs on and stores
    // `testFile` as "FTP Test Upload.zip" in the account's folder, always whole (nothing
    // is resumed: the test must really send data).
    void Start(Kind kind, const FTPAccount& account, const wxString& testFile);
    Outcome Poll() const;  // Running until the test ends
    void Cancel();         // Poll gives Cancelled from now on

    // The message box of an outcome (translated).
    static Message MessageFor(Outcome outcome);
    // "<program folder>resources/FTP Test Upload.zip": found wherever the program was started.
    static wxString DefaultTestFile();

private:
    struct State;
    std::shared_ptr<State> m_State;
};
