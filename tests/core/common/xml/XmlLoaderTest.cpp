#include <gtest/gtest.h>

#include <string>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "core/common/xml/XmlLoader.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Saved(const wxXmlDocument& document)
{
    wxStringOutputStream out;
    EXPECT_TRUE(document.Save(out, 2));
    return out.GetString().utf8_string();
}

wxXmlNode* Child(const wxXmlNode* parent, const wxString& name)
{
    for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
            return child;
    return nullptr;
}

// Both ways in, from bytes and from a file, must come to the same.
XmlLoadError LoadBothWays(const std::string& bytes, const XmlLimits& limits, wxXmlDocument& fromFile)
{
    TempDir dir;
    WriteFile(dir / "doc.xml", bytes);
    wxXmlDocument fromBytes;
    const XmlLoadError error = LoadXmlDocument(bytes, fromBytes, limits);
    EXPECT_EQ(LoadXmlDocumentFile(wxString::FromUTF8((dir / "doc.xml").string()), fromFile, limits), error);
    if (error == XmlLoadError::None) {
        EXPECT_EQ(Saved(fromBytes), Saved(fromFile));
    }
    return error;
}

// Every reader of the program's files walks the tree the toolkit's own loader built
// before: the same nodes, names, attributes in order, text and declaration.
TEST(XmlLoader, BuildsTheTreeTheToolkitBuilds)
{
    const std::string kDocuments[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- before -->\n<Job a=\"1\" b=\"two &amp; &#x263A;\" c=''>\n"
        "  <Basics><Title>Fotos</Title></Basics>\n  <?hb keep this?>\n"
        "  <Notes><![CDATA[<raw> & text]]></Notes>\n  <p>one <b>two</b> three</p>\n  <!-- inside -->\n"
        "  <Empty/>\n</Job>\n",
        "<Settings><General><Strings><TempFolder TempFolder=\"/var/tmp/\"/></Strings></General></Settings>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r n=\"Gr\xf6\xdf" "e\">Ma\xdf</r>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r n=\"\x80 \x93q\x94\"/>",
        "<!DOCTYPE r [<!ENTITY e \"expanded\">]><r>a &e; b &lt;</r>",
    };
    for (const std::string& xml : kDocuments) {
        SCOPED_TRACE(xml);
        wxXmlDocument expected;
        {
            wxLogNull quiet;
            wxMemoryInputStream in(xml.data(), xml.size());
            ASSERT_TRUE(expected.Load(in, "UTF-8"));
        }
        wxXmlDocument read;
        ASSERT_EQ(LoadBothWays(xml, {}, read), XmlLoadError::None);
        EXPECT_EQ(Saved(read), Saved(expected));
        EXPECT_EQ(read.GetVersion(), expected.GetVersion());
        EXPECT_EQ(read.GetFileEncoding(), expected.GetFileEncoding());
    }
}

// A refused document builds no tree and leaves the caller's document as it was.
TEST(XmlLoader, RefusesDamagedDocuments)
{
    std::string truncatedDeep = NestedXml("r", 300000);
    truncatedDeep.resize(truncatedDeep.size() / 2);
    struct Case {
        const char* name;
        std::string xml;
        XmlLimits limits;
        XmlLoadError expected;
    };
    const Case kCases[] = {
        {"300,000 levels", NestedXml("r", 300000), {}, XmlLoadError::TooDeep},
        {"300,000 levels, never closed", truncatedDeep, {}, XmlLoadError::TooDeep},
        {"one level past the limit", NestedXml("r", kMaxXmlDepth), {}, XmlLoadError::TooDeep},
        {"at the limit", NestedXml("r", kMaxXmlDepth - 1), {}, XmlLoadError::None},
        {"a lower limit", NestedXml("r", 5), {5, 0}, XmlLoadError::TooDeep},
        {"one byte past the size limit", "<r>" + std::string(94, 'x') + "</r>", {kMaxXmlDepth, 100},
         XmlLoadError::TooLarge},
        {"at the size limit", "<r>" + std::string(93, 'x') + "</r>", {kMaxXmlDepth, 100}, XmlLoadError::None},
        {"not closed", "<r><a></r>", {}, XmlLoadError::Malformed},
        {"no element", "<?xml version=\"1.0\"?><!-- only a comment -->", {}, XmlLoadError::Malformed},
        {"empty", "", {}, XmlLoadError::Malformed},
        {"not XML", "this is no XML", {}, XmlLoadError::Malformed},
        {"binary", std::string("\0\xff\xfe<r/>", 7), {}, XmlLoadError::Malformed},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        wxXmlDocument document;
        document.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "Before"));
        EXPECT_EQ(LoadBothWays(c.xml, c.limits, document), c.expected);
        if (c.expected != XmlLoadError::None) {
            EXPECT_EQ(document.GetRoot()->GetName(), "Before");
        }
        EXPECT_EQ(IsDamagedXml(c.expected), c.expected != XmlLoadError::None);
    }

    TempDir dir;
    wxXmlDocument document;
    EXPECT_EQ(LoadXmlDocumentFile(wxString::FromUTF8((dir / "missing.xml").string()), document), XmlLoadError::Unreadable);
    EXPECT_EQ(LoadXmlDocumentFile(wxString::FromUTF8(dir.Str()), document), XmlLoadError::Unreadable);
    EXPECT_FALSE(IsDamagedXml(XmlLoadError::Unreadable));
}

TEST(XmlLoader, RefusalsSayWhy)
{
    EXPECT_NE(DescribeXmlLoadError(XmlLoadError::TooLarge, 16 << 20).Find("16 MiB"), wxNOT_FOUND);
    EXPECT_NE(DescribeXmlLoadError(XmlLoadError::TooDeep).Find(wxString::Format("%d", int(kMaxXmlDepth))), wxNOT_FOUND);
    EXPECT_FALSE(DescribeXmlLoadError(XmlLoadError::Malformed).empty());
    EXPECT_FALSE(DescribeXmlLoadError(XmlLoadError::Unreadable).empty());
}

// Tokens far longer than one read (an attribute, a comment) and text made of many
// small pieces (entity references) come through whole.
TEST(XmlLoader, LongValuesReadWhole)
{
    const std::string value(8 << 20, 'v');
    std::string pieces;
    for (int i = 0; i < 300000; ++i)
        pieces += "&amp;x";
    const std::string xml = "<r big=\"" + value + "\"><!--" + value + "--><t>" + pieces + "</t><after/></r>";
    wxXmlDocument document;
    ASSERT_EQ(LoadBothWays(xml, {}, document), XmlLoadError::None);
    const wxXmlNode* root = document.GetRoot();
    EXPECT_EQ(root->GetAttribute("big").length(), value.size());
    ASSERT_EQ(root->GetChildren()->GetType(), wxXML_COMMENT_NODE);
    EXPECT_EQ(root->GetChildren()->GetContent().length(), value.size());
    ASSERT_NE(Child(root, "t"), nullptr);
    wxString expected;
    for (int i = 0; i < 300000; ++i)
        expected += "&x";
    EXPECT_EQ(Child(root, "t")->GetNodeContent(), expected);
    EXPECT_NE(Child(root, "after"), nullptr);
}

}  // namespace
