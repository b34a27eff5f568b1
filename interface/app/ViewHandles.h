#pragma once

#include "core/foundation/ViewHandle.h"

class wxWindow;

// The page windows as InterfaceManager keeps them. A handle is only ever made here, from
// a wxWindow pointer, so turning it back gives that same pointer.
inline ViewHandle HandleOf(wxWindow* window) { return reinterpret_cast<ViewHandle>(window); }
inline wxWindow* WindowOf(ViewHandle handle) { return reinterpret_cast<wxWindow*>(handle); }
