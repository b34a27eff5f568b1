#include "core/app/HttpsTransfer.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "core/common/PercentEncoding.h"

namespace {

struct Transfer {
    const HttpsSink* sink = nullptr;
    const HttpsProgress* progress = nullptr;
    std::string* body = nullptr;
    std::uint64_t maxBytes = 0;
    std::uint64_t received = 0;
    bool tooLarge = false;
};

size_t Write(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->received + bytes > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->received += bytes;
    if (transfer->body) {
        transfer->body->append(data, bytes);
        return bytes;
    }
    return transfer->sink && (*transfer->sink)(data, bytes) ? bytes : 0;
}

int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(user);
    if (!transfer->progress || !*transfer->progress)
        return 0;
    return (*transfer->progress)(static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(total)) ? 0 : 1;
}

bool IsHttps(const std::string& url)
{
    return url.size() > 8 && (url.compare(0, 8, "https://") == 0 || url.compare(0, 8, "HTTPS://") == 0);
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

Easy NewEasy()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return Easy(curl_easy_init(), curl_easy_cleanup);
}

std::string SizeText(std::uint64_t bytes)
{
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

HttpsOptions TextOptions(const HttpsOptions& options)
{
    HttpsOptions text = options;
    text.maxBytes = std::min(options.maxBytes, kHttpsTextLimit);
    return text;
}

HttpsResult Perform(CURL* curl, Transfer& transfer, const std::string& url, const HttpsOptions& options)
{
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallTime.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(options.totalTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    transfer.maxBytes = options.maxBytes;

    const CURLcode code = curl_easy_perform(curl);
    HttpsResult result;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.message = *error ? error : curl_easy_strerror(code);
    switch (code) {
    case CURLE_OK: result.error = HttpsError::None; result.message.clear(); break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: result.error = HttpsError::Connect; break;
    case CURLE_HTTP_RETURNED_ERROR: result.error = HttpsError::Status; break;
    case CURLE_OPERATION_TIMEDOUT: result.error = HttpsError::Stalled; break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR: result.error = HttpsError::Truncated; break;
    case CURLE_FILESIZE_EXCEEDED: result.error = HttpsError::TooLarge; break;
    case CURLE_ABORTED_BY_CALLBACK: result.error = HttpsError::Cancelled; break;
    case CURLE_UNSUPPORTED_PROTOCOL: result.error = HttpsError::NotHttps; break;
    case CURLE_WRITE_ERROR: result.error = transfer.tooLarge ? HttpsError::TooLarge : HttpsError::Write; break;
    default: result.error = HttpsError::Other; break;
    }
    if (result.error == HttpsError::TooLarge)
        result.message = "The answer of " + url + " is larger than " + SizeText(options.maxBytes) +
                         ", more than it can be; the transfer was stopped.";
    return result;
}

HttpsResult Refused(HttpsError error, const std::string& message)
{
    HttpsResult result;
    result.error = error;
    result.message = message;
    return result;
}

}  // namespace

std::string HttpsOptions::DefaultCaFile()
{
    const char* file = std::getenv("HARBELL_CA_FILE");
    return file ? file : "";
}

HttpsResult HttpsGet(const std::string& url, const HttpsSink& sink, const HttpsOptions& options,
                     const HttpsProgress& progress)
{
    if (!IsHttps(url))
        return Refused(HttpsError::NotHttps, "Only https addresses are used: " + url);
    Easy curl = NewEasy();
    if (!curl)
        return Refused(HttpsError::Other, "The transfer library could not start");
    Transfer transfer;
    transfer.sink = &sink;
    transfer.progress = &progress;
    return Perform(curl.get(), transfer, url, options);
}

HttpsResult HttpsGetText(const std::string& url, std::string& body, const HttpsOptions& options)
{
    body.clear();
    if (!IsHttps(url))
        return Refused(HttpsError::NotHttps, "Only https addresses are used: " + url);
    Easy curl = NewEasy();
    if (!curl)
        return Refused(HttpsError::Other, "The transfer library could not start");
    Transfer transfer;
    transfer.body = &body;
    return Perform(curl.get(), transfer, url, TextOptions(options));
}

HttpsResult HttpsPostForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                          const HttpsOptions& options, std::string* body)
{
    if (!IsHttps(url))
        return Refused(HttpsError::NotHttps, "Only https addresses are used: " + url);
    Easy curl = NewEasy();
    if (!curl)
        return Refused(HttpsError::Other, "The transfer library could not start");
    std::string form;
    for (const auto& [name, value] : fields)
        form += (form.empty() ? "" : "&") + PercentEncode(name) + "=" + PercentEncode(value);
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    std::string ignored;
    Transfer transfer;
    transfer.body = body ? body : &ignored;
    return Perform(curl.get(), transfer, url, TextOptions(options));
}
