#include "bench/driver/BenchReport.h"

#include <cstdio>

std::string JsonString(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    std::string out = "\"";
    for (const unsigned char c : bytes) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string BenchReport::ToJson() const
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", this->seconds);
    return "{\"status\": " + std::to_string(status) + ", \"warnings\": " + std::to_string(warnings) +
           ", \"archive\": " + JsonString(archive) +
           ", \"seconds\": " + seconds + ", \"bytes_in\": " + std::to_string(bytesIn) +
           ", \"bytes_out\": " + std::to_string(bytesOut) + ", \"message\": " + JsonString(message) +
           (uploadedToFtp ? std::string(", \"uploaded_to_ftp\": ") + (*uploadedToFtp ? "true" : "false") : "") +
           ", \"task_log\": " + JsonString(taskLog) + "}";
}
