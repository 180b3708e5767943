#pragma once
// The HDMI page: the matrix routing of each mode, the audio on the HDMI outputs, the output
// resolution (of the matrix, or of one or two output ports), what HDMI output #1 shows, colour space
// and multiview display, and the front button lamp. Which groups are usable follows the console's
// model code: 40 (4-output matrix), 36 (3-output matrix with scaler), 32 (two output ports),
// 1 and 33 (output #1 with multiview), 5 and 34.

#include "utility/pages/SettingsPage.h"

#include <QStringList>

namespace zep {

class HdmiPage : public SettingsPage {
    Q_OBJECT
public:
    explicit HdmiPage(ConsoleFunctions& function, QWidget* parent = nullptr);

    void LoadCaptions() override;

protected:
    void OnRefresh(int section) override;
    void OnUserChange(int id) override;
    std::vector<std::pair<int, QString>> ComboItems(const ControlDef& def) const override;
    QString AccessibleNameOf(const ControlDef& def) const override;

private:
    void BuildLayout();
    // The matrix-model resolution: its label and radio captions for the console's model.
    void ShowResolutionTexts();
    void UncheckRadios(int first, int last);
};

} // namespace zep
