#pragma once

#include <chrono>
#include <filesystem>

class HarbellFrame;
class wxWindow;

// How the screenshot tool saves a window and lets the display catch up.
struct ScreenshotSteps {
    bool (*Save)(wxWindow* window, const std::filesystem::path& file);
    void (*Pump)(std::chrono::milliseconds duration);
};

// The options window on each of its pages and the program's other small windows.
// Returns the number of pictures that could not be saved.
int SavePeripheryWindows(HarbellFrame* frame, const std::filesystem::path& out, const ScreenshotSteps& steps);

// The account manager with a few stored accounts, the service and account choices and
// the sign-in window.
int SaveRemoteAccountWindows(HarbellFrame* frame, const std::filesystem::path& out, const ScreenshotSteps& steps);
