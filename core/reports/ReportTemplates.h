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
