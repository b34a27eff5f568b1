#include "core/remote/FtpAccountTester.h"

#include <atomic>
#include <mutex>

#include <wx/intl.h>

#include "core/common/Utf8.h"
#include "core/remote/FtpAccountLogon.h"
#include "core/remote/ServicesManager.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr const char* kTestFileName = "FTP Test Upload.zip";

}  // namespace

struct FtpAccountTester::State {
    std::atomic<Outcome> outcome{Outcome::Running};
    std::mutex lock;
    nsFTP::CFTPClient* client = nullptr;  // while the test runs; guarded by lock
};

FtpAccountTester::FtpAccountTester() = default;

FtpAccountTester::~FtpAccountTester()
{
    Cancel();
}

void FtpAccountTester::Start(Kind kind, const FTPAccount& account, const wxString& testFile)
{
    Cancel();
    auto state = std::make_shared<State>();
    m_State = state;
    const nsFTP::CLogonData logon = FtpLogonFor(account);
    const std::string remote(FtpRemotePath(account.RemoteFolder, kTestFileName).utf8_str());
    const std::string local = ToFsBytes(testFile);
    auto finish = [state](Outcome outcome) {
        Outcome running = Outcome::Running;
        state->outcome.compare_exchange_strong(running, outcome);  // a cancel stays a cancel
    };
    ServicesManager::Get().GetThreadFactory().Start([state, kind, logon, remote, local, finish] {
        std::unique_ptr<nsFTP::CFTPClient> client = NewFtpClient();
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->client = client.get();
        }
        struct Forget {
            State& state;
            ~Forget()
            {
                std::lock_guard<std::mutex> guard(state.lock);
                state.client = nullptr;
            }
        } forget{*state};
        const bool loggedOn = client->Login(logon);
        if (kind == Kind::Login) {
            finish(loggedOn ? Outcome::LoginSucceeded : Outcome::LoginFailed);
            return;
        }
        if (!loggedOn) {
            finish(Outcome::UploadLoginFailed);
            return;
        }
        client->SetResume(false);
        const nsFTP::RepresentationType image{nsFTP::RepresentationType::Image, nsFTP::RepresentationType::None};
        finish(client->UploadFile(local, remote, false, image, kFtpPassiveData) ? Outcome::UploadSucceeded
                                                                               : Outcome::UploadFailed);
    });
}

FtpAccountTester::Outcome FtpAccountTester::Poll() const
{
    return m_State ? m_State->outcome.load() : Outcome::Cancelled;
}

void FtpAccountTester::Cancel()
{
    if (!m_State)
        return;
    Outcome running = Outcome::Running;
    m_State->outcome.compare_exchange_strong(running, Outcome::Cancelled);
    std::lock_guard<std::mutex> guard(m_State->lock);
    if (m_State->client)
        m_State->client->Abort();  // a transfer stops at its next block
}

FtpAccountTester::Message FtpAccountTester::MessageFor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::LoginSucceeded:
        return {wxGetTranslation("Login Test Successful!"), wxGetTranslation("Your FTP settings are valid."), false};
    case Outcome::LoginFailed:
        return {wxGetTranslation("Login Test Unsuccessful!"), wxGetTranslation("Your FTP settings are not valid."),
                true};
    case Outcome::UploadLoginFailed:
        return {wxGetTranslation("Login Unsuccessful!"), wxGetTranslation("Failed to login to FTP Server."), true};
    case Outcome::UploadSucceeded:
        return {wxGetTranslation("Test Upload Successful!"),
                wxGetTranslation("Your FTP settings are valid and the test upload was successful."), false};
    case Outcome::UploadFailed:
        return {wxGetTranslation("Test Upload Unsuccessful!"),
                wxGetTranslation("Failed to upload test backup to FTP Server."), true};
    default:
        return {};
    }
}

wxString FtpAccountTester::DefaultTestFile()
{
    return FromFsBytes(GetProgramFilesFolder()) + "resources/" + kTestFileName;
}
