#pragma once

#include <string>
#include <vector>

// Report markup: short fragments the report builder appends between the writer's pieces.
extern const wchar_t* const HTML_CONTAINER_OPEN;
extern const wchar_t* const HTML_ROW_OPEN;
extern const wchar_t* const HTML_COLUMNS_1_10_OPEN;
extern const wchar_t* const HTML_COLUMNS_3_6_OPEN;
extern const wchar_t* const HTML_DIV_CLOSE;
extern const wchar_t* const HTML_SORTABLE_TABLE_OPEN;
extern const wchar_t* const HTML_TABLE_CLOSE;
extern const wchar_t* const HTML_THEAD_OPEN;
extern const wchar_t* const HTML_THEAD_CLOSE;
extern const wchar_t* const HTML_TBODY_OPEN;
extern const wchar_t* const HTML_TBODY_CLOSE;
extern const wchar_t* const HTML_TR_OPEN;
extern const wchar_t* const HTML_TR_CLOSE;
extern const wchar_t* const HTML_PAGE_END;
// "  <tr %s>\n" with the row's attributes.
std::wstring HtmlRowOpen(const std::wstring& attributes);

// One slice of a doughnut chart.
struct ChartItem {
    std::wstring colour;  // a CSS colour such as "rgba(0, 121, 234, 0.7)"
    std::wstring label;
    int value = 0;
};

// Builds one HTML page piece by piece. Texts are escaped for where they go: headings
// and cells as element text, chart labels as script strings. One thread at a time.
class HtmlReportWriter {
public:
    // Replaces the page by the head: title "Harbell - Report", master.css, ChartNew.js,
    // sorttable.js, body font 120 %; the body is left open.
    void WriteHead();
    void AddHeading(int level, const std::wstring& text);
    void AddRule(int size);
    void AddHeaderCell(const std::wstring& text, bool rightAligned);
    // Centred wins over right-aligned; neither gives a left-aligned cell.
    void AddCell(const std::wstring& text, bool rightAligned, bool centred);
    // A cell holding one full block character in the colour: a legend swatch.
    void AddColourCell(const std::wstring& colour);
    // A square canvas with the id and a script drawing the items as a doughnut, each slice
    // with its value and `total` over `totalLabel` in the hole. Placed first in a box of
    // class "hb-chart-beside" whose next child is a table: the doughnut stands beside the
    // table where the box is wide enough, else above it, in either case no taller than
    // leaves the table in the window.
    void DoughnutChart(const std::vector<ChartItem>& items, const std::wstring& canvasId, const std::wstring& total,
                       const std::wstring& totalLabel);

    // A random colour "rgba(r, g, b, 0.7)" with r, g, b from 1 to 256, from a generator
    // seeded by the system's random source. Throws std::runtime_error when it fails.
    static std::wstring GetColour();

    std::wstring page;
};

std::wstring RandomChartColour();
