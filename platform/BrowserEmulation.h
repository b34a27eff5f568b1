#pragma once

#include "platform/Service.h"

// Asks the system's embedded browser to render in its newest mode. The browser used on
// Linux has no such modes, so the real implementation does nothing. Main thread.
class BrowserEmulation {
public:
    virtual ~BrowserEmulation() = default;
    virtual void SetNewestMode() = 0;
    static BrowserEmulation& Get() { return Service<BrowserEmulation>::Get(); }
};

class NoBrowserEmulation final : public BrowserEmulation {
public:
    void SetNewestMode() override {}
};
