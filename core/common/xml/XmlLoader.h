#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <wx/string.h>

class wxXmlDocument;

// Deleting a toolkit XML tree recurses once per level, so a document nested some
// hundred thousand levels deep overflows the stack; no format of the program nests
// past a dozen levels.
constexpr std::size_t kMaxXmlDepth = 256;

struct XmlLimits {
    std::size_t maxDepth = kMaxXmlDepth;  // elements nested deeper refuse the document
    std::uint64_t maxBytes = 0;           // larger documents are refused unread; 0: no limit
};

enum class XmlLoadError {
    None,
    Unreadable,  // missing, not a regular file, or a read error
    TooLarge,    // past XmlLimits::maxBytes
    TooDeep,     // nested past XmlLimits::maxDepth
    Malformed,   // not well-formed XML, or no root element
};

// Reads a document into a tree as wxXmlDocument::Load does (elements with their
// attributes, text, CDATA sections, comments, processing instructions; text of white
// space only is dropped; references to entities the document declares itself are not
// expanded), but in time linear in its size, and refusing a document nested past the
// limit before such a tree is built. The toolkit's log stays quiet. On any error
// `document` is left as it was. Any thread.
XmlLoadError LoadXmlDocument(std::string_view bytes, wxXmlDocument& document, const XmlLimits& limits = {});
// The same for a file, read as a stream.
XmlLoadError LoadXmlDocumentFile(const wxString& path, wxXmlDocument& document, const XmlLimits& limits = {});
// The same for an open file (a regular file, read from its current offset).
XmlLoadError LoadXmlDocumentFd(int fd, wxXmlDocument& document, const XmlLimits& limits = {});

// True for the errors that say the document itself is damaged (too large, too deep,
// malformed), as against one that could not be read.
inline bool IsDamagedXml(XmlLoadError error)
{
    return error == XmlLoadError::TooLarge || error == XmlLoadError::TooDeep || error == XmlLoadError::Malformed;
}

// A sentence for the user saying why the document was refused.
wxString DescribeXmlLoadError(XmlLoadError error, std::uint64_t maxBytes = 0);
