// harbell-bench: runs Harbell's engine headless, for tests and benchmarks.
//
//   harbell-bench backup  --data DIR --job TITLE --source DIR --dest DIR --kind full|differential|incremental|mirror
//                         [--level N] [--password P] [--only-changes] [--no-input-size]
//   (backup, restore and test also take [--mail] [--smtp-ca FILE] [--online]: result mail to
//    the active accounts of the data folder's email.cfg, checked against FILE, sent even when
//    only loopback is up)
//   harbell-bench restore --data DIR --job TITLE --archive PATH --target DIR [--password P] [--no-output-size]
//   harbell-bench test    --data DIR --job TITLE --archive PATH [--password P]
//   harbell-bench encrypt|decrypt --password P IN OUT
//   harbell-bench upload  --data DIR --ftp-host H --ftp-port N (--ftp-user U --ftp-password P | --ftp-anonymous)
//                         --ftp-folder F FILE
// backup also takes the --ftp-... options: the job then has that FTP account for the run
// and the new backup is uploaded after it is made (the driver waits for the upload).
//
// Progress goes to standard error; the last line of standard output is one JSON object
// (see BenchReport). The exit code is 0 only for a successful run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <wx/init.h>

#include "bench/driver/BenchReport.h"
#include "bench/driver/BenchSession.h"
#include "core/common/FileUtils.h"
#include "core/common/HeapArenas.h"
#include "core/common/Utf8.h"
#include "core/crypto/AESCryptWorkerThreads.h"

namespace {

constexpr int kUsageExit = 64;

const char* const kUsage =
    "usage:\n"
    "  harbell-bench backup  --data DIR --job TITLE --source DIR --dest DIR --kind full|differential|incremental|mirror"
    " [--level N] [--password P] [--only-changes] [--no-input-size]\n"
    "  harbell-bench restore --data DIR --job TITLE --archive PATH --target DIR [--password P] [--no-output-size]\n"
    "  harbell-bench test    --data DIR --job TITLE --archive PATH [--password P]\n"
    "  harbell-bench encrypt|decrypt --password P IN OUT\n"
    "  harbell-bench upload  --data DIR --ftp-host H --ftp-port N (--ftp-user U --ftp-password P | --ftp-anonymous)"
    " --ftp-folder F FILE\n"
    "  (backup takes the --ftp-... options too: the new backup is then uploaded)\n"
    "  (backup, restore and test also take [--mail] [--smtp-ca FILE] [--online])\n";

int Emit(const BenchReport& report, int exitCode)
{
    const std::string line = report.ToJson() + "\n";
    std::fflush(stderr);
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    return exitCode;
}

int UsageError(const wxString& message)
{
    std::fputs(kUsage, stderr);
    BenchReport report;
    report.status = 1;
    report.message = message;
    return Emit(report, kUsageExit);
}

// Parses "--name value" pairs and positional arguments; false with `error` on a bad line.
bool Parse(int argc, char** argv, BenchOptions& options, wxString& error)
{
    options.command = wxString::FromUTF8(argv[1]);
    const std::map<std::string, wxString BenchOptions::*> texts = {
        {"--data", &BenchOptions::data},       {"--job", &BenchOptions::job},     {"--source", &BenchOptions::source},
        {"--dest", &BenchOptions::dest},       {"--kind", &BenchOptions::kind},   {"--archive", &BenchOptions::archive},
        {"--target", &BenchOptions::target},   {"--ftp-host", &BenchOptions::ftpHost},
        {"--ftp-user", &BenchOptions::ftpUser}, {"--ftp-password", &BenchOptions::ftpPassword},
        {"--ftp-folder", &BenchOptions::ftpFolder}, {"--smtp-ca", &BenchOptions::smtpCa}};
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool named = arg.rfind("--", 0) == 0;
        if (!named) {
            options.positional.push_back(FromFsBytes(arg));
            continue;
        }
        if (arg == "--only-changes" || arg == "--mail" || arg == "--online") {
            (arg == "--mail" ? options.mail : arg == "--online" ? options.online : options.onlyChanges) = true;
            continue;
        }
        if (arg == "--ftp-anonymous") {
            options.ftpAnonymous = true;
            continue;
        }
        if (arg == "--no-input-size") {
            options.inputSize = false;
            continue;
        }
        if (arg == "--no-output-size") {
            options.outputSize = false;
            continue;
        }
        if (i + 1 >= argc) {
            error = wxString::Format("%s needs a value.", arg);
            return false;
        }
        const std::string value = argv[++i];
        if (const auto it = texts.find(arg); it != texts.end()) {
            const bool text = arg == "--job" || arg == "--kind" || arg.rfind("--ftp-", 0) == 0;
            options.*(it->second) = text ? wxString::FromUTF8(value) : FromFsBytes(value);
        } else if (arg == "--password") {
            options.password = wxString::FromUTF8(value);
        } else if (arg == "--ftp-port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || port < 1 || port > 65535) {
                error = "--ftp-port must be a number from 1 to 65535.";
                return false;
            }
            options.ftpPort = static_cast<int>(port);
        } else if (arg == "--level") {
            char* end = nullptr;
            const long level = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || level < 0 || level > 9) {
                error = "--level must be a number from 0 to 9.";
                return false;
            }
            options.level = static_cast<int>(level);
        } else {
            error = wxString::Format("Unknown option %s.", arg);
            return false;
        }
    }
    return true;
}

int Crypt(const BenchOptions& options)
{
    if (!options.password || options.positional.size() != 2)
        return UsageError(options.command + " needs --password P IN OUT.");
    const wxString& input = options.positional[0];
    const wxString& output = options.positional[1];
    const auto start = std::chrono::steady_clock::now();
    const AesCryptStatus status = options.command == "encrypt"
                                      ? AESCryptWorkerThreads::EncryptFile(input, output, *options.password)
                                      : AESCryptWorkerThreads::DecryptFile(input, output, *options.password);
    BenchReport report;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.status = status.Ok() ? 0 : 1;
    report.message = status.Ok() ? wxString(options.command == "encrypt" ? "Encrypted." : "Decrypted.")
                                 : status.message;
    const std::int64_t in = GetFileSize(input);
    const std::int64_t out = status.Ok() ? GetFileSize(output) : -1;
    report.bytesIn = in < 0 ? 0 : static_cast<std::uint64_t>(in);
    report.bytesOut = out < 0 ? 0 : static_cast<std::uint64_t>(out);
    return Emit(report, report.status == 0 ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv)
{
    LimitHeapArenas();
    if (argc < 2)
        return UsageError("No command given.");
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fputs("The toolkit could not start.\n", stderr);
        return 1;
    }
    UseUtf8FileNames();

    BenchOptions options;
    wxString error;
    if (!Parse(argc, argv, options, error))
        return UsageError(error);
    if (options.command == "encrypt" || options.command == "decrypt")
        return Crypt(options);
    if (options.command != "backup" && options.command != "restore" && options.command != "test" &&
        options.command != "upload")
        return UsageError(wxString::Format("Unknown command %s.", options.command));
    if (options.command == "upload" && options.job.empty())
        options.job = "Bench Upload";
    if (options.data.empty() || options.job.empty())
        return UsageError(options.command + " needs --data and --job.");
    if (!options.ftpHost.empty() && (!options.ftpPort || options.ftpFolder.empty()))
        return UsageError("An FTP account needs --ftp-host, --ftp-port and --ftp-folder.");
    if (options.command == "upload" && (options.ftpHost.empty() || options.positional.size() != 1))
        return UsageError("upload needs an FTP account and one FILE.");
    if (!BenchSession::PrepareDataFolder(options.data, error))
        return UsageError(error);

    BenchReport report;
    {
        BenchSession session(options);
        if (options.command == "backup")
            report = session.Backup();
        else if (options.command == "restore")
            report = session.Restore();
        else if (options.command == "upload")
            report = session.Upload();
        else
            report = session.Test();
    }
    return Emit(report, report.status == 0 ? 0 : 1);
}
