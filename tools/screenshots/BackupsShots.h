#pragma once

#include <filesystem>

#include "tools/screenshots/PeripheryShots.h"

// The Backups page on a job with backups, its context menus, a one-day range and the
// date-range selector. `saveScreen` saves the screen's top-left part (menus are windows
// of their own). Returns the number of pictures that could not be saved.
int SaveBackupsPage(HarbellFrame* frame, const std::filesystem::path& out, const ScreenshotSteps& steps,
                    bool (*saveScreen)(const std::filesystem::path& file));
