#pragma once

#include <string>

// Text put into report pages. Every text that comes from data (job titles, report
// names) goes through one of these before it reaches a page, and every number in a
// script is written in the C locale, whatever the interface language.

// Escapes a text for a script string between single or double quotes: backslash and
// both quotes get a backslash, control characters and the line separators U+2028/U+2029
// become \n, \r, \t or \uXXXX, and "<", ">" and "&" become \u003C, \u003E and \u0026,
// so a title holding "</script>" cannot end the script element.
std::wstring EscapeScriptString(const std::wstring& text);

// Escapes "&", quotation mark, apostrophe, "<" and ">" (in that order) for element text
// and attribute values.
std::wstring EscapeHtml(const std::wstring& text);

// The value with two decimals and a full stop, as "%.2f" in the C locale.
std::wstring FormatFixed2(double value);
