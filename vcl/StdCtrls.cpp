/*
 * Gives the push button, the self-sizing texts and the radio button their behaviour on top of the
 * platform peer. The control holds the state and pushes it to the peer, so a refused user change
 * is undone by pushing the stored state again. A radio group has no object of its own: it is the
 * radio buttons under one parent, gathered anew for each check or arrow key.
 */
#include "StdCtrls.h"

#include <string>

#include "Forms.h"
#include "Scheduler.h"

namespace vcl {

// Buttons -------------------------------------------------------------------

void TButton::Click()
{
    // The form has its result before TControl::Click() runs, so code called from there finds it
    // set.
    if (TForm* form = ParentForm(); form && ModalResult != mrNone) form->SetModalResult(ModalResult);
    TControl::Click();
}

void TButton::SetDefault(bool v)
{
    if (v != default_) NoteActivity(this, "Default", v ? "1" : "0");
    default_ = v;
    // Without a form to decide which button is active, the flag itself decides the frame.
    if (TForm* form = ParentForm())
        form->FocusChanged();
    else
        SetActive(v);
}

void TButton::SetActive(bool active) { peer_->SetDefaultFrame(active); }

// Self-sizing texts -----------------------------------------------------------

void TLabel::AfterTextWrite()
{
    if (!AutoSize) return;
    int w = 0, h = 0;
    peer_->TextExtent(Text(), w, h);
    SetBounds(Left(), Top(), w, Height());
}

void TStaticText::AfterTextWrite()
{
    int w = 0, h = 0;
    peer_->TextExtent(Text(), w, h);
    SetBounds(Left(), Top(), w + 4, h + 2);
}

// Radio buttons -------------------------------------------------------------------

void TRadioButton::SetChecked(bool checked)
{
    if (checked == checked_) return;
    NoteActivity(this, "Checked", checked ? "1" : "0");
    checked_ = checked;
    peer_->SetChecked(checked);
    SetTabStop(checked);
    // Unchecking ends here, so the SetChecked(false) calls below do not walk the group again.
    if (!checked || !Parent()) return;
    for (TControl* sibling : Parent()->Controls())
        if (auto* radio = dynamic_cast<TRadioButton*>(sibling); radio && radio != this) radio->SetChecked(false);
}

void TRadioButton::UserChangedValue(int value)
{
    NoteActivity();
    if (!TakesInput()) {
        peer_->SetChecked(checked_);
        return;
    }
    // The user can check a button, never uncheck the last one of a group: a
    // click on the checked button leaves it checked.
    if (value)
        Application->Guard([&] { SetChecked(true); });
    else if (checked_)
        peer_->SetChecked(true);
}

bool TRadioButton::DialogKey(TKey key, TShiftState shift)
{
    if (key == TKey::Tab || Contains(shift, TShiftState::ssAlt) || !Parent()) return false;
    // The group in tab order, without the buttons that cannot take the focus.
    std::vector<TRadioButton*> group;
    // This button joins even when it cannot take the focus, so the search below finds it.
    for (TControl* c : Parent()->Controls())
        if (auto* radio = dynamic_cast<TRadioButton*>(c); radio && (radio == this || radio->CanFocus())) group.push_back(radio);
    const int n = int(group.size());
    const int at = int(std::find(group.begin(), group.end(), this) - group.begin());
    const int step = key == TKey::Right || key == TKey::Down ? 1 : -1;
    // Adding n wraps backwards: of 3 buttons, Left on the first gives (0 - 1 + 3) % 3 = 2.
    TRadioButton* next = group[(at + step + n) % n];
    next->SetFocus();
    next->SetChecked(true);
    return true;
}

} // namespace vcl
