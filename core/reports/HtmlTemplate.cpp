#include "core/reports/HtmlTemplate.h"

#include <cwctype>

#include <wx/string.h>

#include "core/reports/PageText.h"

namespace tmpl {

namespace {

std::wstring Upper(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

std::string Narrow(const std::wstring& text)
{
    const wxString wide(text);
    const wxScopedCharBuffer utf8 = wide.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsAsciiAlnum(wchar_t c)
{
    return IsAsciiLetter(c) || (c >= L'0' && c <= L'9');
}

cls_variable Scalar(const std::wstring& text)
{
    cls_variable variable;
    variable.rows.emplace_back();
    variable.rows.back().values[std::wstring()].text = text;
    return variable;
}

const cls_variable* Lookup(const Scope& scope, const std::wstring& name)
{
    const auto found = scope.find(name);
    return found == scope.end() ? nullptr : &found->second;
}

bool Encloses(const cls_block& loop, const cls_block& inner)
{
    return loop.open.start < inner.open.start && inner.close.start < loop.close.start;
}

// Moves the recorded positions of the blocks not yet done: positions inside the kept
// range [keptBegin, keptEnd) move back by `removedBefore`; positions behind the replaced
// span (after spanEnd) move by `delta`.
void Shift(std::vector<cls_block>& blocks, size_t current, std::int32_t spanEnd, std::int32_t delta,
           std::int32_t keptBegin = 0, std::int32_t keptEnd = 0, std::int32_t removedBefore = 0)
{
    auto move = [&](std::int32_t& position) {
        if (position < 0)
            return;
        if (position >= keptBegin && position < keptEnd)
            position -= removedBefore;
        else if (position > spanEnd)
            position += delta;
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        cls_block& block = blocks[i];
        if (i == current || block.done)
            continue;
        for (cls_tag* tag : {&block.open, &block.else_tag, &block.close}) {
            move(tag->start);
            move(tag->end);
        }
    }
}

void MarkOpeningWithin(std::vector<cls_block>& blocks, size_t current, std::int32_t from, std::int32_t to)
{
    for (size_t i = 0; i < blocks.size(); ++i)
        if (i != current && !blocks[i].done && blocks[i].open.start > from && blocks[i].open.start < to)
            blocks[i].done = true;
}

void ResolveCondition(std::wstring& text, std::vector<cls_block>& blocks, size_t index, const Scope& scope)
{
    cls_block& block = blocks[index];
    const cls_variable* variable = Lookup(scope, block.open.variable);
    bool value = variable && IsTrue(*variable);
    if (block.name == L"UNLESS")
        value = !value;

    const bool hasElse = block.else_tag.start >= 0;
    const std::int32_t firstBegin = block.open.end + 1;
    const std::int32_t firstEnd = hasElse ? block.else_tag.start : block.close.start;
    std::int32_t keptBegin = 0, keptEnd = 0;
    if (value) {
        keptBegin = firstBegin;
        keptEnd = firstEnd;
        if (hasElse)
            MarkOpeningWithin(blocks, index, block.else_tag.end, block.close.start);
    } else {
        MarkOpeningWithin(blocks, index, block.open.end, firstEnd);
        if (hasElse) {
            keptBegin = block.else_tag.end + 1;
            keptEnd = block.close.start;
        }
    }
    const std::wstring result = text.substr(keptBegin, keptEnd - keptBegin);
    const std::int32_t spanBegin = block.open.start;
    const std::int32_t spanEnd = block.close.end;
    text.replace(spanBegin, spanEnd - spanBegin + 1, result);
    block.done = true;
    const std::int32_t delta = static_cast<std::int32_t>(result.size()) - (spanEnd - spanBegin + 1);
    Shift(blocks, index, spanEnd, delta, keptBegin, keptEnd, keptBegin - spanBegin);
}

void SetLoopVariables(Scope& scope, size_t number, size_t count)
{
    const auto flag = [](bool set) { return std::wstring(set ? L"1" : L"0"); };
    scope[L"__FIRST__"] = Scalar(flag(number == 1));
    scope[L"__LAST__"] = Scalar(flag(number == count));
    scope[L"__COUNT__"] = Scalar(ValueText(number));
    scope[L"__COUNTER__"] = Scalar(ValueText(number));
    scope[L"__TOTAL__"] = Scalar(ValueText(count));
    scope[L"__ODD__"] = Scalar(flag(number % 2 == 1));
    scope[L"__EVEN__"] = Scalar(flag(number % 2 == 0));
    scope[L"__INNER__"] = Scalar(flag(number > 1 && number < count));
}

void ResolveLoop(std::wstring& text, std::vector<cls_block>& blocks, size_t index, const Scope& scope)
{
    cls_block& block = blocks[index];
    const cls_variable* variable = Lookup(scope, block.open.variable);
    const std::int32_t bodyBegin = block.open.end + 1;
    const std::wstring body = text.substr(bodyBegin, block.close.start - bodyBegin);

    std::vector<cls_block> inner;
    for (size_t i = index + 1; i < blocks.size(); ++i) {
        if (blocks[i].done || blocks[i].open.start >= block.close.start)
            continue;
        cls_block copy = blocks[i];
        for (cls_tag* tag : {&copy.open, &copy.else_tag, &copy.close}) {
            if (tag->start >= 0) {
                tag->start -= bodyBegin;
                tag->end -= bodyBegin;
            }
        }
        inner.push_back(copy);
    }

    std::wstring result;
    if (variable) {
        const size_t count = variable->rows.size();
        for (size_t number = 1; number <= count; ++number) {
            Scope rowScope = scope;
            for (const auto& [name, value] : variable->rows[number - 1].values) {
                if (!value.text.empty() || !value.rows) {
                    rowScope[name] = Scalar(value.text);
                } else {
                    cls_variable nested;
                    nested.rows = *value.rows;
                    rowScope[name] = nested;
                }
            }
            SetLoopVariables(rowScope, number, count);
            std::wstring rowText = body;
            std::vector<cls_block> rowBlocks = inner;
            Render(rowText, rowBlocks, rowScope);
            result += rowText;
            result += L'\n';
        }
    }

    MarkOpeningWithin(blocks, index, block.open.start, block.close.start);
    const std::int32_t spanBegin = block.open.start;
    const std::int32_t spanEnd = block.close.end;
    text.replace(spanBegin, spanEnd - spanBegin + 1, result);
    block.done = true;
    Shift(blocks, index, spanEnd, static_cast<std::int32_t>(result.size()) - (spanEnd - spanBegin + 1));
}

void ResolveVariable(std::wstring& text, std::vector<cls_block>& blocks, size_t index, const Scope& scope)
{
    cls_block& block = blocks[index];
    std::wstring value;
    if (const cls_variable* variable = Lookup(scope, Upper(block.open.variable)); variable && !variable->rows.empty()) {
        const auto& first = variable->rows.front().values;
        if (const auto found = first.find(std::wstring()); found != first.end())
            value = found->second.text;
    }
    value = Escape(value, block.open.escape);
    const std::int32_t spanBegin = block.open.start;
    const std::int32_t spanEnd = block.open.end;
    text.replace(spanBegin, spanEnd - spanBegin + 1, value);
    block.done = true;
    Shift(blocks, index, spanEnd, static_cast<std::int32_t>(value.size()) - (spanEnd - spanBegin + 1));
}

}  // namespace

// ---- Errors and values

wruntime_error::wruntime_error(const std::wstring& message)
    : std::runtime_error(Narrow(message)), m_message(message), m_narrow(Narrow(message))
{
}

const char* wruntime_error::what() const noexcept
{
    return m_narrow.c_str();
}

cls_row_value::cls_row_value(const cls_row_value& other)
    : text(other.text), rows(other.rows ? std::make_unique<std::vector<cls_row>>(*other.rows) : nullptr)
{
}

cls_row_value& cls_row_value::operator=(const cls_row_value& other)
{
    if (this != &other) {
        text = other.text;
        rows = other.rows ? std::make_unique<std::vector<cls_row>>(*other.rows) : nullptr;
    }
    return *this;
}

cls_row_value::~cls_row_value() = default;

cls_row_value& cls_row_value::operator=(const std::vector<cls_row>& nested)
{
    rows = std::make_unique<std::vector<cls_row>>(nested);
    return *this;
}

cls_row_value& cls_row::operator[](const std::wstring& name)
{
    return values[Upper(name)];
}

// ---- Engine

html_template::html_template(const std::wstring& templateText)
    : m_template(templateText), m_prefix(L"TMPL_")
{
    m_tagTable = {
        {L"SIMPLE", {L"VAR", L"VAR", false}}, {L"LOOP", {L"LOOP", L"LOOP", true}}, {L"IF", {L"IF", L"IF", true}},
        {L"ELSE", {L"IF", L"ELSE", false}},   {L"UNLESS", {L"IF", L"UNLESS", true}},
    };
    for (const auto& [key, def] : m_tagTable)
        m_fullNames.insert(m_prefix + def.name);
    m_attributeWords = {L"ESCAPE", L"ESC", L"HTML", L"JS", L"JAVASCRIPT", L"URL", L"XML"};
}

cls_variable& html_template::Variable(const std::wstring& name)
{
    cls_variable& variable = m_variables[Upper(name)];
    variable.rows.clear();
    return variable;
}

const std::wstring& html_template::Output()
{
    Parse();
    m_output = m_template;
    CheckMatching();
    Render(m_output, m_blocks, m_variables);
    return m_output;
}

void html_template::Parse()
{
    m_tags.clear();
    m_blocks.clear();
    FindTags();
    BuildBlocks();
}

std::uint32_t html_template::LineOf(std::int32_t position) const
{
    if (position < 0 || static_cast<size_t>(position) >= m_template.size())
        return 0;
    const wchar_t c = m_template[position];
    if (c == L'\r' || c == L'\n')
        return 0;
    std::uint32_t line = 1;
    for (std::int32_t i = 0; i < position; ++i)
        if (m_template[i] == L'\r' || m_template[i] == L'\n')
            ++line;
    return line;
}

void html_template::FindTags()
{
    const std::wstring upperText = Upper(m_template);
    size_t from = 0;
    for (;;) {
        const size_t prefix = upperText.find(m_prefix, from);
        if (prefix == std::wstring::npos)
            return;
        const std::uint32_t line = LineOf(static_cast<std::int32_t>(prefix));
        const size_t open = prefix == 0 ? std::wstring::npos : m_template.rfind(L'<', prefix - 1);
        if (open == std::wstring::npos)
            throw syntax_ex(L"Malformed tag", line, L"Could not locate opening bracket");
        const size_t close = m_template.find(L'>', prefix);
        if (close == std::wstring::npos)
            throw syntax_ex(L"Malformed tag", line, L"Could not locate closing bracket");
        cls_tag tag;
        try {
            tag = Tokenise(m_template.substr(open, close - open + 1));
        } catch (const std::exception& error) {
            throw syntax_ex(L"Malformed tag", line, wxString::FromUTF8(error.what()).ToStdWstring());
        }
        tag.start = static_cast<std::int32_t>(open);
        tag.end = static_cast<std::int32_t>(close);
        m_tags.insert(tag);
        from = close + 1;
    }
}

cls_tag html_template::Tokenise(const std::wstring& tagText) const
{
    std::wstring text;
    for (wchar_t c : tagText)
        if (c != L'\t' && c != L'\r' && c != L'\n')
            text += c;

    std::wstring tagName, variable, escape, previous;
    bool slash = false;
    const size_t last = text.size() - 1;
    size_t i = 1;
    while (i < last) {
        const wchar_t c = text[i];
        if (c == L'/') {
            previous = L"/";
            slash = true;
            ++i;
            continue;
        }
        if (c == L' ' || c == L'=') {
            ++i;
            continue;
        }
        size_t tokenBegin = i;
        size_t tokenEnd = std::wstring::npos;
        if (IsAsciiLetter(c) || c == L'_') {
            tokenEnd = text.find_first_of(L">='\" \t\r\n", i + 1);
        } else if (c == L'\'' || c == L'"') {
            tokenBegin = i + 1;
            tokenEnd = text.find(c, i + 1);
        } else {
            throw std::runtime_error("Could not parse tag");
        }
        if (tokenEnd == std::wstring::npos)
            throw std::runtime_error("Could not parse tag");
        std::wstring token = text.substr(tokenBegin, tokenEnd - tokenBegin);
        while (!token.empty() && token.back() == L' ')
            token.pop_back();
        if (token.empty())
            throw std::out_of_range("empty token in a template tag");

        const bool fullName = m_fullNames.count(token) > 0;
        if (fullName)
            tagName = token;
        if (!previous.empty()) {
            if (m_fullNames.count(previous) && !m_attributeWords.count(token)) {
                variable = token;
            } else if (previous == L"ESCAPE" || previous == L"ESC") {
                escape = token;
            } else if (previous == L"NAME") {
                variable = token;
            } else if (previous == L"/") {
                if (!fullName)
                    throw std::runtime_error("Improper tag termination");
                tagName = token;
                break;
            }
        }
        previous = token;
        i = tokenEnd + 1;
    }
    if (variable.empty() && previous != L"/" && tagName != m_prefix + L"ELSE")
        variable = previous;

    cls_tag tag;
    tag.variable = variable;
    tag.closing = slash;
    tag.is_else = !slash && !tagName.empty() && variable.empty();
    for (const auto& [key, def] : m_tagTable) {
        if (m_prefix + def.name == tagName) {
            tag.kind = def.kind;
            tag.name = def.name;
            tag.needs_close = def.needs_close;
        }
    }
    if (escape.empty())
        tag.escape = ESC_NONE;
    else if (escape == L"JS" || escape == L"JAVASCRIPT")
        tag.escape = ESC_JS;
    else if (escape == L"HTML" || escape == L"XML")
        tag.escape = ESC_HTML;
    else if (escape == L"URL")
        tag.escape = ESC_URL;
    else
        throw wruntime_error(L"Escape mode '" + escape + L"' is not supported");
    return tag;
}

void html_template::BuildBlocks()
{
    const std::vector<cls_tag> tags(m_tags.begin(), m_tags.end());
    for (size_t t = 0; t < tags.size(); ++t) {
        const cls_tag& opening = tags[t];
        if (opening.variable.empty())
            continue;
        cls_block block;
        if (opening.kind == L"VAR") {
            block.kind = opening.kind;
            block.name = opening.name;
            block.open = opening;
            m_blocks.push_back(block);
            continue;
        }
        if (opening.needs_close) {
            block.kind = opening.kind;
            block.name = opening.name;
            block.needs_close = true;
            block.open = opening;
        }
        int depth = 0;
        bool closed = false;
        for (size_t u = t + 1; u < tags.size() && !closed; ++u) {
            const cls_tag& tag = tags[u];
            if (tag.kind == L"VAR")
                continue;
            if (!tag.variable.empty()) {
                ++depth;
            } else if (tag.closing) {
                if (depth > 0) {
                    --depth;
                } else if (tag.kind != opening.kind) {
                    throw syntax_ex(L"Block not properly terminated", LineOf(opening.start),
                                    L"'" + opening.variable + L"'" + L" not terminated properly");
                } else {
                    block.close = tag;
                    m_blocks.push_back(block);
                    closed = true;
                }
            } else if (tag.is_else && depth == 0) {
                block.else_tag = tag;
            }
        }
        if (!closed)
            throw syntax_ex(L"Block not terminated", LineOf(block.open.start),
                            L"'" + block.open.variable + L"'" + L" not terminated");
    }
}

void html_template::CheckMatching() const
{
    for (const cls_tag& tag : m_tags) {
        bool matched = false;
        for (const cls_block& block : m_blocks) {
            if (tag.start == block.open.start || tag.start == block.else_tag.start || tag.start == block.close.start) {
                matched = true;
                break;
            }
        }
        if (!matched)
            throw syntax_ex(L"Unmatched tag", LineOf(tag.start), L"Unmatched '" + tag.name + L"' tag");
    }
}

// ---- Rendering

void Render(std::wstring& text, std::vector<cls_block>& blocks, const Scope& scope)
{
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].done || blocks[i].kind != L"IF")
            continue;
        bool insideLoop = false;
        for (const cls_block& other : blocks)
            if (other.kind == L"LOOP" && Encloses(other, blocks[i]))
                insideLoop = true;
        if (!insideLoop)
            ResolveCondition(text, blocks, i, scope);
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        if (!blocks[i].done && blocks[i].kind == L"LOOP")
            ResolveLoop(text, blocks, i, scope);
    for (size_t i = 0; i < blocks.size(); ++i)
        if (!blocks[i].done && blocks[i].kind == L"VAR")
            ResolveVariable(text, blocks, i, scope);
}

bool IsTrue(const cls_variable& variable)
{
    if (variable.rows.empty())
        return false;
    const auto& first = variable.rows.front().values;
    const auto scalar = first.find(std::wstring());
    if (variable.rows.size() > 1 || scalar == first.end())
        return true;
    std::wstring text = scalar->second.text;
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    size_t lead = 0;
    while (lead < text.size() && blank(text[lead]))
        ++lead;
    text.erase(0, lead);
    if (const size_t dot = text.find(L'.'); dot != std::wstring::npos)
        text.erase(dot, 1);
    if (text.find(L'.') == std::wstring::npos)
        std::erase(text, L'0');
    return !text.empty();
}

std::wstring Escape(const std::wstring& value, std::int32_t mode)
{
    switch (mode) {
    case ESC_JS:
        return EscapeScriptString(value);
    case ESC_HTML:
        return EscapeHtml(value);
    case ESC_URL: {
        static const wchar_t kHex[] = L"0123456789ABCDEF";
        std::wstring out;
        const auto percent = [&](unsigned byte) {
            out += L'%';
            out += kHex[(byte >> 4) & 0xF];
            out += kHex[byte & 0xF];
        };
        for (wchar_t c : value) {
            if (IsAsciiAlnum(c)) {
                out += c;
            } else if (c == L' ') {
                out += L'+';
            } else if (static_cast<unsigned long>(c) <= 255) {
                percent(static_cast<unsigned>(c));
            } else {
                // Codes above 255: the percent-encoded bytes of their UTF-8 form.
                const wxString character(c);
                const wxScopedCharBuffer utf8 = character.utf8_str();
                for (size_t b = 0; b < utf8.length(); ++b)
                    percent(static_cast<unsigned char>(utf8.data()[b]));
            }
        }
        return out;
    }
    default:
        return value;
    }
}

}  // namespace tmpl
