#pragma once

// The report pages made from templates. Each starts with a line feed, the head (title
// REPORTNAME, ChartNew.js, sorttable.js, format.js, master.css, body font HTMLSCALE %)
// and the banner (a centred REPORTNAME heading and a rule). Scripts, styles and the
// picture are bare file names: the viewer puts the files next to the page.
extern const char* const NoBackupDataTemplate;
extern const char* const NoTestDataTemplate;
extern const char* const BackupCoverageTemplate;
extern const char* const TestCoverageTemplate;
extern const char* const SizeTemplate;
extern const char* const DurationTemplate;

// Script text that lays the page out again, without reading it anew, once the view's size
// has changed by more than a few pixels from the size it was last laid out for, a quarter of
// a second after the last change: every function a page puts into hbLayouts runs. A chart
// drawn again after its first drawing comes without the entry animation.
#define HB_RELAYOUT_ON_RESIZE                                                                   \
    "var hbLayouts = [];\n"                                                                     \
    "(function() {\n"                                                                           \
    "    var width = window.innerWidth, height = window.innerHeight, timer = null;\n"           \
    "    window.addEventListener('resize', function() {\n"                                     \
    "        if (timer) clearTimeout(timer);\n"                                                 \
    "        timer = setTimeout(function() {\n"                                                \
    "            if (Math.abs(window.innerWidth - width) <= 8 && Math.abs(window.innerHeight - height) <= 8) return;\n" \
    "            width = window.innerWidth;\n"                                                 \
    "            height = window.innerHeight;\n"                                               \
    "            hbLayouts.forEach(function(layout) { layout(); });\n"                         \
    "        }, 250);\n"                                                                        \
    "    });\n"                                                                                 \
    "})();\n"                                                                                   \
    /* Runs draw once every chart on the canvases named has finished its drawing; none was    \
       drawn yet: the page's load draws them. */                                               \
    "function hbRedraw(ids, draw) {\n"                                                          \
    "    if (document.readyState != 'complete') return;\n"                                     \
    "    var busy = ids.some(function(id) { var ctx = document.getElementById(id).getContext('2d'); return ctx.firstPass != 9; });\n" \
    "    if (busy) setTimeout(function() { hbRedraw(ids, draw); }, 100);\n"                    \
    "    else draw();\n"                                                                        \
    "}\n"
