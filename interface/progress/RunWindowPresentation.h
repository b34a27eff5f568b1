#pragma once

#include <functional>
#include <initializer_list>

class wxDialog;
class wxWindow;

// What a progress window does when the logger presents it for a run: `background` and
// the `accented` buttons take the current scheme colours; when `visible` it is laid out,
// placed by `place` and shown in front; otherwise it is placed only while hidden, so a
// window the user has open stays where it is. GUI thread.
void PresentRunWindow(wxDialog& dialog, bool visible, const std::function<void()>& place, wxWindow* background,
                      std::initializer_list<wxWindow*> accented);
void BringRunWindowForward(wxDialog& dialog);
