#include "core/reports/HtmlReportWriter.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/reports/PageText.h"

const wchar_t* const HTML_CONTAINER_OPEN = L"<div class='container'>\n";
const wchar_t* const HTML_ROW_OPEN = L"<div class='row'>\n";
const wchar_t* const HTML_COLUMNS_2_8_OPEN = L"<div class='col-xs-2'></div>\n<div class='col-xs-8'>\n";
const wchar_t* const HTML_COLUMNS_3_6_OPEN = L"<div class='col-xs-3'></div>\n<div class='col-xs-6'>\n";
const wchar_t* const HTML_DIV_CLOSE = L"</div>\n";
const wchar_t* const HTML_SORTABLE_TABLE_OPEN = L"<table class='sortable table'>\n";
const wchar_t* const HTML_TABLE_CLOSE = L"</table>\n";
const wchar_t* const HTML_THEAD_OPEN = L"<thead>\n";
const wchar_t* const HTML_THEAD_CLOSE = L"</thead>\n";
const wchar_t* const HTML_TBODY_OPEN = L"<tbody>\n";
const wchar_t* const HTML_TBODY_CLOSE = L"</tbody>\n";
const wchar_t* const HTML_TR_OPEN = L"  <tr>\n";
const wchar_t* const HTML_TR_CLOSE = L"  </tr>\n";
const wchar_t* const HTML_PAGE_END =
    L"\n"
    L"</body>\n"
    L"<script>\n"
    L"    var elements = document.getElementsByClassName('money');\n"
    L"    for (var i = 0; i < elements.length; i++) {\n"
    L"        elements[i].style.textAlign = 'right';\n"
    L"        if (elements[i].innerHTML.indexOf('-') > -1) {\n"
    L"            elements[i].style.color ='#ff0000';\n"
    L"        }\n"
    L"    }\n"
    L"</script>\n"
    L"</html>\n";

namespace {

std::wstring CellOpen(const std::wstring& attributes)
{
    return L"    <td" + attributes + L">";
}
const wchar_t* const kHtmlTdClose = L"</td>\n";
const wchar_t* const kHtmlThClose = L"</th>\n";

}  // namespace

std::wstring HtmlRowOpen(const std::wstring& attributes)
{
    return L"  <tr " + attributes + L">\n";
}

void HtmlReportWriter::WriteHead()
{
    page = L"<!DOCTYPE html>\n"
           L"<html><head>\n"
           L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
           L"<title>Harbell - Report</title>\n"
           L"<link href = 'master.css' rel = 'stylesheet' />\n"
           L"<script src = 'ChartNew.js'></script>\n"
           L"<script src = 'sorttable.js'></script>\n"
           // The chart script writes a tooltip's text into the page as markup.
           L"<script>\n"
           L"function hbText(text) {\n"
           L"    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')\n"
           L"        .replace(/\"/g, '&quot;').replace(/'/g, '&#39;');\n"
           L"}\n"
           L"</script>\n"
           L"<style>\n"
           L"    /* Sortable tables */\n"
           L"    table.sortable thead {cursor: default;}\n"
           L"    body { font-size: 120%; }\n"
           // The table reads like the program's lists: their text size, a plain header. Its
           // headers keep to one line; a table wider than its column stays centred under the chart.
           L"    .table { margin-bottom: 0; font-size: 15px; width: max-content; min-width: 100%; position: relative; left: 50%;"
           L" transform: translateX(-50%); }\n"
           L"    .table > thead > tr > th { font-weight: bold; color: #777; background: none; white-space: nowrap; }\n"
           L"</style>\n"
           L"</head>\n"
           L"<body>\n";
}

void HtmlReportWriter::AddHeading(int level, const std::wstring& text)
{
    page += L"<center><h" + std::to_wstring(level) + L" style=\"font-family : 'Verdana'\">" + EscapeHtml(text) +
            L"</h" + std::to_wstring(level) + L"></center>";
}

void HtmlReportWriter::AddRule(int size)
{
    page += L"<hr size=\"" + std::to_wstring(size) + L"\">\n";
}

void HtmlReportWriter::AddHeaderCell(const std::wstring& text, bool rightAligned)
{
    page += rightAligned ? L"<th class='text-right'>" : L"<th class='text-left'>";
    page += EscapeHtml(text);
    page += kHtmlThClose;
}

void HtmlReportWriter::AddCell(const std::wstring& text, bool rightAligned, bool centred)
{
    const wchar_t* cls = centred ? L" class='text-center'"
                                 : (rightAligned ? L" class='text-right' nowrap" : L" class='text-left'");
    page += CellOpen(cls);
    page += EscapeHtml(text);
    page += kHtmlTdClose;
}

void HtmlReportWriter::AddColourCell(const std::wstring& colour)
{
    page += CellOpen(L"");
    page += L"<span style='font-family: serif; color: " + EscapeHtml(colour) + L"'>\u2588</span>";
    page += kHtmlTdClose;
}

void HtmlReportWriter::DoughnutChart(const std::vector<ChartItem>& items, const std::wstring& canvasId)
{
    std::wstring data;
    for (const ChartItem& item : items) {
        std::wstring label = item.label;
        std::replace(label.begin(), label.end(), L'\'', L' ');
        data += L"{\nvalue : " + FormatFixed2(std::fabs(static_cast<double>(item.value))) + L",\ncolor : '" +
                EscapeScriptString(item.colour) + L"',\ntitle : '" + EscapeScriptString(label) + L"',\n},\n";
    }
    const std::wstring id = EscapeScriptString(canvasId);
    // The table that follows names the slices beside their colours, so the chart has no
    // legend of its own; it is drawn once the page is read, no taller than leaves that
    // table in the window too.
    page += L"<canvas id='" + EscapeHtml(canvasId) +
            L"' width ='300' height='300' style='min-width: 160px; min-height: 160px'></canvas>\n";
    page += L"<script>\n"
            L"var data = [" + data + L"];\n"
            L"var options = {\n"
            L"  annotateDisplay : true,\n"
            L"  annotateLabel : \"<%=hbText((v2 == '' ? '' : v2) + (v2!='' && v1 !='' ? ' - ' : '')+(v1 == '' ? '' : v1)+"
            L"(v2!='' || v1 !='' ? ':' : '') + v3 + ' (' + v6 + ' %)')%>\",\n"
            L"  legend : false,\n"
            L"  responsiveMinWidth : 160,\n"
            L"  responsiveMinHeight : 160,\n"
            L"  responsiveMaxHeight : 300,\n"
            L"  responsive : true\n"
            L"};\n"
            L"var reportChart;\n"
            L"function hbDrawChart() {\n"
            L"  var canvas = document.getElementById('" + id + L"');\n"
            L"  var next = canvas.parentNode.nextElementSibling;\n"
            L"  var below = next ? next.getBoundingClientRect().height + 24 : 0;\n"
            L"  options.responsiveMaxHeight = Math.max(160, Math.min(300,\n"
            L"      (window.innerHeight || 1000) - canvas.getBoundingClientRect().top - below));\n"
            L"  reportChart = new Chart(canvas.getContext('2d')).Doughnut(data, options);\n"
            L"}\n"
            L"if (document.readyState == 'loading') document.addEventListener('DOMContentLoaded', hbDrawChart);\n"
            L"else hbDrawChart();\n"
            L"</script>\n";
}

std::wstring HtmlReportWriter::GetColour()
{
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> component(1, 256);
    const int red = component(generator);
    const int green = component(generator);
    const int blue = component(generator);
    return L"rgba(" + std::to_wstring(red) + L", " + std::to_wstring(green) + L", " + std::to_wstring(blue) +
           L", 0.7)";
}

std::wstring RandomChartColour()
{
    return HtmlReportWriter::GetColour();
}
