#include "core/reports/ReportBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

#include <wx/log.h>
#include <wx/translation.h>

#include "core/common/Formatting.h"
#include "core/common/ShownWords.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/Operation.h"
#include "core/reports/HtmlReportWriter.h"
#include "core/reports/HtmlTemplate.h"
#include "core/reports/PageText.h"
#include "core/reports/ReportManager.h"
#include "core/reports/ReportTemplates.h"
#include "core/settings/ConfigManager.h"

namespace {

// The body font size of template pages, the same as the activity page's.
const wchar_t* const kHtmlScale = L"120";
const char* const kKinds[] = {"Full", "Mirror", "Differential", "Incremental"};

std::wstring Wide(const wxString& text)
{
    return text.ToStdWstring();
}

// The chart script's table of shown texts: "value":"text" pairs, the values as the chart
// hands them to its label functions.
std::wstring ShownValues(const std::map<std::uint64_t, wxString>& shown)
{
    std::wstring table;
    for (const auto& [value, text] : shown)
        table += (table.empty() ? L"\"" : L",\"") + std::to_wstring(value) + L"\":\"" + EscapeScriptString(Wide(text)) + L"\"";
    return table;
}

// A unit's name as the shown sizes write it: "KB", or the plural word of bytes.
std::wstring ShownUnitName(std::uint64_t unitBytes)
{
    static const char* const kUnits[] = {wxTRANSLATE("%s KB"), wxTRANSLATE("%s MB"), wxTRANSLATE("%s GB"),
                                         wxTRANSLATE("%s TB")};
    wxString name;
    if (unitBytes <= 1) {
        name = wxString::Format(wxPLURAL("%ld byte", "%ld bytes", 2), 2L);
        name = name.AfterFirst(' ');
    } else {
        std::size_t unit = 0;
        for (std::uint64_t bytes = 1024; bytes < unitBytes && unit + 1 < std::size(kUnits); bytes *= 1024)
            ++unit;
        name = wxString::Format(wxGetTranslation(kUnits[unit]), "").Strip(wxString::both);
    }
    return EscapeScriptString(Wide(name));
}

std::wstring Quoted(const wxString& title)
{
    return L"\"" + EscapeScriptString(Wide(title)) + L"\"";
}

void DropLastComma(std::wstring& text)
{
    if (!text.empty() && text.back() == L',')
        text.pop_back();
}

void SetFrameVariables(hb_html_template& page, const wxString& reportName)
{
    page.Variable(L"REPORTNAME") = EscapeHtml(Wide(reportName));
    page.Variable(L"HTMLSCALE") = std::wstring(kHtmlScale);
}

wxString Render(hb_html_template& page)
{
    try {
        return wxString(page.Output());
    } catch (const tmpl::syntax_ex& error) {
        return wxString(error.message());
    } catch (...) {
        return "Caught exception";
    }
}

// The failure time "2024-03-05-14:07:09" of a failed run.
wxDateTime ParseFailureTime(const wxString& text)
{
    wxDateTime time;
    wxString::const_iterator end;
    if (!time.ParseFormat(text, "%Y-%m-%d-%H:%M:%S", &end))
        return wxDateTime();
    return time;
}

struct CoverageDay {
    wxDateTime Day;
    wxString Title;
    int Count = 0;
};

// Records by day; records of one day keep the order they were added in.
class CoverageDays {
public:
    void Add(const wxDateTime& when, const wxString& title)
    {
        const wxDateTime day = when.GetDateOnly();
        const auto key = std::make_pair(title, day.GetValue());
        if (const auto found = m_Index.find(key); found != m_Index.end()) {
            ++found->second->second.Count;
            return;
        }
        m_Index[key] = m_Days.insert({day, CoverageDay{day, title, 1}});
    }
    bool Empty() const { return m_Days.empty(); }
    template <class F>
    void ForEach(F visit) const
    {
        for (const auto& [day, record] : m_Days)
            visit(record);
    }

private:
    using Days = std::multimap<wxDateTime, CoverageDay, DateTimeLess>;
    Days m_Days;
    std::map<std::pair<wxString, wxLongLong>, Days::iterator> m_Index;
};

std::wstring DateText(const wxDateTime& day)
{
    return wxString::Format("new Date(%d,%02d,%02d),", day.GetYear(), static_cast<int>(day.GetMonth()),
                            static_cast<int>(day.GetDay()))
        .ToStdWstring();
}

// A place on the coverage axis in tick numbers, to four decimals with a full stop in
// every language.
std::wstring TickText(double position)
{
    const long long tenThousandths = std::llround(position * 10000);
    const long long whole = tenThousandths / 10000, rest = std::llabs(tenThousandths % 10000);
    std::wstring text = (tenThousandths < 0 && whole == 0 ? L"-" : L"") + std::to_wstring(whole);
    if (rest != 0) {
        std::wstring digits = std::to_wstring(rest + 10000).substr(1);
        digits.erase(digits.find_last_not_of(L'0') + 1);
        text += L"." + digits;
    }
    return text + L",";
}

// Series colours that stay with a job from one report to the next: its title picks its
// place in the palette, and a job whose place another job of the report already has
// takes the next free one, titles taken in sorted order, so the order the jobs come in
// changes nothing. Past ten jobs the palette repeats.
std::map<wxString, std::wstring> JobColours(std::vector<wxString> titles)
{
    std::sort(titles.begin(), titles.end());
    static const wchar_t* const kPalette[] = {
        L"rgba(0, 121, 234, 0.7)", L"rgba(247, 151, 49, 0.7)", L"rgba(57, 181, 74, 0.7)",  L"rgba(215, 21, 117, 0.7)",
        L"rgba(128, 84, 196, 0.7)", L"rgba(0, 166, 166, 0.7)",  L"rgba(196, 160, 0, 0.7)",  L"rgba(214, 39, 40, 0.7)",
        L"rgba(23, 52, 120, 0.7)",  L"rgba(140, 86, 75, 0.7)"};
    constexpr std::size_t kCount = sizeof(kPalette) / sizeof(kPalette[0]);
    std::map<wxString, std::wstring> colours;
    std::vector<bool> taken(kCount, false);
    std::size_t used = 0;
    for (const wxString& title : titles) {
        if (colours.count(title))
            continue;
        std::uint32_t hash = 2166136261u;  // FNV-1a over the title's UTF-8 bytes
        for (const char byte : title.utf8_string())
            hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
        std::size_t place = hash % kCount;
        if (used % kCount == 0)
            taken.assign(kCount, false);
        while (taken[place])
            place = (place + 1) % kCount;
        taken[place] = true;
        ++used;
        colours[title] = kPalette[place];
    }
    return colours;
}

// "rgba(r, g, b, a)" with a full alpha: a marker's outline, crisp on white.
std::wstring OpaqueColour(const std::wstring& rgba)
{
    const std::size_t comma = rgba.rfind(L',');
    return comma == std::wstring::npos ? rgba : rgba.substr(0, comma) + L", 1)";
}

// Marker shapes by a job's place among the report's jobs, so jobs tell apart by shape as
// well as by colour.
const wchar_t* const kMarkerShapes[] = {L"cross", L"circle", L"square", L"diamond", L"triangle", L"plus"};

}  // namespace

double CoverageDodge(std::size_t index, std::size_t sharing, std::size_t tickCount)
{
    if (sharing < 2)
        return 0;
    // Markers 16 px apart on a plot of about 600 px; where the ticks stand so close that
    // they would reach halfway to the next day's, each takes an even share of its day.
    constexpr double kApart = 16, kPlotWidth = 600;
    const double perTick = kPlotWidth / static_cast<double>(tickCount > 1 ? tickCount - 1 : 1);
    const double step = std::min(kApart / perTick, 1.0 / static_cast<double>(sharing));
    return (static_cast<double>(index) - static_cast<double>(sharing - 1) / 2) * step;
}

namespace {

// One dataset per job that has records; days and counts from the records that `keep` lets
// through. The ticks stand evenly apart whatever the days between them, so a marker's
// place on the axis is its day's tick number, not its time. Jobs with the same count on
// the same day stand side by side round their day's tick, in the list's order, and every
// job has a marker shape of its own.
template <class Records, class Keep>
wxString CoveragePage(const std::vector<Job>& jobs, const wxString& reportName, const wxString& graphTitle,
                      const wxString& axisLabel, Records records, Keep keep, const char* coverageTemplate, const char* noDataTemplate)
{
    CoverageDays days;
    std::vector<wxString> titles;
    // The chart draws its datasets in order and lists them in its legend from the last:
    // the datasets come in the jobs' order reversed, so that the legend reads as the list
    // of jobs does and a job's marker is drawn over those of the jobs after it.
    std::map<wxString, std::size_t> listOrder;
    for (const Job& job : jobs) {
        if (records(job).empty())
            continue;
        listOrder[job.Title] = titles.size();
        titles.push_back(job.Title);
        for (const auto& [when, entry] : records(job))
            if (keep(when))
                days.Add(when, job.Title);
    }
    const std::map<wxString, std::wstring> colours = JobColours(titles);
    std::sort(titles.begin(), titles.end());
    const auto place = [&](const wxString& title) {
        return static_cast<std::size_t>(std::lower_bound(titles.begin(), titles.end(), title) - titles.begin());
    };

    // The labels are the axis's ticks: each day once, and a lone day between its
    // neighbours, as the chart draws nothing on an axis of one tick.
    std::vector<wxDateTime> ticks;
    days.ForEach([&](const CoverageDay& record) {
        if (ticks.empty() || !ticks.back().IsSameDate(record.Day))
            ticks.push_back(record.Day);
    });
    if (ticks.size() == 1)
        ticks = {ticks.front() - wxDateSpan::Day(), ticks.front(), ticks.front() + wxDateSpan::Day()};
    std::map<wxLongLong, std::size_t> tickOf;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        tickOf[ticks[i].GetValue()] = i;
    // The draw order of the markers of each day and count.
    std::map<std::pair<wxLongLong, int>, std::vector<std::size_t>> spots;
    days.ForEach([&](const CoverageDay& record) {
        spots[{record.Day.GetValue(), record.Count}].push_back(listOrder.at(record.Title));
    });

    int highest = 0;

    std::vector<tmpl::cls_row> datasets;
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
        const Job& job = *it;
        if (records(job).empty())
            continue;
        tmpl::cls_row row;
        row[L"FILLCOLOR"] = colours.at(job.Title);
        row[L"MARKERCOLOR"] = OpaqueColour(colours.at(job.Title));
        row[L"MARKERSHAPE"] = kMarkerShapes[place(job.Title) % std::size(kMarkerShapes)];
        row[L"JOBTITLE"] = EscapeScriptString(Wide(job.Title));
        std::wstring data, positions, spotTicks;
        days.ForEach([&](const CoverageDay& record) {
            if (record.Title != job.Title)
                return;
            const std::vector<std::size_t>& shared = spots[{record.Day.GetValue(), record.Count}];
            // The jobs before it in the list stand left of it.
            const auto before = std::count_if(shared.begin(), shared.end(),
                                              [&](std::size_t other) { return other < listOrder.at(job.Title); });
            const std::size_t tick = tickOf.at(record.Day.GetValue());
            data += std::to_wstring(record.Count) + L",";
            highest = std::max(highest, record.Count);
            positions += TickText(static_cast<double>(tick) +
                                  CoverageDodge(static_cast<std::size_t>(before), shared.size(), ticks.size()));
            spotTicks += std::to_wstring(tick) + L",";
        });
        DropLastComma(data);
        DropLastComma(positions);
        DropLastComma(spotTicks);
        row[L"FILLDATA"] = data;
        row[L"FILLDATAPOS"] = positions.empty() ? std::wstring(L"0") : positions;
        row[L"SPOTTICKS"] = spotTicks.empty() ? std::wstring(L"0") : spotTicks;
        datasets.push_back(row);
    }
    hb_html_template page(wxString::FromUTF8(days.Empty() ? noDataTemplate : coverageTemplate).ToStdWstring());
    SetFrameVariables(page, reportName);
    if (!days.Empty()) {
        std::wstring labels;
        for (const wxDateTime& day : ticks)
            labels += DateText(day);
        DropLastComma(labels);
        page.Variable(L"FILLLABELS") = labels;
        page.Variable(L"YAXISLABEL") = EscapeScriptString(Wide(axisLabel));
        page.Variable(L"GRAPHTITLE") = EscapeScriptString(Wide(graphTitle));
        page.Variable(L"DATEFORM") = EscapeScriptString(Wide(ShownDateForm()));
        page.Variable(L"LASTTICK") = std::to_wstring(ticks.size() - 1);
        // A step of room above the highest marker, so that none sits on the chart's top edge.
        page.Variable(L"GRAPHMAX") = std::to_wstring(highest + 1);
        page.Variable(L"DATASETS").rows = datasets;
    }
    return Render(page);
}

// The entry with the smallest (or largest) value; the first title in order wins ties.
std::pair<wxString, std::int64_t> Extreme(const std::map<wxString, std::int64_t>& values, bool smallest)
{
    auto chosen = values.begin();
    for (auto it = values.begin(); it != values.end(); ++it)
        if (smallest ? it->second < chosen->second : it->second > chosen->second)
            chosen = it;
    return *chosen;
}

// Each kind of backup keeps its colour in every report and every run: Full, Mirror,
// Differential, Incremental.
const wchar_t* const kKindColours[] = {L"rgba(0, 121, 234, 0.7)", L"rgba(0, 166, 166, 0.7)",
                                       L"rgba(128, 84, 196, 0.7)", L"rgba(247, 151, 49, 0.7)"};
// The bars of both size charts and the part of each duration ring that its run took: one
// colour, as they measure one thing each.
const wchar_t* const kSizeColour = L"rgba(0, 121, 234, 0.7)";
// The part of a duration ring that the run did not take, measured against the longest run.
const wchar_t* const kRestOfRingColour = L"rgba(225, 225, 225, 0.7)";

tmpl::cls_row LoopRow(const wchar_t* colour, const wchar_t* dataName, const std::wstring& data,
                      const std::wstring& fill)
{
    tmpl::cls_row row;
    row[colour] = fill;
    row[dataName] = data;
    return row;
}

void OneRowLoop(hb_html_template& page, const wchar_t* loop, const wchar_t* colour, const wchar_t* dataName,
                const std::wstring& data, const std::wstring& fill)
{
    page.Variable(loop).rows = {LoopRow(colour, dataName, data, fill)};
}

// A duration ring filled in the share of the longest run that `seconds` make up.
void RingLoop(hb_html_template& page, const wchar_t* loop, const wchar_t* colour, const wchar_t* dataName,
              std::int64_t seconds, std::int64_t longest, const std::wstring& fill)
{
    std::vector<tmpl::cls_row> rows = {LoopRow(colour, dataName, std::to_wstring(seconds), fill)};
    if (longest > seconds)
        rows.push_back(LoopRow(colour, dataName, std::to_wstring(longest - seconds), kRestOfRingColour));
    page.Variable(loop).rows = rows;
}

}  // namespace

ReportBuilder::ReportBuilder(std::vector<Job> jobs, const wxString& reportName)
    : m_Jobs(std::move(jobs)), m_ReportName(reportName)
{
}

wxString ReportBuilder::NoDataPage(const char* templateText) const
{
    hb_html_template page(wxString::FromUTF8(templateText).ToStdWstring());
    SetFrameVariables(page, m_ReportName);
    return Render(page);
}

wxString ReportBuilder::BuildActivityReport() const
{
    size_t backups = 0;
    for (const Job& job : m_Jobs)
        backups += job.Backups.size();
    if (backups == 0)
        return NoDataPage(NoBackupDataTemplate);

    const ReportManager& range = ReportManager::Get();
    std::wstring colours[4];
    if (ConfigManager::Get().GetBoolSetting(SettingKey::ReportsUseRandomColors, true)) {
        for (int kind = 0; kind < 4; ++kind)
            colours[kind] = kKindColours[kind];
    } else {
        colours[0] = colours[1] = L"rgba(0, 121, 234, 0.7)";
        colours[2] = L"rgba(255, 243, 171, 0.7)";
        colours[3] = L"rgba(247, 151, 49, 0.7)";
    }

    int counts[4] = {}, failures[4] = {}, total = 0;
    for (const Job& job : m_Jobs) {
        for (const auto& [operation, time] : job.FailedBackups) {
            // A failed run counts only inside the date range, like the backups it is compared with.
            if (range.HasDateRange() && !range.InRange(ParseFailureTime(time)))
                continue;
            // Stored in the interface language of the day: English or translated.
            const wxString shown = Operation::ShownName(operation);
            for (int kind = 0; kind < 4; ++kind)
                if (shown == Operation::ShownName(wxString(kKinds[kind]) + " Backup Creation"))
                    ++failures[kind];
        }
        for (const auto& [created, entry] : job.Backups) {
            if (range.HasDateRange() && !range.InRange(created))
                continue;
            for (int kind = 0; kind < 4; ++kind) {
                if (entry.Type == kKinds[kind]) {
                    ++counts[kind];
                    ++total;
                }
            }
        }
    }

    std::vector<ChartItem> items;
    for (int kind = 0; kind < 4; ++kind)
        items.push_back({colours[kind], ShownBackupKind(kKinds[kind]).ToStdWstring(), counts[kind]});

    HtmlReportWriter writer;
    writer.WriteHead();
    writer.page += HTML_CONTAINER_OPEN;
    writer.AddHeading(3, Wide(m_ReportName));
    writer.AddRule(0);
    writer.page += HTML_ROW_OPEN;
    writer.page += HTML_COLUMNS_1_10_OPEN;
    writer.page += L"<div class='hb-chart-beside'>\n";
    writer.DoughnutChart(items, L"Activities", std::to_wstring(total),
                         Wide(wxPLURAL("backup", "backups", static_cast<unsigned>(total))));
    writer.page += HTML_SORTABLE_TABLE_OPEN;
    writer.page += HTML_THEAD_OPEN;
    // A plain header, as the program's lists have, not one in a chart colour.
    writer.page += HtmlRowOpen(L"style='background-color:transparent'");
    writer.AddHeaderCell(L" ", false);
    writer.AddHeaderCell(Wide(_("Activity")), false);
    writer.AddHeaderCell(Wide(_("Completed")), true);
    writer.AddHeaderCell(Wide(_("Success Rate (%)")), true);
    writer.AddHeaderCell(Wide(_("Completed (%)")), true);
    writer.page += HTML_TR_CLOSE;
    writer.page += HTML_THEAD_CLOSE;
    writer.page += HTML_TBODY_OPEN;
    for (int kind = 0; kind < 4; ++kind) {
        const float count = static_cast<float>(counts[kind]);
        const float rate = counts[kind] == 0 ? 0.0f : count / (count + static_cast<float>(failures[kind])) * 100.0f;
        const float share = total == 0 ? 0.0f : count / static_cast<float>(total) * 100.0f;
        writer.page += HTML_TR_OPEN;
        writer.AddColourCell(items[kind].colour);
        writer.AddCell(items[kind].label, false, false);
        // Numbers stand right-aligned under their right-aligned headings.
        writer.AddCell(std::to_wstring(counts[kind]), true, false);
        // Shown as every other percentage is, without its sign under the "(%)" headings; the
        // chart's data keeps its full stop.
        writer.AddCell(Wide(ShownPercentNumber(rate)), true, false);
        writer.AddCell(Wide(ShownPercentNumber(share)), true, false);
        writer.page += HTML_TR_CLOSE;
    }
    writer.page += HTML_TBODY_CLOSE;
    writer.page += HTML_TABLE_CLOSE;
    writer.page += HTML_DIV_CLOSE;
    // What the two percentages are shares of, a line for each.
    writer.page += L"<p class='hb-note'>" +
                   EscapeHtml(Wide(_("Success Rate (%): the share of a kind's runs that made a backup."))) +
                   L"<br>" + EscapeHtml(Wide(_("Completed (%): a kind's share of all backups made."))) + L"</p>\n";
    for (int i = 0; i < 3; ++i)
        writer.page += HTML_DIV_CLOSE;
    writer.page += HTML_PAGE_END;
    return wxString(writer.page);
}

wxString ReportBuilder::BuildBackupCoverageReport() const
{
    const ReportManager& range = ReportManager::Get();
    return CoveragePage(
        m_Jobs, m_ReportName, _("Backup Coverage"), _("Backups per day"), [](const Job& job) -> const BackupMap& { return job.Backups; },
        [&](const wxDateTime& when) { return !range.HasDateRange() || range.InRange(when); }, BackupCoverageTemplate,
        NoBackupDataTemplate);
}

wxString ReportBuilder::BuildTestCoverageReport() const
{
    return CoveragePage(
        m_Jobs, m_ReportName, _("Backup Test Coverage"), _("Tests per day"), [](const Job& job) -> const BackupTestMap& { return job.BackupTests; },
        [](const wxDateTime&) { return true; }, TestCoverageTemplate, NoTestDataTemplate);
}

namespace {

SizeScale SizeScaleIn(std::uint64_t largest, int unit);

}  // namespace

SizeScale NiceSizeScale(std::uint64_t largest)
{
    int unit = 0;
    for (std::uint64_t bytes = 1; unit < 4 && largest / bytes >= 1024; bytes *= 1024)
        ++unit;
    // A top tick of 1000 or more of a unit reads as the next unit written long ("1000 KB"
    // for about 1 MB): the axis then counts in the next unit.
    SizeScale scale = SizeScaleIn(largest, unit);
    if (unit < 4 && scale.StepHundredths * static_cast<std::uint64_t>(scale.Steps) >= 1000 * 100)
        scale = SizeScaleIn(largest, unit + 1);
    return scale;
}

namespace {

SizeScale SizeScaleIn(std::uint64_t largest, int unit)
{
    static const wchar_t* const kUnits[] = {L"Bytes", L"KB", L"MB", L"GB", L"TB"};
    SizeScale scale;
    for (int i = 0; i < unit; ++i)
        scale.UnitBytes *= 1024;
    scale.UnitName = kUnits[unit];
    // Steps of 1, 2, 2.5 or 5 times a power of ten, counted in hundredths of the unit;
    // bytes are not split. Of the steps that give three to six ticks above zero, the one
    // whose top tick lies nearest above the largest value, the fewer ticks on a tie; when
    // none does, the smallest step that needs at most six.
    const std::uint64_t hundredths = largest * 100 / scale.UnitBytes;
    const std::uint64_t exact = largest * 100;  // in hundredths of a byte
    std::uint64_t step = 0, steps = 0, top = 0;
    std::uint64_t fallback = 0, fallbackSteps = 0;
    for (std::uint64_t power = unit == 0 ? 100 : 1; power <= 100 * 1024; power *= 10)
        for (const std::uint64_t tenths : {10, 20, 25, 50}) {
            if (tenths * power % 10 != 0)
                continue;
            const std::uint64_t candidate = tenths * power / 10;
            if (unit == 0 && candidate % 100 != 0)
                continue;
            std::uint64_t count = std::max<std::uint64_t>(1, (hundredths + candidate - 1) / candidate);
            if (count * candidate * scale.UnitBytes < exact)
                ++count;  // the hundredths above were rounded down
            if (count > 6)
                continue;
            if (fallback == 0) {
                fallback = candidate;
                fallbackSteps = count;
            }
            const std::uint64_t reach = count * candidate;
            if (count >= 3 && (step == 0 || reach < top || (reach == top && count < steps))) {
                step = candidate;
                steps = count;
                top = reach;
            }
        }
    if (step == 0) {
        step = fallback;
        steps = fallbackSteps;
    }
    scale.StepHundredths = step;
    scale.Steps = static_cast<int>(steps);
    return scale;
}

}  // namespace

std::wstring SizeScale::StepText() const
{
    std::wstring text = std::to_wstring(StepHundredths / 100);
    const std::uint64_t fraction = StepHundredths % 100;
    if (fraction != 0)
        text += fraction % 10 == 0 ? L"." + std::to_wstring(fraction / 10)
                                   : (fraction < 10 ? L".0" : L".") + std::to_wstring(fraction);
    return text;
}

wxString ReportBuilder::BuildSizeReport() const
{
    if (m_Jobs.empty())
        return {};
    std::vector<std::uint64_t> sources, backups;
    std::wstring labels;
    for (const Job& job : m_Jobs) {
        // A size still being computed (negative) is not known yet: its bar shows "N/A".
        sources.push_back(job.SourceSize < 0 ? 0 : static_cast<std::uint64_t>(job.SourceSize));
        backups.push_back(job.GetTotalBackupsSize());
        labels += Quoted(job.Title) + L",";
    }
    DropLastComma(labels);
    const auto minimumInterval = [](std::uint64_t largest) {
        return static_cast<std::uint64_t>(static_cast<double>(largest) * 0.2);
    };
    const std::uint64_t largestSource = *std::max_element(sources.begin(), sources.end());
    const std::uint64_t largestBackups = *std::max_element(backups.begin(), backups.end());

    hb_html_template page(wxString::FromUTF8(SizeTemplate).ToStdWstring());
    SetFrameVariables(page, m_ReportName);
    page.Variable(L"SHOWBACKUPSCHART") = std::wstring(minimumInterval(largestBackups) != 0 ? L"true" : L"false");
    page.Variable(L"FILLLABELS1") = labels;
    page.Variable(L"FILLLABELS2") = labels;
    page.Variable(L"MINSCALEVALUE1") = std::to_wstring(minimumInterval(largestSource));
    page.Variable(L"MINSCALEVALUE2") = std::to_wstring(minimumInterval(largestBackups));
    const std::pair<const wchar_t*, const std::vector<std::uint64_t>*> charts[] = {{L"1", &sources}, {L"2", &backups}};
    // Both charts on one axis, so that bars of one length stand for one size.
    const bool both = minimumInterval(largestBackups) != 0;
    const SizeScale scale = NiceSizeScale(both ? std::max(largestSource, largestBackups) : largestSource);
    for (const auto& [n, sizes] : charts) {
        const std::wstring suffix(n);
        page.Variable(L"SCALESTEPS" + suffix) = std::to_wstring(scale.Steps);
        page.Variable(L"SCALESTEP" + suffix) = scale.StepText();
        page.Variable(L"SCALEUNIT" + suffix) = std::to_wstring(scale.UnitBytes);
        page.Variable(L"SCALEUNITNAME" + suffix) = ShownUnitName(scale.UnitBytes);
        // A size far below the top of the axis still gets a bar, a thirtieth of the axis
        // long, and each bar says its own size.
        const std::uint64_t top = scale.StepHundredths * static_cast<std::uint64_t>(scale.Steps) * scale.UnitBytes / 100;
        const std::uint64_t lowest = std::max<std::uint64_t>(1, top / 30);
        std::wstring data, texts;
        for (const std::uint64_t size : *sizes) {
            data += std::to_wstring(size == 0 ? 0 : std::max(size, lowest)) + L",";
            texts += Quoted(size == 0 ? _("N/A") : ShownSize(static_cast<std::int64_t>(size))) + L",";
        }
        DropLastComma(data);
        DropLastComma(texts);
        OneRowLoop(page, (L"DATASETS" + suffix).c_str(), (L"FILLCOLOR" + suffix).c_str(), (L"FILLDATA" + suffix).c_str(),
                   data, kSizeColour);
        page.Variable(L"BARTEXTS" + suffix) = texts;
    }
    page.Variable(L"GRAPHTITLE1") = EscapeScriptString(Wide(_("Job Size")));
    page.Variable(L"GRAPHTITLE2") = EscapeScriptString(Wide(_("Backup Collection Size")));
    page.Variable(L"DECIMALSIGN") = EscapeScriptString(Wide(ShownDecimalSign()));
    // Under the charts: what the first one measures, and why a bar without a size has none.
    const bool unknown = std::count(sources.begin(), sources.end(), 0) != 0 ||
                         (minimumInterval(largestBackups) != 0 && std::count(backups.begin(), backups.end(), 0) != 0);
    std::wstring note = EscapeHtml(Wide(_("Job Size: the size of the files a job backs up.")));
    if (unknown)
        note += L"<br>" + EscapeHtml(Wide(_("N/A: no size known, as the files are missing or still being counted.")));
    page.Variable(L"SIZENOTE") = EscapeScriptString(note);
    std::map<std::uint64_t, wxString> shown;
    for (const std::uint64_t size : sources)
        shown[size] = ShownSize(static_cast<std::int64_t>(size));
    for (const std::uint64_t size : backups)
        shown[size] = ShownSize(static_cast<std::int64_t>(size));
    shown.erase(0);  // the charts' own "0" and "N/A"
    page.Variable(L"SHOWNVALUES") = ShownValues(shown);
    return Render(page);
}

wxString ReportBuilder::BuildDurationReport() const
{
    if (m_Jobs.empty())
        return {};
    std::map<wxString, std::int64_t> shortest, longest;
    std::uint64_t weightedSum = 0, totalWeight = 0;
    for (const Job& job : m_Jobs) {
        const std::vector<std::int64_t> durations = LoadDurations(job);
        if (durations.empty())
            continue;
        shortest[job.Title] = *std::min_element(durations.begin(), durations.end());
        longest[job.Title] = *std::max_element(durations.begin(), durations.end());
        std::uint64_t sum = 0;
        for (std::int64_t seconds : durations)
            sum += static_cast<std::uint64_t>(std::max<std::int64_t>(seconds, 0));
        const std::uint64_t weight = job.Backups.size();
        totalWeight += weight;
        weightedSum += weight * (sum / durations.size());
    }
    if (shortest.empty())
        return NoDataPage(NoBackupDataTemplate);

    const auto atLeastOne = [](std::int64_t seconds) { return std::max<std::int64_t>(seconds, 1); };
    hb_html_template page(wxString::FromUTF8(DurationTemplate).ToStdWstring());
    SetFrameVariables(page, m_ReportName);
    const auto [fastTitle, fast] = Extreme(shortest, true);
    const auto [slowTitle, slow] = Extreme(longest, false);
    const std::int64_t average = static_cast<std::int64_t>(weightedSum / std::max<std::uint64_t>(totalWeight, 1));
    // Each ring shows its run against the longest one.
    const std::int64_t scale = atLeastOne(slow);
    page.Variable(L"LABEL1") = Quoted(fastTitle);
    RingLoop(page, L"DATASETS1", L"FILLCOLOR1", L"FILLDATA1", atLeastOne(fast), scale, kSizeColour);
    page.Variable(L"LABEL2") = Quoted(slowTitle);
    RingLoop(page, L"DATASETS2", L"FILLCOLOR2", L"FILLDATA2", scale, scale, kSizeColour);
    const bool oneJob = m_Jobs.size() == 1;
    page.Variable(L"LABEL3") = Quoted(oneJob ? m_Jobs.front().Title : _("All Jobs"));
    RingLoop(page, L"DATASETS3", L"FILLCOLOR3", L"FILLDATA3", atLeastOne(average), scale, kSizeColour);
    page.Variable(L"GRAPHTITLE1") = EscapeScriptString(Wide(_("Shortest Job Duration")));
    page.Variable(L"GRAPHTITLE2") = EscapeScriptString(Wide(_("Longest  Job Duration")));
    page.Variable(L"GRAPHTITLE3") = EscapeScriptString(Wide(_("Average Job Duration")));
    page.Variable(L"RINGNOTE") = EscapeScriptString(EscapeHtml(Wide(_("A full ring stands for the longest job duration."))));
    std::map<std::uint64_t, wxString> shown;
    for (const std::int64_t seconds : {fast, slow, average})
        shown[static_cast<std::uint64_t>(seconds == 0 ? 1 : seconds)] = ShownDuration(seconds == 0 ? 1 : seconds);
    page.Variable(L"SHOWNVALUES") = ShownValues(shown);
    return Render(page);
}

std::int64_t ReportBuilder::ParseDuration(const wxString& text)
{
    const int first = text.Find(':');
    if (first == wxNOT_FOUND)
        return 0;
    const wxString rest = text.Mid(first + 1);
    const int second = rest.Find(':');
    const std::uint64_t hours = StringToUInt64(text.Left(first));
    const std::uint64_t minutes = StringToUInt64(rest.Left(2));
    const std::uint64_t seconds = second == wxNOT_FOUND ? 0 : StringToUInt64(rest.Mid(second + 1, 2));
    return static_cast<std::int64_t>(hours * 3600 + minutes * 60 + seconds);
}

std::vector<std::int64_t> ReportBuilder::LoadDurations(const Job& job)
{
    wxLogNull noToolkitMessages;
    std::vector<std::int64_t> durations;
    const wxString path = RecentLogs::GetBackupsFilePath(job.Title);
    if (path.empty())
        return durations;
    const auto entries = RecentLogs::Load(path);
    if (!entries)
        return durations;
    for (const RecentLogEntry& entry : *entries)
        if (entry.JobTitle == job.Title)
            durations.push_back(ParseDuration(entry.Duration));
    return durations;
}
