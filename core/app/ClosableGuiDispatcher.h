#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "core/foundation/GuiDispatcher.h"

// Wraps the program's GUI dispatcher so that nothing a worker posts reaches a window after
// the main window is gone: once Close() has been called, tasks posted later are dropped,
// and tasks posted earlier but not yet run are skipped when their turn comes.
//
// Post on any thread; Close on the GUI thread (the main window's destructor, before any
// window goes). Install it with ScopedInstance<GuiDispatcher> for the program's lifetime.
class ClosableGuiDispatcher final : public GuiDispatcher {
public:
    explicit ClosableGuiDispatcher(GuiDispatcher& inner);
    bool IsGuiThread() const override;
    void Post(std::function<void()> task) override;

    void Close();
    bool IsClosed() const;

private:
    GuiDispatcher& m_inner;
    std::shared_ptr<std::atomic<bool>> m_closed;  // shared with the tasks in flight
};
