#pragma once
// A settings page: a panel that is one tab of the page container. Pages and the panels inside them
// share one framework (SettingsPanel.h); see utility/pages/system/StartupPage.cpp for a page built
// on it.

#include "utility/pages/SettingsPanel.h"

namespace zep {

class SettingsPage : public SettingsPanel {
    Q_OBJECT
public:
    using SettingsPanel::SettingsPanel;
};

} // namespace zep
