#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/string.h>

#include "core/reports/HtmlTemplate.h"

namespace {

using PageSetup = std::function<void(tmpl::html_template&)>;

std::wstring Render(const std::wstring& text, const PageSetup& setup = {})
{
    tmpl::html_template page(text);
    if (setup)
        setup(page);
    return page.Output();
}

tmpl::cls_row Row(std::initializer_list<std::pair<const wchar_t*, std::wstring>> values)
{
    tmpl::cls_row row;
    for (const auto& [name, value] : values)
        row[name] = value;
    return row;
}

void SetX1(tmpl::html_template& page)
{
    page.Variable(L"X") = std::wstring(L"1");
}

TEST(HtmlTemplateTest, SyntaxErrorsCarryMessageDetailAndLine)
{
    struct Case {
        const char* name;
        std::wstring text;
        std::string message;
        std::wstring detail;
        std::uint32_t line;
    };
    const Case cases[] = {
        {"prefix at the start", L"TMPL_VAR X>", "Malformed tag", L"Could not locate opening bracket", 1},
        {"no opening bracket", L"a\nb TMPL_VAR X>", "Malformed tag", L"Could not locate opening bracket", 2},
        {"no closing bracket", L"<TMPL_VAR X", "Malformed tag", L"Could not locate closing bracket", 1},
        {"comment", L"<!-- TMPL_VAR X -->", "Malformed tag", L"Could not parse tag", 1},
        {"bare name from a digit", L"<TMPL_LOOP NAME=1ROWS></TMPL_LOOP>", "Malformed tag", L"Could not parse tag", 1},
        {"unterminated quote", L"<TMPL_VAR NAME='X>", "Malformed tag", L"Could not parse tag", 1},
        {"slash then no tag name", L"</TMPL_LOOP><TMPL_VAR X /Y>", "Malformed tag", L"Improper tag termination",
         1},
        {"lower-case escape", L"<TMPL_VAR X ESCAPE=html>", "Malformed tag", L"Escape mode 'html' is not supported",
         1},
        {"unknown escape", L"line\r\n<TMPL_VAR X ESC=\"BASE64\">", "Malformed tag",
         L"Escape mode 'BASE64' is not supported", 3},
        {"loop closed by if", L"<TMPL_LOOP ROWS></TMPL_IF>", "Block not properly terminated",
         L"'ROWS' not terminated properly", 1},
        {"unclosed loop", L"a\nb\n<TMPL_LOOP NAME=DATASETS>", "Block not terminated", L"'DATASETS' not terminated",
         3},
        {"lower-case tag", L"<tmpl_var x>", "Block not terminated", L"'' not terminated", 0},
        {"lower-case tag inside a loop", L"<TMPL_LOOP R>\n<tmpl_var x></TMPL_LOOP>", "Block not terminated",
         L"'R' not terminated", 1},
        {"closing loop alone", L"x</TMPL_LOOP>", "Unmatched tag", L"Unmatched 'LOOP' tag", 1},
        {"two else tags", L"<TMPL_IF A>1\n<TMPL_ELSE>2\n<TMPL_ELSE>3</TMPL_IF>", "Unmatched tag",
         L"Unmatched 'ELSE' tag", 2},
        {"else outside a condition", L"a <TMPL_ELSE> b", "Unmatched tag", L"Unmatched 'ELSE' tag", 1},
        {"error on a last line without a line feed", L"one\ntwo\n<TMPL_VAR X ESC=Q>", "Malformed tag",
         L"Escape mode 'Q' is not supported", 3},
        {"tag over two lines", L"one\n<TMPL_VAR\nX ESC=Q>", "Malformed tag", L"Escape mode 'Q' is not supported",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmpl::html_template page(c.text);
        try {
            page.Output();
            ADD_FAILURE() << "no error";
        } catch (const tmpl::syntax_ex& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            EXPECT_EQ(error.detail, c.detail);
            EXPECT_EQ(error.line, c.line);
        }
    }
}

TEST(HtmlTemplateTest, EmptyTokenIsAMalformedTagAndTheEngineStaysUsable)
{
    tmpl::html_template page(L"<TMPL_VAR NAME=''>");
    EXPECT_THROW(page.Output(), tmpl::syntax_ex);
    tmpl::html_template good(L"<TMPL_VAR 'X'>!");
    good.Variable(L"x") = 5;
    EXPECT_EQ(good.Output(), L"5!");
    good.Variable(L"x") = 6;
    EXPECT_EQ(good.Output(), L"6!");  // a second Output parses afresh with the new value
}

TEST(HtmlTemplateTest, RendersVariablesConditionsAndLoops)
{
    struct Case {
        const char* name;
        std::wstring text;
        PageSetup setup;
        std::wstring expected;
    };
    const Case cases[] = {
        {"no tags", L"plain <b>text</b>\r\n", {}, L"plain <b>text</b>\r\n"},
        {"scalar in any case", L"[<TMPL_VAR x>|<TMPL_VAR NAME=\"X\">]", SetX1, L"[1|1]"},
        {"condition names are taken as written", L"<TMPL_IF x>yes<TMPL_ELSE>no</TMPL_IF>", SetX1, L"no"},
        {"condition true", L"<TMPL_IF X>yes<TMPL_ELSE>no</TMPL_IF>", SetX1, L"yes"},
        {"absent condition keeps else", L"a<TMPL_IF Y>b<TMPL_ELSE>c</TMPL_IF>d", {}, L"acd"},
        {"absent condition without else", L"a<TMPL_IF Y>b</TMPL_IF>d", {}, L"ad"},
        {"unless on an absent name", L"<TMPL_UNLESS Y>shown</TMPL_UNLESS>", {}, L"shown"},
        {"unless closed by closing if", L"<TMPL_UNLESS X>a<TMPL_ELSE>b</TMPL_IF>", SetX1, L"b"},
        {"variable after a resolved condition",
         L"<TMPL_IF X>long kept text <TMPL_VAR X></TMPL_IF>|<TMPL_VAR X>", SetX1, L"long kept text 1|1"},
        {"loop with loop variables",
         L"<TMPL_LOOP ROWS><TMPL_VAR V>:<TMPL_VAR __COUNT__>/<TMPL_VAR __TOTAL__>"
         L" f<TMPL_VAR __FIRST__>i<TMPL_VAR __INNER__>l<TMPL_VAR __LAST__>o<TMPL_VAR __ODD__>e<TMPL_VAR __EVEN__>"
         L"</TMPL_LOOP>end",
         [](tmpl::html_template& p) {
             p.Variable(L"ROWS").rows = {Row({{L"v", L"a"}}), Row({{L"v", L"b"}}), Row({{L"v", L"c"}})};
         },
         L"a:1/3 f1i0l0o1e0\nb:2/3 f0i1l0o0e1\nc:3/3 f0i0l1o1e0\nend"},
        {"loop over an absent name", L"[<TMPL_LOOP NONE>x</TMPL_LOOP>]", {}, L"[]"},
        {"row value hides a top-level variable inside the loop only",
         L"<TMPL_LOOP ROWS><TMPL_VAR X></TMPL_LOOP><TMPL_VAR X>",
         [](tmpl::html_template& p) {
             SetX1(p);
             p.Variable(L"ROWS").rows = {Row({{L"X", L"inner"}})};
         },
         L"inner\n1"},
        {"outer variables are visible in rows", L"<TMPL_LOOP ROWS><TMPL_VAR X></TMPL_LOOP>",
         [](tmpl::html_template& p) {
             SetX1(p);
             p.Variable(L"ROWS").rows = {Row({{L"A", L"a"}}), Row({{L"A", L"b"}})};
         },
         L"1\n1\n"},
        {"condition per row", L"<TMPL_LOOP ROWS><TMPL_IF __FIRST__>first<TMPL_ELSE>other</TMPL_IF></TMPL_LOOP>",
         [](tmpl::html_template& p) { p.Variable(L"ROWS").rows = {Row({{L"A", L"a"}}), Row({{L"A", L"b"}})}; },
         L"first\nother\n"},
        {"a loop in a dropped branch is not expanded", L"<TMPL_IF Y><TMPL_LOOP ROWS>r</TMPL_LOOP></TMPL_IF>.",
         [](tmpl::html_template& p) { p.Variable(L"ROWS").rows = {Row({{L"A", L"a"}})}; }, L"."},
        {"nested loop",
         L"<TMPL_LOOP OUTER><TMPL_VAR NAME>=<TMPL_LOOP INNER><TMPL_VAR V>,</TMPL_LOOP></TMPL_LOOP>",
         [](tmpl::html_template& p) {
             tmpl::cls_row row = Row({{L"NAME", L"n"}});
             row[L"INNER"] = std::vector<tmpl::cls_row>{Row({{L"V", L"1"}}), Row({{L"V", L"2"}})};
             p.Variable(L"OUTER").rows = {row};
         },
         L"n=1,\n2,\n\n"},
        {"value holding a tag is printed literally", L"<TMPL_VAR X><TMPL_VAR Y>",
         [](tmpl::html_template& p) {
             p.Variable(L"X") = std::wstring(L"<TMPL_VAR Y>");
             p.Variable(L"Y") = std::wstring(L"y");
         },
         L"<TMPL_VAR Y>y"},
        {"scalar assigned twice is a two-row loop",
         L"<TMPL_VAR X>|<TMPL_IF X>t</TMPL_IF>|<TMPL_LOOP X>r</TMPL_LOOP>",
         [](tmpl::html_template& p) {
             tmpl::cls_variable& x = p.Variable(L"X");
             x = 1;
             x = 2;
         },
         L"1|t|r\nr\n"},
        {"condition on an empty loop variable", L"<TMPL_IF ROWS>t<TMPL_ELSE>f</TMPL_IF>",
         [](tmpl::html_template& p) { p.Variable(L"ROWS").rows = {}; }, L"f"},
        {"slash after a space closes nothing", L"<TMPL_VAR X />", SetX1, L"1"},
        {"slash after the name is part of it", L"<TMPL_VAR X/>", SetX1, L""},
        {"escapes",
         L"<TMPL_VAR V ESCAPE=HTML>|<TMPL_VAR V ESC=JS>|<TMPL_VAR V ESCAPE=\"URL\">",
         [](tmpl::html_template& p) { p.Variable(L"V") = std::wstring(L"a<&'b\n /"); },
         L"a&lt;&amp;&#39;b\n /|a\\u003C\\u0026\\'b\\n /|a%3C%26%27b%0A+%2F"},
        {"else directly in a loop is copied into every row", L"<TMPL_LOOP ROWS>a<TMPL_ELSE>b</TMPL_LOOP>",
         [](tmpl::html_template& p) { p.Variable(L"ROWS").rows = {Row({{L"A", L"x"}}), Row({{L"A", L"y"}})}; },
         L"a<TMPL_ELSE>b\na<TMPL_ELSE>b\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(Render(c.text, c.setup), c.expected);
        } catch (const tmpl::syntax_ex& error) {
            ADD_FAILURE() << error.what() << ": " << wxString(error.detail).utf8_str().data();
        }
    }
}

TEST(HtmlTemplateTest, TruthOfScalars)
{
    struct Case {
        std::wstring value;
        bool truth;
    };
    const Case cases[] = {{L"", false},  {L"0", false},  {L"00", false},    {L"0.0", false}, {L".", false},
                          {L" 0 ", false}, {L"1", true}, {L"0.5", true},    {L"-0", true},   {L"0.0.0", true},
                          {L"abc", true},  {L"false", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.value).utf8_str().data());
        tmpl::cls_variable variable;
        variable = c.value;
        EXPECT_EQ(tmpl::IsTrue(variable), c.truth);
    }
    EXPECT_FALSE(tmpl::IsTrue(tmpl::cls_variable()));
}

}  // namespace
