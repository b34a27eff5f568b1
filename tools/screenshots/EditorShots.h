#pragma once

#include <filesystem>

#include "tools/screenshots/PeripheryShots.h"

class HarbellFrame;
class Job;

// The job editor's sources, action and device windows on `job`, each page of the add-job
// wizard and of the first-run dialog. Returns the number of pictures not saved.
int SaveJobSetupWindows(HarbellFrame* frame, const Job& job, const std::filesystem::path& out,
                        const ScreenshotSteps& steps);
