#include "core/remote/cloud/CloudHttp.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include <boost/asio/ssl.hpp>
#include <cpprest/base_uri.h>
#include <cpprest/containerstream.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>
#include <openssl/crypto.h>

#include "core/common/DebugLog.h"
#include "core/common/PercentEncoding.h"
#include "core/common/Utf8.h"

namespace cloud {

namespace {

// The HTTP library's pool threads end only when its statics are destroyed at exit, and may
// free TLS keys then; OpenSSL's own exit handler, which runs before that, destroys the locks
// those frees take, and the pool thread spins on one for good, so the process never ends.
// The first initialisation, before anything uses OpenSSL, leaves its clean-up to the system.
[[maybe_unused]] const bool g_TlsKeptUntilExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

std::mutex g_SettingsLock;
std::string g_TestCertificates;
int g_TestTimeout = 0;

std::string Base64Url(const CryptoPP::byte* data, std::size_t size)
{
    std::string text;
    CryptoPP::StringSource(data, size, true,
                           new CryptoPP::Base64URLEncoder(new CryptoPP::StringSink(text), false));
    while (!text.empty() && (text.back() == '=' || text.back() == '\n'))
        text.pop_back();
    return text;
}

}  // namespace

web::http::client::http_client_config MakeHttpConfig()
{
    web::http::client::http_client_config config;
    config.set_timeout(RequestTimeout());
    config.set_validate_certificates(true);
    const std::string certificates = GetTestTrustedCertificates();
    if (!certificates.empty()) {
        config.set_ssl_context_callback(
            [certificates](boost::asio::ssl::context& context) { context.load_verify_file(certificates); });
    }
    return config;
}

namespace {

struct ReplyReader {
    concurrency::streams::istream body;
    // Its collection grows by whole reads ahead of the bytes that arrive: `received` counts those.
    concurrency::streams::container_buffer<std::vector<std::uint8_t>> buffer;
    std::size_t received = 0;
    std::size_t limit = 0;
};

std::length_error ReplyTooLarge(std::size_t limit)
{
    return std::length_error("the reply is larger than " + std::to_string(limit >> 20) +
                             " MiB, more than such a reply holds");
}

pplx::task<std::string> ReadMore(std::shared_ptr<ReplyReader> reader)
{
    // One byte past the limit tells a reply of exactly the limit from a longer one.
    const std::size_t chunk = std::min<std::size_t>(std::size_t{64} << 10, reader->limit + 1 - reader->received);
    return reader->body.read(reader->buffer, chunk).then([reader](std::size_t read) -> pplx::task<std::string> {
        reader->received += read;
        if (reader->received > reader->limit)
            throw ReplyTooLarge(reader->limit);
        if (read == 0) {
            const std::vector<std::uint8_t>& bytes = reader->buffer.collection();
            return pplx::task_from_result(std::string(bytes.begin(), bytes.begin() + reader->received));
        }
        return ReadMore(reader);
    });
}

}  // namespace

pplx::task<std::string> ReadReplyText(web::http::http_response response, std::size_t limit)
{
    const auto announced = response.headers().content_length();
    if (announced > limit)
        return pplx::task_from_exception<std::string>(ReplyTooLarge(limit));
    auto reader = std::make_shared<ReplyReader>();
    reader->body = response.body();
    reader->limit = limit;
    // The response goes along so that its body stream lives until the read ends.
    return ReadMore(reader).then([response](std::string text) { return text; });
}

pplx::task<JsonReply> WithJson(pplx::task<web::http::http_response> sent)
{
    return sent.then([](web::http::http_response response) {
        return ReadReplyText(response).then([response](pplx::task<std::string> text) {
            web::json::value body;
            try {
                body = JsonOf(text.get());
            } catch (const std::length_error&) {
                throw;
            } catch (const std::exception&) {
                // a body cut short reads as no JSON, as one that is not JSON
            }
            return std::make_pair(response.status_code(), body);
        });
    });
}

void SetTestTrustedCertificates(const std::string& pemFile)
{
    std::lock_guard lock(g_SettingsLock);
    g_TestCertificates = pemFile;
}

std::string GetTestTrustedCertificates()
{
    std::lock_guard lock(g_SettingsLock);
    return g_TestCertificates;
}

void SetTestRequestTimeout(int seconds)
{
    std::lock_guard lock(g_SettingsLock);
    g_TestTimeout = seconds;
}

std::chrono::seconds RequestTimeout()
{
    std::lock_guard lock(g_SettingsLock);
    return std::chrono::seconds(g_TestTimeout > 0 ? g_TestTimeout : 60);
}

std::string AsciiJsonString(const wxString& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    auto escape = [&](unsigned unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(unit >> shift) & 15];
    };
    for (wxUniChar c : text) {
        const unsigned code = c.GetValue();
        if (code == '"' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code >= 0x20 && code < 0x7f) {
            out += static_cast<char>(code);
        } else if (code >= 0x10000) {
            escape(0xD800 + ((code - 0x10000) >> 10));
            escape(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            escape(code);
        }
    }
    return out + "\"";
}

std::vector<unsigned char> ReadFileRange(const wxString& path, std::uint64_t offset, std::uint64_t length)
{
    std::ifstream file(ToFsPath(path), std::ios::binary);
    if (!file)
        throw std::runtime_error("the file cannot be opened");
    file.seekg(static_cast<std::streamoff>(offset));
    std::vector<unsigned char> data(length);
    file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(length));
    if (file.bad())
        throw std::runtime_error("the file cannot be read");
    data.resize(static_cast<std::size_t>(file.gcount()));
    return data;
}

std::uint64_t FileSize(const wxString& path)
{
    std::ifstream file(ToFsPath(path), std::ios::binary | std::ios::ate);
    if (!file)
        throw std::runtime_error("the file cannot be opened");
    return static_cast<std::uint64_t>(file.tellg());
}

void SetTextBody(web::http::http_request& request, const std::string& text, const std::string& contentType)
{
    request.set_body(std::vector<unsigned char>(text.begin(), text.end()));
    request.headers().set_content_type(contentType);
}

std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty())
            body += '&';
        body += PercentEncode(name) + '=' + PercentEncode(value);
    }
    return body;
}

std::string RandomUrlSafeText(std::size_t bytes)
{
    CryptoPP::AutoSeededRandomPool random;
    std::vector<CryptoPP::byte> data(bytes);
    random.GenerateBlock(data.data(), data.size());
    return Base64Url(data.data(), data.size());
}

std::string PkceChallenge(const std::string& verifier)
{
    CryptoPP::byte digest[CryptoPP::SHA256::DIGESTSIZE];
    CryptoPP::SHA256().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(verifier.data()),
                                       verifier.size());
    return Base64Url(digest, sizeof digest);
}

bool IsOwnAddress(const std::string& url, const std::vector<CloudOrigin>& origins)
{
    try {
        const web::uri target(url);
        for (CloudOrigin origin : origins) {
            const web::uri own(ToUtf8(GetCloudOrigin(origin)));
            if (target.scheme() == own.scheme() && target.scheme() == "https" && target.host() == own.host() &&
                target.port() == own.port())
                return true;
        }
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Not an address: %s", error.what()));
    }
    return false;
}

web::json::value JsonOf(const std::string& body)
{
    try {
        return web::json::value::parse(body);
    } catch (const std::exception&) {
        return web::json::value::null();
    }
}

std::string JsonText(const web::json::value& value, const char* name)
{
    if (!value.is_object() || !value.has_field(name) || !value.at(name).is_string())
        return {};
    return value.at(name).as_string();
}

void TraceException(const std::exception& error, const char* where, int line)
{
    LogDebugLine(wxString::Format("Error: Caught an exception of type: %s", error.what()), where, line);
}

}  // namespace cloud
