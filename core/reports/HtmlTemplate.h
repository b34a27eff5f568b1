#pragma once

#include <cstdint>
#include <locale>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The report pages' template language: tags with the prefix "TMPL_" for variables
// (<TMPL_VAR name [ESCAPE=JS|HTML|URL]>), loops (<TMPL_LOOP [NAME=]name> ... </TMPL_LOOP>),
// conditions (<TMPL_IF name> ... [<TMPL_ELSE>] ... </TMPL_IF>) and negated conditions
// (<TMPL_UNLESS name> ... </TMPL_UNLESS>). The prefix is found in any case; tag names,
// NAME, ESCAPE/ESC and escape values must be upper case. Variable tags look names up in
// any case, conditions and loops only as written.
//
// No shared state: one engine object is used by one thread at a time.
namespace tmpl {

enum EscapeMode : std::int32_t { ESC_NONE = 0, ESC_JS = 1, ESC_HTML = 2, ESC_URL = 3 };

// A runtime error with a wide message; what() gives its UTF-8 form.
class wruntime_error : public std::runtime_error {
public:
    explicit wruntime_error(const std::wstring& message);
    ~wruntime_error() override = default;
    const char* what() const noexcept override;
    const std::wstring& message() const { return m_message; }

private:
    std::wstring m_message;
    std::string m_narrow;
};

// A syntax error of a template: what() is the message ("Malformed tag", "Block not
// terminated", ...), `detail` says more, `line` is the 1-based line (0 when no line holds
// the place). Carriage returns and line feeds each end a line.
class syntax_ex : public wruntime_error {
public:
    syntax_ex(const std::wstring& message, std::uint32_t lineNumber, const std::wstring& detailText = {})
        : wruntime_error(message), line(lineNumber), detail(detailText)
    {
    }
    ~syntax_ex() override = default;
    const char* what() const noexcept override { return wruntime_error::what(); }

    std::uint32_t line = 0;
    std::wstring detail;
};

// Writes a value with a wide stream's default formatting in the C locale.
template <class T>
std::wstring ValueText(const T& value)
{
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

class cls_row;

// One value of a loop row: a text, and the rows of a nested loop (absent by default).
class cls_row_value {
public:
    cls_row_value() = default;
    cls_row_value(const cls_row_value& other);
    cls_row_value& operator=(const cls_row_value& other);
    cls_row_value(cls_row_value&&) noexcept = default;
    cls_row_value& operator=(cls_row_value&&) noexcept = default;
    ~cls_row_value();

    template <class T>
    cls_row_value& operator=(const T& value)
    {
        text = ValueText(value);
        return *this;
    }
    cls_row_value& operator=(const std::vector<cls_row>& nested);

    std::wstring text;
    std::unique_ptr<std::vector<cls_row>> rows;
};

// One loop row: values by upper-case name.
class cls_row {
public:
    // Upper-cases the name and returns its value, made empty when absent.
    cls_row_value& operator[](const std::wstring& name);

    std::map<std::wstring, cls_row_value> values;
};

// A variable: a scalar is one row holding its text under the empty name; a variable
// with more rows, or a row without the empty name, is a loop; no rows, no value.
class cls_variable {
public:
    virtual ~cls_variable() = default;

    // Appends one row with the value's text under the empty name.
    template <class T>
    cls_variable& operator=(const T& value)
    {
        cls_row row;
        row.values[std::wstring()].text = ValueText(value);
        rows.push_back(std::move(row));
        return *this;
    }

    std::vector<cls_row> rows;
};

struct cls_tag_def {
    std::wstring kind;
    std::wstring name;
    bool needs_close = false;
};

struct cls_tag {
    std::wstring kind;
    std::wstring name;
    bool needs_close = false;
    std::wstring variable;  // as written
    std::int32_t start = -1;
    std::int32_t end = -1;
    bool closing = false;
    bool is_else = false;
    std::int32_t escape = ESC_NONE;

    bool operator<(const cls_tag& other) const { return start < other.start; }
};

struct cls_block {
    std::wstring kind;
    std::wstring name;
    bool needs_close = false;
    cls_tag open;
    cls_tag else_tag;
    cls_tag close;
    bool done = false;
};

using Scope = std::map<std::wstring, cls_variable>;

class html_template {
public:
    explicit html_template(const std::wstring& templateText);
    virtual ~html_template() = default;

    // The variable under the upper-cased name, created when absent; its rows are cleared.
    cls_variable& Variable(const std::wstring& name);

    // Parses the template afresh and renders it with the variables. Throws syntax_ex.
    // The reference stays valid until the next call or the engine's end.
    const std::wstring& Output();

private:
    void Parse();
    void FindTags();
    cls_tag Tokenise(const std::wstring& tagText) const;
    void BuildBlocks();
    void CheckMatching() const;
    std::uint32_t LineOf(std::int32_t position) const;

    std::wstring m_template;
    std::wstring m_output;
    std::map<std::wstring, cls_tag_def> m_tagTable;
    std::set<std::wstring> m_fullNames;
    std::set<std::wstring> m_attributeWords;
    std::wstring m_prefix;
    Scope m_variables;
    std::set<cls_tag> m_tags;
    std::vector<cls_block> m_blocks;
};

// Renders `text` in place with its blocks and scope (conditions, then loops, then variables).
void Render(std::wstring& text, std::vector<cls_block>& blocks, const Scope& scope);

// The value escaped by the mode (ESC_JS is the pages' script-string escaper).
std::wstring Escape(const std::wstring& value, std::int32_t mode);

// The truth of a variable in a condition.
bool IsTrue(const cls_variable& variable);

}  // namespace tmpl

// The template class of the report builder.
class hb_html_template : public tmpl::html_template {
public:
    using tmpl::html_template::html_template;
};
