#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

// A self-signed certificate for 127.0.0.1 and localhost, made with openssl in `folder`.
inline void MakeCertificate(const fs::path& folder)
{
    const ToolResult made = RunTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                     (folder / "key.pem").string(), "-out", (folder / "cert.pem").string(), "-days",
                                     "2", "-subj", "/CN=127.0.0.1", "-addext",
                                     "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

// A certificate and key (cert.pem, key.pem in `folder`) made by Python's cryptography
// package for `name` (a DNS name in the certificate), valid from `fromDays` to `toDays`
// days from now: a past range makes an expired certificate.
inline void MakeCertificateFor(const fs::path& folder, const std::string& name, int fromDays, int toDays)
{
    fs::create_directories(folder);
    const std::string script = R"(
import datetime, sys
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.x509.oid import NameOID
folder, name, start, end = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
now = datetime.datetime.utcnow()
cert = (x509.CertificateBuilder().subject_name(subject).issuer_name(subject).public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(now + datetime.timedelta(days=start)).not_valid_after(now + datetime.timedelta(days=end))
        .add_extension(x509.SubjectAlternativeName([x509.DNSName(name)]), critical=False)
        .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
        .sign(key, hashes.SHA256()))
open(folder + "/cert.pem", "wb").write(cert.public_bytes(serialization.Encoding.PEM))
open(folder + "/key.pem", "wb").write(key.private_bytes(serialization.Encoding.PEM,
    serialization.PrivateFormat.TraditionalOpenSSL, serialization.NoEncryption()))
)";
    const ToolResult made = RunTool({Python(), "-c", script, folder.string(), name, std::to_string(fromDays),
                                     std::to_string(toDays)});
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

// tests/core/reports/smtp_server.py run for the test's scope: started with its own folder
// for received mail, stopped by closing its standard input.
class SmtpServer {
public:
    struct Options {
        std::string user = "owner@harbell.example";
        std::string password = "s3cret pässword";
        bool tls = true;
        bool stallAfterData = false;  // takes each message in and never answers it
    };

    SmtpServer(const fs::path& folder, const Options& options) : m_out(folder / "received")
    {
        fs::create_directories(m_out);
        std::vector<std::string> argv = {Python(), ProjectSourceDir() + "/tests/core/reports/smtp_server.py",
                                         "--out", m_out.string(), "--user", options.user, "--password",
                                         options.password};
        if (options.tls)
            argv.insert(argv.end(), {"--cert", (folder / "cert.pem").string(), "--key", (folder / "key.pem").string()});
        if (options.stallAfterData)
            argv.push_back("--stall-after-data");
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        const std::string logPath = (m_out / "server.log").string();
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            if (log >= 0)
                ::dup2(log, 2);  // the server's own log, kept out of the test's output
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        if (log >= 0)
            ::close(log);
        m_stdin = input[1];
        std::string line;
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(output[0]);
        if (line.rfind("PORT ", 0) == 0)
            m_port = std::stoi(line.substr(5));
    }
    ~SmtpServer()
    {
        if (m_stdin >= 0)
            ::close(m_stdin);
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    int Port() const { return m_port; }
    const fs::path& Received() const { return m_out; }
    std::vector<fs::path> Mails() const
    {
        std::vector<fs::path> mails;
        for (int n = 1; fs::exists(m_out / (std::to_string(n) + ".eml")); ++n)
            mails.push_back(m_out / (std::to_string(n) + ".eml"));
        return mails;
    }
    std::string AuthLog() const { return fs::exists(m_out / "auth.log") ? ReadFile(m_out / "auth.log") : ""; }

private:
    fs::path m_out;
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

// A port that accepts connections (the kernel completes them from the backlog) and never
// says a word.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A loopback port with nothing listening: bound once to learn a free number, then closed.
inline int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}
