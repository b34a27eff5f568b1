#include "core/reports/HtmlReportWriter.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/reports/PageText.h"
#include "core/reports/ReportTemplates.h"

const wchar_t* const HTML_CONTAINER_OPEN = L"<div class='container'>\n";
const wchar_t* const HTML_ROW_OPEN = L"<div class='row'>\n";
const wchar_t* const HTML_COLUMNS_1_10_OPEN = L"<div class='col-xs-1'></div>\n<div class='col-xs-10'>\n";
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
           L"" HB_RELAYOUT_ON_RESIZE
           L"function hbText(text) {\n"
           L"    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')\n"
           L"        .replace(/\"/g, '&quot;').replace(/'/g, '&#39;');\n"
           L"}\n"
           L"</script>\n"
           L"<style>\n"
           L"    /* Sortable tables */\n"
           L"    table.sortable thead {cursor: default;}\n"
           L"    body { font-size: 120%; }\n"
           // The table reads like the program's lists: their text size and colour, a header in
           // their bold dark text. A header breaks between its words rather than widen its column; a
           // table wider than its column stays centred under the chart.
           L"    .table { margin-bottom: 0; font-size: 15px; color: #000; width: max-content; min-width: 100%; position: relative;"
           L" left: 50%; transform: translateX(-50%); }\n"
           L"    .table > thead > tr > th { font-weight: bold; font-size: 15px; color: #2e3436; background: none; }\n"
           L"    .table > thead > tr > th, .table > tbody > tr > td { padding: 8px 7px; }\n"
           // A chart and its table side by side, or the chart above where they do not fit.
           L"    .hb-chart-beside { display: flex; flex-wrap: wrap; justify-content: center; align-items: center; gap: 12px 24px; }\n"
           L"    .hb-chart-beside > .table { width: auto; min-width: 0; left: auto; transform: none; flex: 0 1 auto; }\n"
           // Where the view is wide, the columns are as wide as their headers, each on one line.
           L"    @media (min-width: 992px) { .hb-chart-beside > .table > thead > tr > th { white-space: nowrap; } }\n"
           L"    .hb-note { color: #555; font-size: 15px; text-align: center; margin: 12px 0 0; }\n"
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

void HtmlReportWriter::DoughnutChart(const std::vector<ChartItem>& items, const std::wstring& canvasId,
                                     const std::wstring& total, const std::wstring& totalLabel)
{
    std::wstring data;
    for (const ChartItem& item : items) {
        std::wstring label = item.label;
        std::replace(label.begin(), label.end(), L'\'', L' ');
        data += L"{\nvalue : " + FormatFixed2(std::fabs(static_cast<double>(item.value))) + L",\ncolor : '" +
                EscapeScriptString(item.colour) + L"',\ntitle : '" + EscapeScriptString(label) + L"',\n},\n";
    }
    const std::wstring id = EscapeScriptString(canvasId);
    // The table beside names the slices by their colours, so the chart has no legend of
    // its own.
    page += L"<div><canvas id='" + EscapeHtml(canvasId) + L"' width ='300' height='300'></canvas></div>\n";
    page += L"<script>\n"
            L"var data = [" + data + L"];\n"
            L"var options = {\n"
            L"  annotateDisplay : true,\n"
            L"  annotateLabel : \"<%=hbText((v2 == '' ? '' : v2) + (v2!='' && v1 !='' ? ' - ' : '')+(v1 == '' ? '' : v1)+"
            L"(v2!='' || v1 !='' ? ':' : '') + v3 + ' (' + v6 + ' %)')%>\",\n"
            L"  legend : false,\n"
            L"  segmentStrokeWidth : 2,\n"
            L"  percentageInnerCutout : 58,\n"
            L"  inGraphDataShow : true,\n"
            L"  inGraphDataTmpl : \"<%=(v3 > 0 ? v3 : '')%>\",\n"
            L"  inGraphDataRadiusPosition : 2,\n"
            L"  inGraphDataAnglePosition : 2,\n"
            L"  inGraphDataAlign : 'center',\n"
            L"  inGraphDataVAlign : 'middle',\n"
            L"  inGraphDataFontFamily : \"'Verdana'\",\n"
            L"  inGraphDataFontSize : 15,\n"
            L"  inGraphDataFontColor : '#222',\n"
            L"  crossText : ['" + EscapeScriptString(total) + L"', '" + EscapeScriptString(totalLabel) + L"'],\n"
            L"  crossTextIter : ['last', 'last'],\n"
            L"  crossTextOverlay : [true, true],\n"
            L"  crossTextFontFamily : [\"'Verdana'\", \"'Verdana'\"],\n"
            L"  crossTextFontSize : [24, 14],\n"
            L"  crossTextFontStyle : ['normal', 'normal'],\n"
            L"  crossTextFontColor : ['#222', '#555'],\n"
            L"  crossTextRelativePosX : [2, 2],\n"
            L"  crossTextRelativePosY : [2, 2],\n"
            L"  crossTextPosY : [-9, 15],\n"
            L"  crossTextBaseline : ['middle', 'middle'],\n"
            L"  crossTextAlign : ['center', 'center'],\n"
            L"  responsiveMinWidth : 100,\n"
            L"  responsiveMinHeight : 100,\n"
            L"  responsiveMaxHeight : 280,\n"
            L"  responsive : true\n"
            L"};\n"
            L"var reportChart;\n"
            L"function hbDrawChart() {\n"
            L"  var canvas = document.getElementById('" + id + L"');\n"
            L"  var box = canvas.parentNode, row = box.parentNode, table = row.querySelector('table');\n"
            L"  var note = row.nextElementSibling;\n"
            // The table at its narrowest (each header broken between its words) and at its
            // widest: beside the doughnut it takes what is left of the row, up to its widest.
            // A table is never narrower than its content allows: one pixel asked for gives its
            // narrowest, and with its headers kept to one line its widest.
            L"  var measure = function(headersOnOneLine) {\n"
            L"    if (!table) return 0;\n"
            L"    var headers = table.getElementsByTagName('th');\n"
            L"    for (var i = 0; i < headers.length; ++i) headers[i].style.whiteSpace = headersOnOneLine ? 'nowrap' : '';\n"
            L"    table.style.width = '1px';\n"
            L"    var measured = table.offsetWidth;\n"
            L"    table.style.width = '';\n"
            L"    for (var i = 0; i < headers.length; ++i) headers[i].style.whiteSpace = '';\n"
            L"    return measured;\n"
            L"  };\n"
            L"  var narrowest = measure(false), widest = measure(true);\n"
            L"  var tableHeight = table ? table.offsetHeight : 0;\n"
            L"  var free = (window.innerHeight || 1000) - row.getBoundingClientRect().top - 24 - (note ? note.offsetHeight + 16 : 0);\n"
            L"  var beside = row.clientWidth - narrowest - 24;\n"
            L"  var size = beside >= 120 ? Math.min(280, Math.max(120, free), Math.max(row.clientWidth - widest - 24, Math.min(180, beside)))\n"
            L"                           : Math.min(280, Math.max(100, free - tableHeight - 12));\n"
            L"  if (table && beside >= 120) table.style.width = Math.min(widest, row.clientWidth - size - 24) + 'px';\n"
            L"  box.style.width = size + 'px';\n"
            // The words under the total keep inside the hole.
            L"  var hole = size * options.percentageInnerCutout / 100 - 16;\n"
            L"  var measure2d = document.createElement('canvas').getContext('2d');\n"
            L"  measure2d.font = \"14px 'Verdana'\";\n"
            L"  var wordsWidth = measure2d.measureText(options.crossText[1]).width;\n"
            L"  if (wordsWidth > hole) options.crossTextFontSize[1] = Math.max(9, Math.floor(14 * hole / wordsWidth));\n"
            L"  options.responsiveMaxHeight = size;\n"
            L"  reportChart = new Chart(canvas.getContext('2d')).Doughnut(data, options);\n"
            L"}\n"
            L"if (document.readyState == 'loading') document.addEventListener('DOMContentLoaded', hbDrawChart);\n"
            L"else hbDrawChart();\n"
            // Another size of view: the ring and the table placed again, the words under the
            // total from their own size.
            L"hbLayouts.push(function() {\n"
            L"  hbRedraw(['" + id + L"'], function() {\n"
            L"    options.crossTextFontSize[1] = 14;\n"
            L"    hbDrawChart();\n"
            L"  });\n"
            L"});\n"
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
