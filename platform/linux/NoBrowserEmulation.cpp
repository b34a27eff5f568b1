#include "platform/BrowserEmulation.h"

template <>
BrowserEmulation& Service<BrowserEmulation>::Default()
{
    static NoBrowserEmulation emulation;
    return emulation;
}
