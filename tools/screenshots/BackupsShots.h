#pragma once

#include <filesystem>

#include "tools/screenshots/PeripheryShots.h"

// The Backups page on a job with backups, its context menus, a one-day range and the
// date-range selector. `saveScreen` saves the main window's area of the screen with the
// menus open over it. Returns the number of pictures that could not be saved.
int SaveBackupsPage(HarbellFrame* frame, const std::filesystem::path& out, const ScreenshotSteps& steps,
                    bool (*saveScreen)(const std::filesystem::path& file));
