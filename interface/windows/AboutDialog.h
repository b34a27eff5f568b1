#pragma once

#include "interface/windows/AboutDialogBase.h"

// The About box: version and build time of this program; "Suggest Translation" opens the
// translation page in the desktop's browser. Changes nothing. GUI thread, modal.
class AboutDialog final : public AboutDialogBase {
public:
    explicit AboutDialog(wxWindow* parent);

protected:
    void OnSuggestTranslation(wxCommandEvent& event) override;
    void OnOk(wxCommandEvent& event) override;
};
