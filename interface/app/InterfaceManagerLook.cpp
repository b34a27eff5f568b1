// InterfaceManager's window part: the colour-scheme tables and the taskbar measurement,
// kept beside the windows that use them so core holds no colour or screen maths.
#include "core/foundation/InterfaceManager.h"

#include "core/settings/ConfigManager.h"
#include "interface/app/ScreenRect.h"
#include "interface/art/SchemeColour.h"

SchemeColour InterfaceManager::GetSchemeColour(long index)
{
    switch (index) {
    case 0:
        return {216, 216, 216, 255};
    case 1:
        return {255, 255, 255, 0};
    default:
        return {255, 255, 255, 255};
    }
}

SchemeColour InterfaceManager::GetAccentColour(long index)
{
    switch (index) {
    case 0:
        return {140, 199, 224, 255};
    case 1:
        return {57, 181, 74, 255};
    case 2:
        return {141, 198, 63, 255};
    case 3:
        return {215, 21, 117, 255};
    case 4:
        return {255, 215, 82, 255};
    case 5:
        return {222, 115, 173, 255};
    default:
        return {255, 255, 255, 255};
    }
}

SchemeColour InterfaceManager::GetCurrentSchemeColour()
{
    return GetSchemeColour(ConfigManager::Get().GetLongSetting(SettingKey::ColorScheme, 1));
}

SchemeColour InterfaceManager::GetCurrentAccentColour()
{
    return GetAccentColour(ConfigManager::Get().GetLongSetting(SettingKey::ColorSchemeAccent, 4));
}

int InterfaceManager::GetTaskbarOffsetX(int width, int desktopRight, int desktopBottom,
                                        const std::optional<ScreenRect>& taskbar)
{
    if (!taskbar)
        return 0;
    const ScreenRect& t = *taskbar;
    if (t.Left == 0 && t.Right == desktopRight)  // along the top or the bottom edge
        return t.Right - width;
    if (t.Left == 0 && t.Top == 0 && t.Bottom == desktopBottom && t.Right < desktopRight)  // left edge
        return desktopRight - width;
    if (t.Left > 0 && t.Top == 0 && t.Right == desktopRight && t.Bottom == desktopBottom)  // right edge
        return t.Left - width;
    return 0;
}

int InterfaceManager::GetTaskbarOffsetY(int width, int desktopRight, int desktopBottom,
                                        const std::optional<ScreenRect>& taskbar)
{
    if (!taskbar)
        return 0;
    const ScreenRect& t = *taskbar;
    if (t.Left == 0 && t.Top > 0 && t.Right == desktopRight && t.Bottom == desktopBottom)
        return t.Bottom - t.Top;
    return 0;
}
