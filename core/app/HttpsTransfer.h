#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// HTTPS requests of the program (update manifests and downloads, the newsletter form):
// https only (redirects too), the peer's certificate checked, an HTTP error status is a
// failure, and every transfer has time limits, so a stalled server cannot hold a thread
// for good. Any thread; one call, one connection.
struct HttpsOptions {
    std::chrono::seconds connectTimeout{15};
    // The transfer fails when less than one byte a second arrives for this long.
    std::chrono::seconds stallTime{30};
    std::chrono::seconds totalTimeout{15 * 60};
    std::uint64_t maxBytes = std::uint64_t{256} << 20;
    // Extra certificate authorities (PEM); empty: the system's store only. From
    // HARBELL_CA_FILE by default, so a test can trust the server it starts.
    std::string caFile = DefaultCaFile();
    static std::string DefaultCaFile();
};

// What HttpsGetText and HttpsPostForm keep in memory stops here, whatever maxBytes
// allows: manifests, catalogues and form answers are far smaller, and an answer that never
// ends must not fill the memory.
inline constexpr std::uint64_t kHttpsTextLimit = std::uint64_t{16} << 20;

enum class HttpsError { None, NotHttps, Connect, Status, Stalled, Truncated, TooLarge, Cancelled, Write, Other };

struct HttpsResult {
    HttpsError error = HttpsError::Other;
    long status = 0;      // the final HTTP status, 0 when none arrived
    std::string message;  // the transfer library's or our own text
    bool Ok() const { return error == HttpsError::None; }
};

// Received bytes go to `sink`; returning false from it ends the transfer (Write).
// `progress` gets the bytes received so far and the announced total (0 when unknown);
// returning false cancels (Cancelled).
using HttpsSink = std::function<bool(const char* data, std::size_t size)>;
using HttpsProgress = std::function<bool(std::uint64_t received, std::uint64_t total)>;
HttpsResult HttpsGet(const std::string& url, const HttpsSink& sink, const HttpsOptions& options = {},
                     const HttpsProgress& progress = {});
// The whole answer in `body` (at most options.maxBytes and kHttpsTextLimit; past that
// TooLarge, with the limit in the message).
HttpsResult HttpsGetText(const std::string& url, std::string& body, const HttpsOptions& options = {});
// An application/x-www-form-urlencoded POST; names and values are percent-encoded. The
// answer is read as by HttpsGetText.
HttpsResult HttpsPostForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                          const HttpsOptions& options = {}, std::string* body = nullptr);
