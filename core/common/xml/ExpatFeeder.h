#pragma once

#include <cstddef>
#include <string>

#include <expat.h>

// Hands a document's bytes to an expat parser in pieces that keep parsing linear.
//
// Expat scans a token that is still incomplete at the end of a piece again from its start
// with the next piece, so a long attribute value or comment fed in small pieces costs time
// quadratic in its length. The feeder holds bytes back while the parser reports nothing,
// until the held bytes outgrow all that was fed since the last report: an unfinished token
// is then scanned a number of times logarithmic in its length, and plain documents still
// go through in small pieces. Memory: the bytes held back, which never exceed what expat
// would buffer for the same token.
//
// The caller's handlers call MarkProgress() on every event (element, text, comment). One
// thread at a time.
class ExpatFeeder {
public:
    explicit ExpatFeeder(XML_Parser parser) : m_parser(parser) {}

    // False once the parser reported an error or was stopped by a handler.
    bool Feed(const char* data, std::size_t size);
    // The end of the document; true when all of it parsed.
    bool Finish();
    void MarkProgress() { m_progress = true; }

private:
    bool Parse(const char* data, std::size_t size, bool last);

    static constexpr std::size_t kMinPiece = 64 << 10;

    XML_Parser m_parser;
    std::string m_held;
    std::size_t m_sinceProgress = 0;  // bytes parsed since a handler last reported an event
    bool m_progress = false;
    bool m_failed = false;
};
