#include "core/common/xml/XmlLoader.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>

#include "core/common/Formatting.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"
#include "core/common/xml/ExpatFeeder.h"

namespace {

wxString FromUtf8(const char* text, std::size_t length)
{
    return wxString::FromUTF8(text, length);
}

wxString FromUtf8(const char* text)
{
    return wxString::FromUTF8(text);
}

bool IsWhiteOnly(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Builds the tree from expat's events. Nodes are linked through their last child, so a
// wide element costs no walk along its children.
class TreeBuilder {
public:
    TreeBuilder(const XmlLimits& limits)
        : m_limits(limits), m_parser(XML_ParserCreate(nullptr)), m_feeder(m_parser),
          m_root(new wxXmlNode(wxXML_DOCUMENT_NODE, wxString()))
    {
        m_stack.push_back({m_root.get(), nullptr});
        if (!m_parser)
            return;
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &OnStart, &OnEnd);
        XML_SetCharacterDataHandler(m_parser, &OnText);
        XML_SetCdataSectionHandler(m_parser, &OnCdataStart, &OnCdataEnd);
        XML_SetCommentHandler(m_parser, &OnComment);
        XML_SetProcessingInstructionHandler(m_parser, &OnInstruction);
        XML_SetXmlDeclHandler(m_parser, &OnDeclaration);
        XML_SetDoctypeDeclHandler(m_parser, &OnDoctype, nullptr);
        // As the toolkit's loader: a default handler keeps the document's own entities
        // unexpanded.
        XML_SetDefaultHandler(m_parser, &OnDefault);
        XML_SetUnknownEncodingHandler(m_parser, &OnUnknownEncoding, nullptr);
    }
    ~TreeBuilder()
    {
        if (m_parser)
            XML_ParserFree(m_parser);
    }
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    bool Feed(const char* data, std::size_t size) { return m_parser && m_feeder.Feed(data, size); }

    XmlLoadError Finish(wxXmlDocument& document)
    {
        if (!m_parser)
            return XmlLoadError::Malformed;
        const bool parsed = m_feeder.Finish();
        if (m_tooDeep)
            return XmlLoadError::TooDeep;
        if (!parsed || m_stack.size() != 1)
            return XmlLoadError::Malformed;
        FlushText();
        bool hasElement = false;
        for (wxXmlNode* child = m_root->GetChildren(); child; child = child->GetNext())
            hasElement = hasElement || child->GetType() == wxXML_ELEMENT_NODE;
        if (!hasElement)
            return XmlLoadError::Malformed;
        document.SetDocumentNode(m_root.release());
        if (!m_version.empty())
            document.SetVersion(m_version);
        if (!m_encoding.empty())
            document.SetFileEncoding(m_encoding);
        document.SetDoctype(m_doctype);
        return XmlLoadError::None;
    }

    // For a document refused part way: its nodes are deleted while the tree is shallow.
    bool TooDeep() const { return m_tooDeep; }

private:
    struct Level {
        wxXmlNode* node;
        wxXmlNode* lastChild;
    };

    static TreeBuilder& Of(void* data) { return *static_cast<TreeBuilder*>(data); }

    void Append(wxXmlNode* node)
    {
        Level& level = m_stack.back();
        level.node->InsertChildAfter(node, level.lastChild);
        level.lastChild = node;
    }

    void FlushText()
    {
        if (m_text.empty() || m_inCdata)
            return;
        if (!IsWhiteOnly(m_text))
            Append(new wxXmlNode(wxXML_TEXT_NODE, "text", FromUtf8(m_text.data(), m_text.size()), m_textLine));
        m_text.clear();
    }

    int Line() const { return static_cast<int>(XML_GetCurrentLineNumber(m_parser)); }

    static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        TreeBuilder& self = Of(data);
        self.m_feeder.MarkProgress();
        if (self.m_tooDeep)
            return;
        // The document node is the stack's first level.
        if (self.m_stack.size() > self.m_limits.maxDepth) {
            self.m_tooDeep = true;
            XML_StopParser(self.m_parser, XML_FALSE);
            return;
        }
        self.FlushText();
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, FromUtf8(name), wxString(), self.Line());
        wxXmlAttribute* last = nullptr;
        for (const XML_Char** a = attributes; a[0]; a += 2) {
            auto* attribute = new wxXmlAttribute(FromUtf8(a[0]), FromUtf8(a[1]));
            if (last)
                last->SetNext(attribute);
            else
                node->SetAttributes(attribute);
            last = attribute;
        }
        self.Append(node);
        self.m_stack.push_back({node, nullptr});
    }

    static void OnEnd(void* data, const XML_Char*)
    {
        TreeBuilder& self = Of(data);
        self.m_feeder.MarkProgress();
        if (self.m_tooDeep || self.m_stack.size() < 2)
            return;
        self.FlushText();
        self.m_stack.pop_back();
    }

    static void OnText(void* data, const XML_Char* text, int length)
    {
        TreeBuilder& self = Of(data);
        self.m_feeder.MarkProgress();
        if (self.m_tooDeep)
            return;
        if (self.m_text.empty())
            self.m_textLine = self.Line();
        self.m_text.append(text, static_cast<std::size_t>(length));
    }

    static void OnCdataStart(void* data)
    {
        TreeBuilder& self = Of(data);
        self.m_feeder.MarkProgress();
        self.FlushText();
        self.m_inCdata = true;
        self.m_textLine = self.Line();
    }

    static void OnCdataEnd(void* data)
    {
        TreeBuilder& self = Of(data);
        self.m_feeder.MarkProgress();
        self.m_inCdata = false;
        if (self.m_tooDeep)
            return;
        self.Append(new wxXmlNode(wxXML_CDATA_SECTION_NODE, "cdata", FromUtf8(self.m_text.data(), self.m_text.size()),
                                  self.m_textLine));
        self.m_text.clear();
    }

    static void OnComment(void* data, const XML_Char* text)
    {
        TreeBuilder& self = Of(data);
        self.m_feeder.MarkProgress();
        if (self.m_tooDeep)
            return;
        self.FlushText();
        self.Append(new wxXmlNode(wxXML_COMMENT_NODE, "comment", FromUtf8(text), self.Line()));
    }

    static void OnInstruction(void* data, const XML_Char* target, const XML_Char* text)
    {
        TreeBuilder& self = Of(data);
        self.m_feeder.MarkProgress();
        if (self.m_tooDeep)
            return;
        self.FlushText();
        self.Append(new wxXmlNode(wxXML_PI_NODE, FromUtf8(target), FromUtf8(text), self.Line()));
    }

    static void OnDeclaration(void* data, const XML_Char* version, const XML_Char* encoding, int)
    {
        TreeBuilder& self = Of(data);
        self.m_feeder.MarkProgress();
        if (version)
            self.m_version = FromUtf8(version);
        if (encoding)
            self.m_encoding = FromUtf8(encoding);
    }

    static void OnDoctype(void* data, const XML_Char* name, const XML_Char* system, const XML_Char* common, int)
    {
        TreeBuilder& self = Of(data);
        self.m_feeder.MarkProgress();
        self.m_doctype = wxXmlDoctype(FromUtf8(name), system ? FromUtf8(system) : wxString(),
                                      common ? FromUtf8(common) : wxString());
    }

    static void OnDefault(void* data, const XML_Char*, int) { Of(data).m_feeder.MarkProgress(); }

    // Single-byte encodings the document names, mapped through the system's converter.
    static int OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
    {
        wxCSConv conv(FromUtf8(name));
        if (!conv.IsOk())
            return XML_STATUS_ERROR;
        info->map[0] = 0;
        for (int i = 1; i < 256; ++i) {
            const char bytes[2] = {static_cast<char>(i), 0};
            wchar_t wide[4] = {};
            info->map[i] = conv.ToWChar(wide, 4, bytes, 1) == wxCONV_FAILED ? -1 : static_cast<int>(wide[0]);
        }
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    XmlLimits m_limits;
    XML_Parser m_parser;
    ExpatFeeder m_feeder;
    std::unique_ptr<wxXmlNode> m_root;
    std::vector<Level> m_stack;
    std::string m_text;
    int m_textLine = -1;
    bool m_inCdata = false;
    bool m_tooDeep = false;
    wxString m_version;
    wxString m_encoding;
    wxXmlDoctype m_doctype;
};

}  // namespace

XmlLoadError LoadXmlDocument(std::string_view bytes, wxXmlDocument& document, const XmlLimits& limits)
{
    if (limits.maxBytes != 0 && bytes.size() > limits.maxBytes)
        return XmlLoadError::TooLarge;
    wxLogNull quiet;
    TreeBuilder builder(limits);
    builder.Feed(bytes.data(), bytes.size());
    return builder.Finish(document);
}

XmlLoadError LoadXmlDocumentFile(const wxString& path, wxXmlDocument& document, const XmlLimits& limits)
{
    UniqueFd fd(::open(ToFsBytes(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return XmlLoadError::Unreadable;
    return LoadXmlDocumentFd(fd.Get(), document, limits);
}

XmlLoadError LoadXmlDocumentFd(int fd, wxXmlDocument& document, const XmlLimits& limits)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return XmlLoadError::Unreadable;
    if (limits.maxBytes != 0 && static_cast<std::uint64_t>(info.st_size) > limits.maxBytes)
        return XmlLoadError::TooLarge;

    wxLogNull quiet;
    TreeBuilder builder(limits);
    std::vector<char> buffer(1 << 16);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return XmlLoadError::Unreadable;
        if (n == 0)
            break;
        total += static_cast<std::uint64_t>(n);
        if (limits.maxBytes != 0 && total > limits.maxBytes)
            return XmlLoadError::TooLarge;  // grew while it was read
        if (!builder.Feed(buffer.data(), static_cast<std::size_t>(n)))
            break;
    }
    return builder.Finish(document);
}

wxString DescribeXmlLoadError(XmlLoadError error, std::uint64_t maxBytes)
{
    switch (error) {
    case XmlLoadError::None:
        return {};
    case XmlLoadError::Unreadable:
        return _("The file cannot be read.");
    case XmlLoadError::TooLarge:
        return wxString::Format(_("The file is damaged: it is larger than %s MiB, more than such a file holds."),
                                NumberToString(maxBytes >> 20));
    case XmlLoadError::TooDeep:
        return wxString::Format(_("The file is damaged: its elements are nested more than %d levels deep."),
                                static_cast<int>(kMaxXmlDepth));
    case XmlLoadError::Malformed:
        return _("The file is damaged: it is not well-formed XML.");
    }
    return {};
}
