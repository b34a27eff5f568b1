#include "core/reports/ReportTemplates.h"

#define HB_PAGE_HEAD_BEGIN                                                  \
    "\n<!DOCTYPE html>\n"                                                   \
    "<html>\n"                                                              \
    "<head>\n"                                                              \
    "<meta charset=\"UTF-8\">\n"                                            \
    "<meta http-equiv=\"Content-Type\" content=\"text/html\">\n"            \
    "<title><TMPL_VAR REPORTNAME></title>\n"                                \
    "<script src=\"ChartNew.js\"></script>\n"                               \
    "<script src=\"sorttable.js\"></script>\n"

// The chart script writes a tooltip's text into the page as markup: the pages' tooltip
// templates pass it through hbText first. The charts are laid out for the view's size
// when the page is read, and again when the view settles at another size or is resized.
#define HB_PAGE_HEAD_END                                                    \
    "<script src=\"format.js\"></script>\n"                                 \
    "<script>\n"                                                            \
    HB_RELAYOUT_ON_RESIZE                                                   \
    "function hbText(text) {\n"                                             \
    "    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')\n" \
    "        .replace(/\"/g, '&quot;').replace(/'/g, '&#39;');\n"           \
    "}\n"                                                                   \
    "</script>\n"                                                           \
    "<link href=\"master.css\" rel=\"stylesheet\">\n"                       \
    "<style>\n"                                                             \
    "canvas {max-height: 900px; min-height: 100px;}\n"                      \
    "body {font-size: <TMPL_VAR HTMLSCALE>%;}\n"                            \
    "</style>\n"                                                            \
    "</head>\n"                                                             \
    "<body>\n"                                                              \
    "<div class=\"container\">\n"                                           \
    "<center><h3 style=\"font-family : 'Verdana'\"><TMPL_VAR REPORTNAME></h3></center>\n" \
    "<hr>\n"

#define HB_PAGE_HEAD HB_PAGE_HEAD_BEGIN HB_PAGE_HEAD_END

#define HB_NO_DATA_PAGE(what)                                                                       \
    HB_PAGE_HEAD                                                                                    \
    "<center><h1 style=\"font-family : 'Verdana'\">No Data Available</h1></center>\n"             \
    "<center><h3 style=\"font-family : 'Verdana'\">You don't have any data right now, please create some more " \
    what "...</h3></center>\n"                                                                      \
    "<p><center><img src=\"no_data.png\" alt=\"\"></center></p>\n"                                 \
    "<div class=\"row\">\n"                                                                         \
    "<div class=\"col-xs-1\"></div>\n"                                                              \
    "<div class=\"col-xs-10\"></div>\n"                                                             \
    "</div>\n"                                                                                      \
    "</div>\n"                                                                                      \
    "</body>\n"                                                                                     \
    "</html>\n"

const char* const NoBackupDataTemplate = HB_NO_DATA_PAGE("backups");
const char* const NoTestDataTemplate = HB_NO_DATA_PAGE("backup tests");

#define HB_COVERAGE_PAGE(extraOptions, xLabelFormat)                         \
    HB_PAGE_HEAD                                                             \
    "<div class=\"row\">\n"                                                  \
    "<div class=\"col-xs-1\"></div>\n"                                       \
    "<div class=\"col-xs-10\">\n"                                            \
    "<style>#divCursor { white-space: pre-line; }</style>\n"              \
    "<style>\n"                                                              \
    "#hbLegend { display: flex; flex-wrap: wrap; justify-content: center; column-gap: 32px; row-gap: 6px;\n" \
    "    margin: 4px 0 0; font-family: 'Verdana'; font-size: 15px; color: #333; }\n" \
    "#hbLegend span { display: inline-flex; align-items: center; white-space: nowrap; }\n" \
    "#hbLegend svg { margin-right: 8px; flex: none; }\n"                    \
    "</style>\n"                                                             \
    "<canvas id=\"mycanvas\" height=\"560\" width=\"800\"></canvas>\n"       \
    "<div id=\"hbLegend\"></div>\n"                                          \
    "<script>\n"                                                             \
    /* The chart, its date axis and the legend under it fit in the window's height. */ \
    "function hbFitHeight() {\n"                                             \
    "    var top = document.getElementById(\"mycanvas\").getBoundingClientRect().top;\n" \
    "    var legend = document.getElementById(\"hbLegend\").offsetHeight;\n"   \
    "    return Math.max(300, Math.min(560, window.innerHeight - top - legend - 20));\n" \
    "}\n"                                                                     \
    /* Dates in the interface language's form, days and months of two digits. A marker's \
       place is its day's tick number. */                                    \
    "var hbFormat = fmtChartJSPerso;\n"                                      \
    "fmtChartJSPerso = function(config, value, fmt) {\n"                     \
    "    if (fmt != \"hbdate\") return hbFormat(config, value, fmt);\n"       \
    "    var day = value instanceof Date ? value : mydata.labels[Math.round(value)];\n" \
    "    if (!(day instanceof Date)) return hbFormat(config, value, fmt);\n" \
    "    var two = function(n) { return (n < 10 ? \"0\" : \"\") + n; };\n"      \
    "    return \"<TMPL_VAR DATEFORM>\".replace(\"%d\", two(day.getDate())).replace(\"%m\", two(day.getMonth() + 1))\n" \
    "        .replace(\"%Y\", String(day.getFullYear()));\n"                   \
    "};\n"                                                                   \
    /* The tooltip of a marker names every job whose marker stands beside it on its day at \
       its count, one to a line, in the legend's order. */                   \
    "function hbSpotText(set, point, day, count) {\n"                       \
    "    var here = mydata.datasets[set], lines = [];\n"                     \
    "    for (var k = mydata.datasets.length - 1; k >= 0; --k) {\n"           \
    "        var other = mydata.datasets[k];\n"                              \
    "        for (var m = 0; m < other.data.length; ++m)\n"                   \
    "            if (other.data[m] !== undefined && other.spotTicks[m] === here.spotTicks[point] && other.data[m] === here.data[point])\n" \
    "                lines.push(hbText(other.title + ' - ' + day + ':' + count));\n" \
    "    }\n"                                                                 \
    "    return lines.join('\\n');\n"                                        \
    "}\n"                                                                   \
    "var mydata = {\n"                                                       \
    "    labels : [<TMPL_VAR FILLLABELS>],\n"                                \
    "    xBegin : 0,\n"                                                      \
    "    xEnd : <TMPL_VAR LASTTICK>,\n"                                      \
    "    datasets : [\n"                                                     \
    "<TMPL_LOOP NAME=DATASETS>        {\n"                                   \
    "            fillColor : \"<TMPL_VAR FILLCOLOR>\",\n"                    \
    "            strokeColor : \"<TMPL_VAR FILLCOLOR>\",\n"                  \
    "            pointColor : \"<TMPL_VAR FILLCOLOR>\",\n"                   \
    "            pointStrokeColor : \"<TMPL_VAR MARKERCOLOR>\",\n"           \
    "            markerShape : \"<TMPL_VAR MARKERSHAPE>\",\n"               \
    "            data : [<TMPL_VAR FILLDATA>],\n"                            \
    "            xPos : [<TMPL_VAR FILLDATAPOS>],\n"                         \
    "            spotTicks : [<TMPL_VAR SPOTTICKS>],\n"                      \
    "            title : \"<TMPL_VAR JOBTITLE>\"\n"                          \
    "        },</TMPL_LOOP>\n"                                               \
    "    ]\n"                                                                \
    "};\n"                                                                   \
    /* The legend: each job's marker as the plot draws it and its title, in the list's  \
       order, evenly apart in rows under the plot. */                        \
    "(function() {\n"                                                        \
    "    var svg = 'http://www.w3.org/2000/svg', legend = document.getElementById('hbLegend');\n" \
    "    var shapes = {\n"                                                   \
    "        square: [['rect', {x: 2, y: 2, width: 12, height: 12}]],\n"     \
    "        diamond: [['polygon', {points: '8,1 15,8 8,15 1,8'}]],\n"        \
    "        triangle: [['polygon', {points: '8,2 14,13 2,13'}]],\n"         \
    "        plus: [['line', {x1: 8, y1: 1, x2: 8, y2: 15}], ['line', {x1: 1, y1: 8, x2: 15, y2: 8}]],\n" \
    "        cross: [['line', {x1: 2, y1: 2, x2: 14, y2: 14}], ['line', {x1: 2, y1: 14, x2: 14, y2: 2}]],\n" \
    "        circle: [['circle', {cx: 8, cy: 8, r: 6}]]\n"                  \
    "    };\n"                                                               \
    "    for (var k = mydata.datasets.length - 1; k >= 0; --k) {\n"           \
    "        var set = mydata.datasets[k], entry = document.createElement('span');\n" \
    "        var mark = document.createElementNS(svg, 'svg');\n"              \
    "        mark.setAttribute('width', '16');\n"                           \
    "        mark.setAttribute('height', '16');\n"                          \
    "        (shapes[set.markerShape] || shapes.circle).forEach(function(part) {\n" \
    "            var element = document.createElementNS(svg, part[0]);\n"    \
    "            for (var name in part[1]) element.setAttribute(name, part[1][name]);\n" \
    "            element.setAttribute('fill', part[0] == 'line' ? 'none' : set.pointColor);\n" \
    "            element.setAttribute('stroke', set.pointStrokeColor);\n"   \
    "            element.setAttribute('stroke-width', '2');\n"              \
    "            mark.appendChild(element);\n"                               \
    "        });\n"                                                          \
    "        entry.appendChild(mark);\n"                                     \
    "        entry.appendChild(document.createTextNode(set.title));\n"       \
    "        legend.appendChild(entry);\n"                                   \
    "    }\n"                                                                \
    "})();\n"                                                                \
    "var myoptions = {\n"                                                    \
    "    annotateDisplay : true,\n"                                          \
    "    annotateLabel : \"<%=hbSpotText(Number(v11), Number(v12), v2, v3)%>\",\n" \
    "    responsive : true,\n"                                               \
    "    responsiveMinHeight : 300,\n"                                       \
    "    responsiveMaxHeight : hbFitHeight(),\n"                             \
    "    scaleFontSize : 15,\n"                                              \
    "    scaleFontColor : \"#444\",\n"                                        \
    "    graphMin : 0,\n"                                                    \
    "    graphMax : <TMPL_VAR GRAPHMAX>,\n"                                  \
    "    yAxisMinimumInterval : 1,\n"                                        \
    "    yAxisLabel : \"<TMPL_VAR YAXISLABEL>\",\n"                          \
    "    yAxisFontSize : 15,\n"                                              \
    "    yAxisFontFamily : \"'Verdana'\",\n"                                 \
    "    yAxisFontColor : \"#444\",\n"                                        \
    "    datasetFill : false,\n"                                             \
    "    pointDotRadius : 6,\n"                                              \
    "    pointDotStrokeWidth : 2,\n"                                         \
    extraOptions                                                             \
    "    fmtXLabel : \"" xLabelFormat "\",\n"                                \
    "    legend : false,\n"                                                  \
    "    graphTitle : \"<TMPL_VAR GRAPHTITLE>\",\n"                           \
    "    graphTitleFontColor : \"#333\",\n"                                   \
    "    graphTitleFontSize : 18,\n"                                         \
    "    graphTitleFontStyle : \"normal\",\n"                                \
    "    graphTitleFontFamily : \"'Verdana'\"\n"                             \
    "};\n"                                                                   \
    "window.onload = function() {\n"                                         \
    /* Where every job has a single point, the chart spreads each over three places and  \
       drops its position; an empty second place keeps each marker on its tick. */ \
    "    mydata.datasets.forEach(function(set) {\n"                         \
    "        if (set.data.length == 1) { set.data.push(undefined); set.xPos.push(undefined); set.spotTicks.push(undefined); }\n" \
    "    });\n"                                                              \
    "    var ctx = document.getElementById(\"mycanvas\").getContext(\"2d\");\n" \
    "    var coverageChart = new Chart(ctx).Line(mydata, myoptions);\n"      \
    "};\n"                                                                   \
    /* Another size of view: the chart's height for it. */                   \
    "hbLayouts.push(function() {\n"                                          \
    "    myoptions.responsiveMaxHeight = hbFitHeight();\n"                   \
    "    hbRedraw([\"mycanvas\"], function() {\n"                            \
    "        updateChart(document.getElementById(\"mycanvas\").getContext(\"2d\"), mydata, myoptions, false);\n" \
    "    });\n"                                                               \
    "});\n"                                                                  \
    "</script>\n"                                                            \
    "</div>\n"                                                               \
    "</div>\n"                                                               \
    "</div>\n"                                                               \
    "</body>\n"                                                              \
    "</html>\n"

const char* const BackupCoverageTemplate = HB_COVERAGE_PAGE("    fmtV2 : \"hbdate\",\n", "hbdate");
const char* const TestCoverageTemplate = HB_COVERAGE_PAGE("    fmtV2 : \"hbdate\",\n", "hbdate");

#define HB_SIZE_DATA(n)                                                      \
    "var data" #n " = {\n"                                                   \
    "    labels : [<TMPL_VAR FILLLABELS" #n ">],\n"                          \
    "    datasets : [\n"                                                     \
    "<TMPL_LOOP NAME=DATASETS" #n ">        {\n"                             \
    "            fillColor : \"<TMPL_VAR FILLCOLOR" #n ">\",\n"              \
    "            strokeColor : \"#fff\",\n"                                  \
    "            pointColor : 'rgba(49, 165, 208, 1)',\n"                    \
    "            pointStrokeColor : 'rgba(49, 165, 208, 1)',\n"              \
    "            data : [<TMPL_VAR FILLDATA" #n ">]\n"                       \
    "        }</TMPL_LOOP>\n"                                                \
    "    ]\n"                                                                \
    "};\n"

#define HB_SIZE_OPTIONS(n)                                                   \
    "var opt" #n " = {\n"                                                    \
    "    animationStartWithDataset : startWithDataset,\n"                    \
    "    animationStartWithData : startWithData,\n"                          \
    "    animationByDataset : true,\n"                                       \
    "    animationSteps : 200,\n"                                            \
    "    animationEasing : \"linear\",\n"                                    \
    "    canvasBorders : false,\n"                                           \
    "    legend : false,\n"                                                  \
    "    inGraphDataShow : true,\n"                                          \
    "    inGraphDataFontSize : 15,\n"                                        \
    "    inGraphDataFontFamily : \"'Verdana'\",\n"                           \
    "    inGraphDataFontColor : \"#333\",\n"                                 \
    "    inGraphDataPaddingX : 6,\n"                                         \
    "    scaleFontSize : 15,\n"                                              \
    "    scaleFontFamily : \"'Verdana'\",\n"                                 \
    "    scaleFontColor : \"#555\",\n"                                       \
    "    barValueSpacing : 3,\n"                                             \
    "    graphTitle : \"<TMPL_VAR GRAPHTITLE" #n ">\",\n"                      \
    "    graphTitleFontSize : 18,\n"                                         \
    "    graphTitleFontStyle : \"normal\",\n"                                \
    "    graphTitleFontFamily : \"'Verdana'\",\n"                            \
    "    graphTitleFontColor : \"#333\",\n"                                   \
    "    annotateDisplay : false,\n"                                         \
    "    yAxisMinimumInterval : <TMPL_VAR MINSCALEVALUE" #n ">,\n"           \
    "    scaleOverride : true,\n"                                            \
    "    scaleStartValue : 0,\n"                                             \
    "    scaleSteps : <TMPL_VAR SCALESTEPS" #n ">,\n"                        \
    "    scaleStepWidth : <TMPL_VAR SCALESTEP" #n "> * <TMPL_VAR SCALEUNIT" #n ">,\n" \
    "    scaleLabel : \"<%=hbScaleSize(value, <TMPL_VAR SCALEUNIT" #n ">, '<TMPL_VAR SCALEUNITNAME" #n ">')%>\",\n" \
    "    inGraphDataTmpl : \"<%=hbBarTexts" #n "[v12]%>\"\n"                    \
    "};\n"                                                                  \
    "var hbBarTexts" #n " = [<TMPL_VAR BARTEXTS" #n ">];\n"

#define HB_SIZE_FORMATTER(name, zeroText)                                    \
    "function " name "(bytes) {\n"                                           \
    "    var sizes = ['Bytes', 'KB', 'MB', 'GB', 'TB'];\n"                   \
    "    if (bytes == 0) return '" zeroText "';\n"                           \
    "    if (hbShownValues[String(bytes)] !== undefined) return hbShownValues[String(bytes)];\n" \
    "    var i = parseInt(Math.floor(Math.log(bytes) / Math.log(1024)));\n"  \
    "    return Math.round(bytes / Math.pow(1024, i) * 100) / 100 + ' ' + sizes[i];\n" \
    "}\n"

const char* const SizeTemplate =
    HB_PAGE_HEAD
    "<center>\n"
    "<div class=\"row\">\n"
    "<div class=\"col-xs-1\"></div>\n"
    "<div class=\"col-xs-10\">\n"
    "<script>\n"
    "var ShowBackupsChart = <TMPL_VAR SHOWBACKUPSCHART>;\n"
    "var hbParent = document.currentScript && document.currentScript.parentNode;\n"
    HB_SIZE_DATA(1)
    HB_SIZE_DATA(2)
    // Drawn at the size they are shown at, so that their text keeps its size. The bars lie
    // along the job names, which stand level beside them, a bar row for each job; both
    // charts one above the other where the window's height takes them with rows of at
    // least 26 pixels, else side by side.
    "function hbSizeRoom(parent, jobs) {\n"
    "    var style = parent && window.getComputedStyle(parent);\n"
    "    var width = (parent && parent.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)) || 800;\n"
    "    var top = parent ? parent.getBoundingClientRect().top : 0;\n"
    // The note under the charts, as many lines as it takes at this width.
    "    var note = 0;\n"
    "    if (parent) {\n"
    "        var probe = document.createElement('p');\n"
    "        probe.style.cssText = 'font-size: 15px; margin: 0';\n"
    "        probe.innerHTML = \"<TMPL_VAR SIZENOTE>\";\n"
    "        parent.appendChild(probe);\n"
    "        note = probe.offsetHeight;\n"
    "        parent.removeChild(probe);\n"
    "    }\n"
    "    var height = Math.max(200, (window.innerHeight || 1000) - top - 16 - note);\n"
    "    var needed = Math.min(400, 70 + 40 * jobs), least = 46 + 26 * jobs;\n"
    "    if (!ShowBackupsChart) return {width : Math.min(800, width), height : Math.max(least, Math.min(needed, height)), side : false};\n"
    "    if (2 * least + 16 <= height) return {width : Math.min(800, width), height : Math.min(needed, Math.floor((height - 16) / 2)), side : false};\n"
    "    return {width : Math.min(800, Math.floor(width / 2) - 8), height : Math.max(200, Math.min(needed, height)), side : true};\n"
    "}\n"
    "var hbRoom = hbSizeRoom(hbParent, data1.labels.length);\n"
    "var defCanvasWidth = hbRoom.width;\n"
    "var defCanvasHeight = hbRoom.height;\n"
    "var startWithDataset = 1;\n"
    "var startWithData = 1;\n"
    HB_SIZE_OPTIONS(1)
    HB_SIZE_OPTIONS(2)
    "var hbShownValues = {<TMPL_VAR SHOWNVALUES>};\n"
    HB_SIZE_FORMATTER("bytesToSize", "0")
    HB_SIZE_FORMATTER("InGraphbytesToSize", "N/A")
    // The axis: every tick in the one unit of the scale, so ticks apart never read alike;
    // zero is a plain 0.
    "function hbScaleSize(bytes, unit, name) {\n"
    "    if (bytes == 0) return '0';\n"
    "    return String(Math.round(bytes / unit * 100) / 100).replace('.', '<TMPL_VAR DECIMALSIGN>') + ' ' + name;\n"
    "}\n"
    "document.write(\"<canvas id='canvas_Bar1' height='\" + defCanvasHeight + \"' width='\" + defCanvasWidth + \"'></canvas>\");\n"
    "document.write(\"<canvas id='canvas_Bar2' height='\" + defCanvasHeight + \"' width='\" + defCanvasWidth + \"'\" +\n"
    "               (ShowBackupsChart ? \"\" : \" style='display: none'\") + \"></canvas>\");\n"
    "document.write(\"<p style='color: #555; font-size: 15px; margin: 8px 0 0'><TMPL_VAR SIZENOTE></p>\");\n"
    // A job's name wider than a third of its chart breaks between words; a lone dash
    // stays with the word before it, so that no line starts with a dash.
    "function hbWrapLabels(labels) {\n"
    "    var room = Math.max(90, defCanvasWidth * 0.3);\n"
    "    var ctx = document.createElement('canvas').getContext('2d');\n"
    "    ctx.font = '15px Verdana';\n"
    "    return labels.map(function(label) {\n"
    "        var words = [];\n"
    "        String(label).split(' ').forEach(function(word) {\n"
    "            var last = words.length - 1;\n"
    "            if (last >= 0 && /^[-\\u2013\\u2014]$/.test(word)) words[last] += ' ' + word;\n"
    "            else words.push(word);\n"
    "        });\n"
    "        var lines = [];\n"
    "        words.forEach(function(word) {\n"
    "            var last = lines.length - 1;\n"
    "            if (last >= 0 && ctx.measureText(lines[last] + ' ' + word).width <= room) lines[last] += ' ' + word;\n"
    "            else lines.push(word);\n"
    "        });\n"
    "        return lines.join('\\n');\n"
    "    });\n"
    "}\n"
    // The chart sets its first bar lowest: the jobs come reversed, to read from the top
    // in the order of the job list.
    "[[data1, hbBarTexts1], [data2, hbBarTexts2]].forEach(function(chart) {\n"
    "    chart[0].labels.reverse();\n"
    "    chart[0].datasets.forEach(function(set) { set.data.reverse(); });\n"
    "    chart[1].reverse();\n"
    "});\n"
    "var hbNames = [data1.labels.slice(), data2.labels.slice()];\n"
    "var hbScales = [[opt1.scaleSteps, opt1.scaleStepWidth], [opt2.scaleSteps, opt2.scaleStepWidth]];\n"
    // Room right of the plot for the size written after the longest bar.
    "[[opt1, hbBarTexts1], [opt2, hbBarTexts2]].forEach(function(chart) {\n"
    "    var ctx = document.createElement('canvas').getContext('2d');\n"
    "    ctx.font = '15px Verdana';\n"
    "    var widest = 0;\n"
    "    chart[1].forEach(function(text) { widest = Math.max(widest, ctx.measureText(text).width); });\n"
    "    chart[0].spaceRight = 12 + widest;\n"
    "});\n"
    // Axis labels at least 70 pixels apart, so that they stand level: a narrow chart
    // takes fewer ticks, each a whole number of the steps, so that its top tick stays the
    // round value just above the largest size.
    "function hbLayoutSize() {\n"
    "data1.labels = hbWrapLabels(hbNames[0]);\n"
    "data2.labels = hbWrapLabels(hbNames[1]);\n"
    "[[opt1, data1, hbScales[0]], [opt2, data2, hbScales[1]]].forEach(function(chart) {\n"
    "    var ctx = document.createElement('canvas').getContext('2d');\n"
    "    ctx.font = '15px Verdana';\n"
    "    var names = 0;\n"
    "    chart[1].labels.forEach(function(label) {\n"
    "        String(label).split('\\n').forEach(function(line) { names = Math.max(names, ctx.measureText(line).width); });\n"
    "    });\n"
    "    var plot = defCanvasWidth - names - chart[0].spaceRight - 30;\n"
    "    var steps = chart[2][0], shown = steps;\n"
    "    while (shown > 1 && plot / shown < 70) {\n"
    "        do { --shown; } while (shown > 1 && steps % shown != 0);\n"
    "    }\n"
    "    chart[0].scaleSteps = shown;\n"
    "    chart[0].scaleStepWidth = chart[2][1] * steps / shown;\n"
    "});\n"
    "}\n"
    "hbLayoutSize();\n"
    "function hbDrawSize() {\n"
    "    var sizeChart = new Chart(document.getElementById(\"canvas_Bar1\").getContext(\"2d\")).HorizontalBar(data1, opt1);\n"
    "    if (ShowBackupsChart) {\n"
    "        var backupsChart = new Chart(document.getElementById(\"canvas_Bar2\").getContext(\"2d\")).HorizontalBar(data2, opt2);\n"
    "    }\n"
    "}\n"
    "window.onload = hbDrawSize;\n"
    // Another size of view: the room, the names and the ticks as above, the canvases at
    // their new size.
    "hbLayouts.push(function() {\n"
    "    hbRoom = hbSizeRoom(hbParent, hbNames[0].length);\n"
    "    defCanvasWidth = hbRoom.width;\n"
    "    defCanvasHeight = hbRoom.height;\n"
    "    hbLayoutSize();\n"
    "    var shown = ShowBackupsChart ? ['canvas_Bar1', 'canvas_Bar2'] : ['canvas_Bar1'];\n"
    "    hbRedraw(shown, function() {\n"
    "        shown.forEach(function(id) {\n"
    "            var canvas = document.getElementById(id);\n"
    "            canvas.width = defCanvasWidth;\n"
    "            canvas.height = defCanvasHeight;\n"
    "        });\n"
    "        hbDrawSize();\n"
    "    });\n"
    "});\n"
    "</script>\n"
    "</div>\n"
    "</div>\n"
    "</center>\n"
    "</div>\n"
    "</body>\n"
    "</html>\n";

#define HB_DURATION_DATA(n, title)                                           \
    "var mydata" #n " = {\n"                                                 \
    "    labels : [<TMPL_VAR LABEL" #n ">],\n"                               \
    "    datasets : [\n"                                                     \
    "<TMPL_LOOP NAME=DATASETS" #n ">        {\n"                             \
    "            data : [<TMPL_VAR FILLDATA" #n ">],\n"                      \
    "            fillColor : \"<TMPL_VAR FILLCOLOR" #n ">\",\n"              \
    "            title : \"" title "\"\n"                                    \
    "        },</TMPL_LOOP>\n"                                               \
    "    ],\n"                                                               \
    "    shapesInChart : [{\n"                                               \
    "        position : \"RELATIVE\",\n"                                     \
    "        shape : \"TEXT\",\n"                                            \
    "        text : dispPct,\n"                                              \
    "        x1 : 2,\n"                                                      \
    "        y1 : 2,\n"                                                      \
    "        textAlign : \"center\",\n"                                      \
    "        textBaseline : \"middle\",\n"                                   \
    "        fontColor : \"black\",\n"                                       \
    "        fontFamily : \"'Verdana'\",\n"                                  \
    "        fontSize : 20\n"                                                \
    "    }]\n"                                                               \
    "};\n"

#define HB_DURATION_OPTIONS(n, spaces)                                       \
    "crosstxt" #n " = {\n"                                               \
    "    multiGraph : true,\n"                                               \
    "    animationEasing : \"linear\",\n"                                    \
    "    endDrawDataFunction : hbDrawFittedShapes,\n"                        \
    "    percentageInnerCutout : 76,\n"                                      \
    "    segmentShowStroke : false,\n"                                       \
    "    legendPosX : 2,\n"                                                  \
    "    canvasBorders : false,\n"                                           \
    "    canvasBordersWidth : 3,\n"                                          \
    "    canvasBordersColor : \"black\",\n"                                  \
    "    graphTitle : \"<TMPL_VAR GRAPHTITLE" #n ">\",\n"                      \
    "    legend : false,\n"                                                  \
    "    inGraphDataShow : false,\n"                                         \
    "    annotateDisplay : false,\n"                                         \
    "    graphTitleFontSize : hbTitleSize,\n"                                \
    "    graphTitleFontColor : \"#333\",\n"                                   \
    "    graphTitleFontStyle : \"normal\",\n"                                \
    "    graphTitleFontFamily : \"'Verdana'\",\n"                            \
    spaces                                                                   \
    /* Filled clockwise from the top, as a share of a whole reads. */       \
    "    startAngle : 90,\n"                                                 \
    "    dynamicDisplay : true\n"                                            \
    "};\n"

const char* const DurationTemplate =
    HB_PAGE_HEAD_BEGIN
    "<script src=\"shapesInChart.js\"></script>\n"
    HB_PAGE_HEAD_END
    "<div class=\"row\">\n"
    "<div class=\"col-xs-1\"></div>\n"
    "<div class=\"col-xs-10\">\n"
    "<center>\n"
    "<script>\n"
    // Drawn at the size they are shown at (at most 900 wide) and no taller than the window
    // leaves: the three rings in a row, a gutter on each side of every ring; only a view
    // too narrow for three readable rings puts the shortest and the longest run above the
    // average.
    "var hbRingsParent = document.currentScript && document.currentScript.parentNode;\n"
    "var hbRoom, defCanvasWidth, defCanvasHeight, pxRatio, hbWide, hbTall, hbGutter, hbTitles, hbTitleSize;\n"
    "var crosstxt1, crosstxt2, crosstxt3;\n"
    HB_DURATION_DATA(1, "Shortest Running Job")
    HB_DURATION_DATA(2, "Longest Running Job")
    HB_DURATION_DATA(3, "Average Job Duration")
    // A full ring's ends meet at the top: an edge in its own colour closes the seam there,
    // the colour made opaque as it shows on the white page, so that the edge adds no line.
    "var hbMerged = [mydata1, mydata2, mydata3].map(function(ring) {\n"
    "    var set = ring.datasets[0];\n"
    "    var m = set && /rgba\\((\\d+), *(\\d+), *(\\d+), *([\\d.]+)\\)/.exec(set.fillColor);\n"
    "    if (ring.datasets.length != 1 || !m) return false;\n"
    "    set.fillColor = 'rgb(' + [1, 2, 3].map(function(i) { return Math.round(m[i] * m[4] + 255 * (1 - m[4])); }).join(', ') + ')';\n"
    "    return true;\n"
    "});\n"
    "function hbLayoutRings() {\n"
    "hbRoom = (function(parent) {\n"
    "    var width = Math.min(900, (parent && parent.clientWidth) || 800);\n"
    "    var top = parent ? parent.getBoundingClientRect().top : 0;\n"
    "    var height = Math.max(240, (window.innerHeight || 1000) - top - 60);\n"
    "    var gutter = Math.max(12, Math.round(width / 45));\n"
    "    if (width >= 420) {\n"
    "        var ring = Math.min(width / 3 - 2 * gutter, height - 90, 280);\n"
    "        return {width : width, height : Math.round(ring + 90), row : true, gutter : gutter};\n"
    "    }\n"
    "    return {width : width, height : Math.min(Math.round(width * 7 / 8), height), row : false, gutter : gutter};\n"
    "})(hbRingsParent);\n"
    "defCanvasWidth = hbRoom.width;\n"
    "defCanvasHeight = hbRoom.height;\n"
    "pxRatio = window.devicePixelRatio > 1 ? window.devicePixelRatio : 1;\n"
    "hbWide = defCanvasWidth / pxRatio, hbTall = defCanvasHeight / pxRatio, hbGutter = hbRoom.gutter / pxRatio;\n"
    // The titles share one size and one number of lines: the largest size from 16 down
    // to 14 at which each fits its ring's share of the width on one line; else the
    // largest at which each fits on two, a title broken between words where the halves
    // come nearest in width, a shorter one set on the lower line, so that the rings stay
    // level. The canvas grows by the second line.
    "hbTitles = (function(titles, room) {\n"
    "    var context = document.createElement(\"canvas\").getContext(\"2d\");\n"
    "    var wide = function(text, size) {\n"
    "        context.font = \"normal \" + size + \"px 'Verdana'\";\n"
    "        return context.measureText(text).width;\n"
    "    };\n"
    "    var halves = function(text, size) {\n"
    "        var best = [text];\n"
    "        for (var at = text.indexOf(' '); at >= 0; at = text.indexOf(' ', at + 1)) {\n"
    "            var lines = [text.slice(0, at).trim(), text.slice(at + 1).trim()];\n"
    "            var widest = Math.max(wide(lines[0], size), wide(lines[1], size));\n"
    "            if (best.length == 1 || widest < Math.max(wide(best[0], size), wide(best[1], size))) best = lines;\n"
    "        }\n"
    "        return best;\n"
    "    };\n"
    "    var fits = function(lines, size) { return lines.every(function(line) { return wide(line, size) <= room; }); };\n"
    "    for (var size = 16; size >= 14; --size)\n"
    "        if (fits(titles, size)) return {size : size, texts : titles, lines : 1};\n"
    "    for (var size = 16; size >= 10; --size) {\n"
    "        var broken = titles.map(function(title) { return fits([title], size) ? [title] : halves(title, size); });\n"
    "        if (broken.every(function(lines) { return fits(lines, size); }))\n"
    "            return {size : size, texts : broken.map(function(lines) { return lines.length == 1 ? '\\n' + lines[0] : lines.join('\\n'); }), lines : 2};\n"
    "    }\n"
    "    return {size : 10, texts : titles, lines : 1};\n"
    "})([\"<TMPL_VAR GRAPHTITLE1>\", \"<TMPL_VAR GRAPHTITLE2>\", \"<TMPL_VAR GRAPHTITLE3>\"],\n"
    "   (hbRoom.row ? hbWide / 3 : hbWide / 2) - 12);\n"
    "hbTitleSize = hbTitles.size;\n"
    "if (hbRoom.row) defCanvasHeight += Math.ceil(hbTitleSize * pxRatio) * (hbTitles.lines - 1);\n"
    HB_DURATION_OPTIONS(1,
                        "    spaceTop : 30,\n"
                        "    spaceBottom : hbRoom.row ? 20 : (hbTall - 30) / 2,\n"
                        "    spaceLeft : hbRoom.row ? hbGutter : 0,\n"
                        "    spaceRight : hbRoom.row ? hbWide * 2 / 3 + hbGutter : hbWide / 2,\n")
    HB_DURATION_OPTIONS(2,
                        "    spaceTop : 30,\n"
                        "    spaceBottom : hbRoom.row ? 20 : (hbTall - 30) / 2,\n"
                        "    spaceLeft : hbRoom.row ? hbWide / 3 + hbGutter : hbWide / 2,\n"
                        "    spaceRight : hbRoom.row ? hbWide / 3 + hbGutter : 0,\n")
    HB_DURATION_OPTIONS(3,
                        "    spaceTop : hbRoom.row ? 30 : 30 + (hbTall - 30) / 2,\n"
                        "    spaceBottom : hbRoom.row ? 20 : 0,\n"
                        "    spaceLeft : hbRoom.row ? hbWide * 2 / 3 + hbGutter : -1,\n"
                        "    spaceRight : hbRoom.row ? hbGutter : -1,\n")
    "[crosstxt1, crosstxt2, crosstxt3].forEach(function(ring, i) {\n"
    "    ring.graphTitle = hbTitles.texts[i];\n"
    "    if (hbMerged[i]) ring.segmentShowStroke = 'merge';\n"
    "});\n"
    "}\n"
    "var hbShownValues = {<TMPL_VAR SHOWNVALUES>};\n"
    "function fancyTimeFormat(time) {\n"
    "    if (hbShownValues[String(time)] !== undefined) return hbShownValues[String(time)];\n"
    "    var hrs = Math.floor(time / 3600);\n"
    "    var mins = Math.floor((time % 3600) / 60);\n"
    "    var secs = Math.round((time % 60) * 100) / 100;\n"
    "    return (hrs < 10 ? \"0\" : \"\") + hrs + \":\" + (mins < 10 ? \"0\" : \"\") + mins + \":\" +\n"
    "           (secs < 10 ? \"0\" : \"\") + secs;\n"
    "}\n"
    // The job's name and its time stand inside each ring in one size for the three: the
    // largest up to 18 px at which every ring's two lines fit in the hole. A ring's hole is known once it is drawn; the three are alike.
    "var hbLabelSize;\n"
    "function hbDrawFittedShapes(area, ctx, data, statData, posi, posj, othervars) {\n"
    "    var hole = (statData && statData[0] && statData[0][0]) ? statData[0][0].int_radius : 0;\n"
    "    var shape = data.shapesInChart[0];\n"
    "    if (hole > 0 && hbLabelSize === undefined) {\n"
    "        var lines = [];\n"
    "        [mydata1, mydata2, mydata3].forEach(function(ring) {\n"
    "            lines.push(String(ring.labels), fancyTimeFormat(ring.datasets[0].data[0]));\n"
    "        });\n"
    "        var scale = ctx.chartTextScale || 1;\n"
    "        var size = 18;\n"
    "        ctx.save();\n"
    "        for (; size > 9; --size) {\n"
    "            ctx.font = Math.ceil(scale * size) + \"px \" + shape.fontFamily;\n"
    "            var widest = 0;\n"
    "            for (var i = 0; i < lines.length; ++i) widest = Math.max(widest, ctx.measureText(lines[i]).width);\n"
    "            var tall = 2 * 1.3 * scale * size;\n"
    "            if (Math.sqrt(widest * widest + tall * tall) / 2 <= 0.95 * hole) break;\n"
    "        }\n"
    "        ctx.restore();\n"
    "        hbLabelSize = size;\n"
    "    }\n"
    "    if (hbLabelSize !== undefined) shape.fontSize = hbLabelSize;\n"
    "    drawShapes(area, ctx, data, statData, posi, posj, othervars);\n"
    "}\n"
    "function dispPct(area, ctr, ctx, config, posX, posY, borderX, borderY, overlay, data, animPC) {\n"
    "    var seconds = Math.round(data.datasets[0].data[0] * animPC);\n"
    "    return data.labels + \"\\n\" + fancyTimeFormat(seconds);\n"
    "}\n"
    "hbLayoutRings();\n"
    "document.write(\"<canvas id='canvas_Multigraph' height='\" + defCanvasHeight + \"' width='\" + defCanvasWidth + \"'></canvas>\");\n"
    "document.write(\"<p style='color: #555; font-size: 15px'><TMPL_VAR RINGNOTE></p>\");\n"
    "function hbDrawRings() {\n"
    "    var durationChart = new Chart(document.getElementById(\"canvas_Multigraph\").getContext(\"2d\"));\n"
    "    durationChart.Doughnut(mydata1, crosstxt1, durationChart);\n"
    "    durationChart.Doughnut(mydata2, crosstxt2, durationChart);\n"
    "    durationChart.Doughnut(mydata3, crosstxt3, durationChart);\n"
    "}\n"
    "window.onload = hbDrawRings;\n"
    // Another size of view: the rings laid out again, their inner text sized anew.
    "hbLayouts.push(function() {\n"
    "    hbRedraw(['canvas_Multigraph'], function() {\n"
    "        hbLayoutRings();\n"
    "        hbLabelSize = undefined;\n"
    "        var canvas = document.getElementById('canvas_Multigraph');\n"
    "        canvas.width = defCanvasWidth;\n"
    "        canvas.height = defCanvasHeight;\n"
    "        hbDrawRings();\n"
    "    });\n"
    "});\n"
    "</script>\n"
    "</center>\n"
    "</div>\n"
    "</div>\n"
    "</div>\n"
    "</body>\n"
    "</html>\n";
