#pragma once
// The settings-page framework. A page declares its controls once in a table — number, kind, caption
// key, text role and the settings-image field each one mirrors — and this class creates the widgets,
// sets their captions, fills them from the image, and turns every user change into an image change
// and a block write at once. A page's own code is its layout and what is special about it.
//
// Discipline: a page is "ready" only after a refresh with a console present; until then nothing a
// control does reaches the image or the console, so filling the controls never writes back.

#include "protocol/KavroHFunc.h"
#include "protocol/SettingsMap.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <map>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QSpinBox;
class QTimer;

namespace zep {

// Text colours of the pages.
enum class TextRole { Normal, PageHeader, SectionTitle, Instruction, Note, Warning };
QColor RoleColour(TextRole role);

// Bits of one byte of the settings image, named by console address as the console documents them.
// writeBytes bytes from that address are written when the field changes (some fields travel with the
// byte after them).
struct ImageField {
    uint32_t address = 0;
    uint8_t bit = 0;
    uint8_t width = 0; // 0: the control mirrors no field
    uint8_t writeBytes = 1;

    bool IsSet() const { return width != 0; }
    size_t ImageOffset() const;
    size_t BlockBase() const; // image offset of the block the address belongs to
    uint8_t Mask() const { return static_cast<uint8_t>(((1u << width) - 1u) << bit); }
};

constexpr ImageField Bits(uint32_t address, uint8_t bit, uint8_t width, uint8_t writeBytes = 1) {
    return ImageField{address, bit, width, writeBytes};
}

enum class ControlKind {
    PageHeader, // the page's title line, bold
    Label,      // plain or coloured text
    CheckBox,   // one bit
    RadioButton, // a value of a field; buttons with the same field form a group
    NumberEdit, // an integer field edited with up/down, written after it settles
    PushButton,
};

// Reply time-outs of page writes, and the pause a numeric edit waits for the value to settle.
constexpr uint32_t kClickWriteTimeoutMs = 1000;
constexpr uint32_t kEditWriteTimeoutMs = 300;
constexpr int kEditSettleMs = 500;

struct ControlSpec {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    const char* captionKey = nullptr;
    TextRole role = TextRole::Normal;
    ImageField field{};
    int value = 0;          // radio button: the value it gives its field
    int minimum = 0;        // number edit
    int maximum = 0;        // number edit
    int buddyId = 0;        // number edit: the number of its up-down part, found by control() too
    uint32_t writeTimeoutMs = kClickWriteTimeoutMs;
};

// Table helpers, so a page's table reads like the console's documentation.
ControlSpec PageHeader(int id, const char* key);
ControlSpec Caption(int id, const char* key, TextRole role = TextRole::Instruction);
ControlSpec Check(int id, const char* key, ImageField field);
ControlSpec Radio(int id, const char* key, ImageField field, int value);
ControlSpec Number(int id, int upDownId, ImageField field, int minimum, int maximum);
ControlSpec Button(int id, const char* key);

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(CKavroHFunc& function, std::vector<ControlSpec> controls, QWidget* parent = nullptr);

    // The widget of a control number (null when the page has no such control).
    QWidget* control(int id) const;
    template <typename Widget> Widget* controlAs(int id) const { return qobject_cast<Widget*>(control(id)); }
    const std::vector<ControlSpec>& Controls() const { return controls_; }

    // Captions from the current language file.
    virtual void LoadCaptions();
    // Fills every control from the settings image (or clears them without a console).
    void Refresh();
    bool IsReady() const { return ready_; }

    // Enables or disables every control of the page.
    void SetControlsEnabled(bool enabled);

signals:
    // A control's field was changed by the user and written to the console.
    void fieldWritten(int id);

protected:
    // Called at the end of Refresh with a console present, before the page becomes ready.
    virtual void OnRefresh() {}
    // Called by Refresh without a console.
    virtual void OnNoConsole() {}
    // Called after a user change of control `id` was stored and written.
    virtual void OnFieldWritten(int /*id*/) {}

    CKavroHFunc& Function() const { return function_; }
    // Whether user changes may act: ready, and a console identified.
    bool MayWrite() const;

    int FieldValue(const ImageField& field) const;
    void StoreField(const ImageField& field, int value);
    void WriteField(const ImageField& field, uint32_t timeoutMs);

    // Makes a widget the page built itself (a frame around a group) reachable by its number.
    void RegisterWidget(int id, QWidget* widget) { widgets_[id] = widget; }

    void Show(int id, bool visible);
    void ShowRange(int first, int last, bool visible);
    void Enable(int id, bool enabled);

private:
    void CreateControls();
    void OnUserChange(const ControlSpec& spec, int value);
    void OnNumberSettled(const ControlSpec& spec);
    void ClearControls();
    const ControlSpec* Spec(int id) const;

    CKavroHFunc& function_;
    std::vector<ControlSpec> controls_;
    std::map<int, QWidget*> widgets_;
    std::map<int, QTimer*> settleTimers_;
    bool ready_ = false;
};

} // namespace zep
