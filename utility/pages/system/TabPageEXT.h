#pragma once
// The extension module page: door locks, lights, outputs.
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPageEXT : public SettingsPage {
    Q_OBJECT
public:
    explicit CTabPageEXT(CKavroHFunc& function, QWidget* parent = nullptr);
    // Filled in with the page: door, light and module status from the status replies.
    void ShowStatus() {}
    // Filled in with the page: the second unit's name and firmware.
    void ShowSecondUnit() {}
};

} // namespace zep
