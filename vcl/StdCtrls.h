// The standard controls: push button, label, static text, edit box, group
// box and radio button.
#pragma once
#include <string>

#include "Controls.h"

namespace vcl {

// Plain push button.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner) : TWinControl(owner, TPeerKind::Button) { SetTabStop(true); }
    int ModalResult = 0;
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v)
    {
        if (v != cancel_) NoteActivity(this, "Cancel", v ? "1" : "0");
        cancel_ = v;
    }
    void Click() override;
    bool IsButton() const override { return true; }
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::PushButton; }
    // The window's side: whether Enter would click this button now, which
    // the platform shows with a heavy frame.
    void SetActive(bool active);

protected:
    TButton(TComponent* owner, TPeerKind kind) : TWinControl(owner, kind) { SetTabStop(true); }

private:
    bool default_ = false;
    bool cancel_ = false;
};

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner) : TControl(owner, TPeerKind::Label) {}
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::StaticText; }
    bool AutoSize = true;

protected:
    void AfterTextWrite() override;
};

// Sizes itself to its text plus a small margin whenever the text changes.
class TStaticText : public TWinControl {
public:
    explicit TStaticText(TComponent* owner) : TWinControl(owner, TPeerKind::StaticText) {}
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::StaticText; }

protected:
    void AfterTextWrite() override;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner) : TWinControl(owner, TPeerKind::Edit) { SetTabStop(true); }
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::EditableText; }
    void SelectText(int start, int length)
    {
        NoteActivity(this, "SelText", std::to_string(start) + "," + std::to_string(length));
        peer_->SelectText(start, length);
    }
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner) : TWinControl(owner, TPeerKind::GroupBox) {}
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Grouping; }
};

// Radio buttons sharing a parent form one group: checking one unchecks the
// others; the user cannot uncheck the last one. The checked button is the
// group's one tab stop, and the arrow keys move to the next button of the
// group and check it.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner) : TWinControl(owner, TPeerKind::RadioButton) { SetTabStop(false); }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    void UserChangedValue(int value) override;
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::RadioButton; }

protected:
    void Pressed() override { UserChangedValue(1); }
    bool DialogKey(TKey key, TShiftState shift) override;

private:
    bool checked_ = false;
};

} // namespace vcl
