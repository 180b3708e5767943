#pragma once
// The settings-page framework. A page (or a panel inside one) declares its controls once in a table
// of ControlDef rows, each bound to a named settings field; this class creates the widgets, sets
// their captions, fills them from the settings image, and turns every user change into an image
// change and a block write with the timing the row asks for. A page's own code is its layout and
// what is special about it.
//
// Discipline: a panel is "ready" only after a refresh with a console present; until then nothing a
// control does reaches the image or the console. Values are set by code only with the widget's
// signals blocked, and user changes are taken from user signals, so a refresh or a language change
// never writes to the console.
//
// A control shows what the console holds, also a value outside its range or list: as it is, marked
// (utility/controls/OutsideMark.h), and never taken into the image until the user changes that
// control. A refresh leaves alone an edit the user is typing in.

#include "protocol/ConsoleFunctions.h"
#include "protocol/schema/Availability.h"
#include "protocol/schema/FieldCodec.h"
#include "utility/controls/Lamp.h"
#include "utility/pages/ControlDef.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QFrame;
class QTimer;

namespace zep {

QColor RoleColour(TextRole role);

// The frame a page draws around one group of its controls, and a line between two parts of a group.
QFrame* GroupFrame(QWidget* parent);
QFrame* SeparatorLine(QWidget* parent);

class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    SettingsPanel(ConsoleFunctions& function, std::vector<ControlDef> controls, QWidget* parent = nullptr);
    ~SettingsPanel() override;

    // The widget of a control number, here or in a panel added with AddPanel (null when none).
    QWidget* control(int id) const;
    template <typename Widget> Widget* controlAs(int id) const { return qobject_cast<Widget*>(control(id)); }
    const std::vector<ControlDef>& Controls() const { return controls_; }
    const ControlDef* Def(int id) const;

    // Captions, value lists and tool tips from the current language file; also of the added panels.
    // Never writes.
    virtual void LoadCaptions();
    // Names every control of this panel and of the panels inside it for screen readers, in the
    // current language; after LoadCaptions. A control is called by its own caption (buttons, check
    // boxes), else by the label its layout puts beside it (which becomes its buddy), else by its
    // row's name key, else by its field's caption, else by the caption of its group. A label that
    // ends its row ("seconds") or the group's caption describes it. Never writes.
    void NameControls();
    // Fills the controls of one section (or all) from the settings image. Without a console the
    // values stay as they were shown (status lamps go dark). Never writes.
    void Refresh(int section = kAllSections);
    bool IsReady() const { return ready_; }

    // Enables or disables every control of the panel.
    void SetControlsEnabled(bool enabled);

signals:
    // A control's field was changed by the user and written to the console.
    void fieldWritten(int id);

protected:
    // Called at the end of Refresh with a console present, before the panel becomes ready.
    virtual void OnRefresh(int /*section*/) {}
    // Called by Refresh without a console.
    virtual void OnNoConsole() {}
    // A user change of control `id`: after its write for the write timings, instead of one for ByPage
    // and OnApply.
    virtual void OnUserChange(int /*id*/) {}
    // A push button was clicked (whether or not a console is connected: the page decides).
    virtual void OnClicked(int /*id*/) {}
    // A control's name for screen readers where the page knows it better than its layout and field
    // (a table's cell: its row's and column's headings); empty for the framework's own choice.
    virtual QString AccessibleNameOf(const ControlDef& /*def*/) const { return {}; }
    // The items of a drop-down list: the field's value names unless a page knows better.
    virtual std::vector<std::pair<int, QString>> ComboItems(const ControlDef& def) const;

    ConsoleFunctions& Function() const { return function_; }
    // Whether user changes may act: ready, and a console identified.
    bool MayWrite() const;
    uint8_t* Image() const { return function_.GetSettingsImage(); }
    // What the connected console lacks of a control's field, by its model, firmware and unit
    // (protocol/schema/Availability.h); nothing for a control bound to no field.
    schema::Lack Lacks(int id) const;
    schema::Lack Lacks(schema::FieldRef field) const { return schema::WhatLacks(field, function_.Facts()); }
    bool Has(int id) const { return Lacks(id) == schema::Lack::Nothing; }
    bool Has(schema::FieldRef field) const { return Lacks(field) == schema::Lack::Nothing; }
    // The connected console's model (protocol/ConsoleModel.h).
    const ConsoleModel& Model() const { return function_.Facts().Model(); }

    // ---- The image, through the schema.
    int64_t FieldValue(schema::FieldRef field) const;
    bool StoreField(schema::FieldRef field, int64_t value);
    // Writes the field's block write: its bytes, or the bytes it travels with.
    void WriteField(schema::FieldRef field, uint32_t timeoutMs);
    // Writes the bytes from the first field's block write to the end of the last one's, as one write.
    void WriteFields(schema::FieldRef first, schema::FieldRef last, uint32_t timeoutMs);
    // Takes a control's shown value into the image without writing; false when the control holds no
    // valid value (the image is unchanged then). A control held until its section is applied
    // (WriteTiming::OnApply) that the user has not changed leaves the console's bytes as they are.
    bool StoreFromControl(int id);
    // Whether the user changed the control since it was last filled from the image or written.
    bool UserChanged(int id) const { return userChanged_.count(id) != 0; }
    // Shows a control's field from the image (signals blocked).
    void ShowField(int id);

    // ---- Setting controls from code, always with their signals blocked.
    void SetChecked(int id, bool checked);
    // Whether a check box or radio button is checked (false for any other control).
    bool IsChecked(int id) const;
    // A number edit or slider: the value, marked when it lies outside the control's range.
    void SetNumber(int id, int value);
    void SetText(int id, const QString& text);
    // Selects the item of the value; a value not listed is shown as an item of its own, marked, that
    // stands for no value. No value: nothing selected.
    void SetComboValue(int id, std::optional<int> value);
    void SetLamp(int id, LampState state, const QString& tip = {});
    // The item data of a drop-down's selected item, or nothing when none (or a value not listed) is
    // selected.
    std::optional<int> ComboValue(int id) const;
    // Marks a control as showing the console's value (its text) outside the control's range or list;
    // an empty text takes the mark away. A user change of the control takes it away too.
    void MarkOutside(int id, const QString& consoleValue);
    // Refills a drop-down's items, keeping the selected value where it is still listed.
    void FillCombo(int id);

    // Makes a widget the page built itself (a frame around a group) reachable by its number.
    void RegisterWidget(int id, QWidget* widget) { widgets_[id] = widget; }
    // A panel inside this one: its captions follow LoadCaptions and its controls control().
    void AddPanel(SettingsPanel* panel) { panels_.push_back(panel); }

    void Show(int id, bool visible);
    void ShowRange(int first, int last, bool visible);
    void Enable(int id, bool enabled);
    void EnableRange(int first, int last, bool enabled);

private:
    // What the framework does with one kind of control (utility/pages/ControlKinds.cpp). A kind
    // without a caption, a user change, a value from the image or one to store has null there.
    struct KindOps {
        ControlKind kind;
        QWidget* (*create)(SettingsPanel& panel, const ControlDef& def) = nullptr;
        void (*listen)(SettingsPanel& panel, const ControlDef& def, QWidget* widget,
                       const std::function<void()>& edited) = nullptr;
        void (*caption)(SettingsPanel& panel, const ControlDef& def, QWidget* widget) = nullptr;
        void (*fill)(SettingsPanel& panel, const ControlDef& def, QWidget* widget) = nullptr; // signals blocked
        void (*clear)(QWidget* widget) = nullptr;                                               // signals blocked
        bool (*store)(SettingsPanel& panel, const ControlDef& def, QWidget* widget) = nullptr;
    };
    static const KindOps& OpsOf(ControlKind kind);

    void ConnectUserChange(const ControlDef& def, QWidget* widget);
    void NameControl(const ControlDef& def, QWidget* widget);
    void OnUserEdit(const ControlDef& def);
    void OnSettled(const ControlDef& def);
    void OnLeft(const ControlDef& def);
    // What a user change does to a marked control: the mark (and a drop-down's item of a value not
    // listed) goes once the control holds a value of its own.
    void LeaveOutside(const ControlDef& def);
    void MarkOutside(QWidget* widget, const QString& consoleValue);
    // The user is typing in the control: it has the focus and text not yet taken.
    bool BeingTyped(int id) const;
    // Stores the control's value; writes when `always` or when the field's bytes changed.
    void StoreAndWrite(const ControlDef& def, bool always);
    void FillControl(const ControlDef& def);
    void ClearControl(const ControlDef& def);
    bool InSection(const ControlDef& def, int section) const;

    ConsoleFunctions& function_;
    std::vector<ControlDef> controls_;
    std::map<int, QWidget*> widgets_;
    std::map<int, QTimer*> settleTimers_;
    std::set<int> userChanged_;
    std::vector<SettingsPanel*> panels_;
    bool ready_ = false;
};

} // namespace zep
