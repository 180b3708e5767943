#pragma once
// The infrared remote panel of projector 1: which of the four code slots of each of the eight
// functions hold a learned code, how many codes are sent per function and how far apart, how a long
// press is imitated, which input function each source mode uses, and the infrared output. Learning
// and erasing are commands to the console, which records the code from the projector's own remote.

#include "utility/pages/SettingsPanel.h"

#include <functional>
#include <optional>

namespace zep {

class ProjectorInfraredPanel : public SettingsPanel {
    Q_OBJECT
public:
    static constexpr int kDialogId = 9000;
    static constexpr int kFunctionCount = 8;

    explicit ProjectorInfraredPanel(ConsoleFunctions& function, QWidget* parent = nullptr);

    void LoadCaptions() override;
    // The function whose row is ticked, if any.
    std::optional<int> SelectedFunction() const { return selected_; }

    // Asks a yes/no question of a language key before every learned code is erased (tests answer).
    std::function<bool(QWidget* parent, const char* key)> confirm;

protected:
    void OnRefresh(int section) override;
    void OnUserChange(int id) override;
    void OnClicked(int id) override;
    std::vector<std::pair<int, QString>> ComboItems(const ControlDef& def) const override;

private:
    void BuildLayout();
    void FillRows();
    void OnRowClicked(int row);
    // Shows the selected function's word in the controls below the list.
    void ShowFunction();
    void EnableByCount(int countIndex);
    void EnableByLongPress(int type);
    // The selected code slot (0..3), from the IR 1..IR 4 buttons.
    std::optional<int> SelectedSlot() const;

    std::optional<int> selected_;
};

} // namespace zep
