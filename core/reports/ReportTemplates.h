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

// Script text that reads the page again once the view's size has changed by more than a
// few pixels from the size the page was laid out for, a quarter of a second after the
// last change.
#define HB_RELAYOUT_ON_RESIZE                                                                   \
    "(function() {\n"                                                                           \
    "    var width = window.innerWidth, height = window.innerHeight, timer = null;\n"           \
    "    window.addEventListener('resize', function() {\n"                                     \
    "        if (timer) clearTimeout(timer);\n"                                                 \
    "        timer = setTimeout(function() {\n"                                                \
    "            if (Math.abs(window.innerWidth - width) > 8 || Math.abs(window.innerHeight - height) > 8)\n" \
    "                location.reload();\n"                                                      \
    "        }, 250);\n"                                                                        \
    "    });\n"                                                                                 \
    "})();\n"
