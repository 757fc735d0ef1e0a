/*
 * Plays keyboard and mouse input against the test back end. The functions for guarded input first
 * test whether the input would arrive: Reachable() for the pointer and for text boxes, TakesKeys()
 * for keys sent to a form. They then settle activation and focus where a click would, change the
 * state held by the control's peer, and last call the control's User... method so that its
 * handlers run. The Reader... functions skip both the test and the focus step.
 */
#include "User.h"

#include <algorithm>
#include <utility>

#include "Scheduler.h"

namespace headless {

namespace {

bool IsBox(const vcl::TControl* c)
{
    return c->PeerKind() == vcl::TPeerKind::Edit || c->PeerKind() == vcl::TPeerKind::RichEdit;
}

// The window gets the keyboard and the control the focus, as a click there
// gives them.
void FocusByClick(vcl::TControl* c)
{
    // The window is activated even when the control takes no focus. The focus goes to
    // FocusTarget(), which may be another peer than the one clicked.
    Peer& p = PeerOf(c);
    FormPeer* w = p.Window();
    Back().Activate(w);
    if (p.TakesFocus()) Back().FocusWithin(w, p.FocusTarget());
}

// Keys reach the form while it is the active window and nothing blocks it.
bool TakesKeys(const vcl::TForm* form)
{
    const auto& w = PeerOf<FormPeer>(form);
    if (!w.Active() || !w.Shown()) return false;
    if (vcl::Application && vcl::Application->ShowingError()) return false;
    const auto& modal = Back().ModalWindows();
    // With modal windows open, only the last one in the list takes keys, even if another window is
    // still marked active.
    return modal.empty() || modal.back() == &w;
}

// The control the form's keys go to: its focused control, or nullptr when
// the window holds the focus itself or nothing does.
vcl::TControl* KeyTarget(const vcl::TForm* form)
{
    // A form that holds its own focus gives nullptr too, so callers that need a receiver fall back
    // to the form.
    const Peer* f = PeerOf<FormPeer>(form).FocusHolder();
    return f && f->Control() != form ? f->Control() : nullptr;
}

} // namespace

void Advance(int ms) { vcl::AppScheduler().AdvanceMs(ms); }

void Queue(std::function<void()> work) { Back().Post(std::move(work)); }

bool ModalOpen(const vcl::TForm* form) { return form->Modal() && form->ModalResult() == vcl::mrNone; }

void WhileModal(vcl::TForm* form, std::function<void()> body)
{
    // The closure owns body, since it runs after this call has returned, but holds form as a plain
    // pointer: the form must live until that turn. If body has already set a modal result, Close()
    // is not called a second time.
    Queue([form, body = std::move(body)] {
        body();
        if (ModalOpen(form)) form->Close();
    });
}

bool Click(vcl::TControl* control)
{
    if (!Back().Reachable(control)) return false;
    FocusByClick(control);
    switch (control->PeerKind()) {
    case vcl::TPeerKind::Button:
    case vcl::TPeerKind::BitBtn: control->UserClick(); break;
    case vcl::TPeerKind::RadioButton: {
        auto& radio = PeerOf<RadioPeer>(control);
        radio.Toggle();
        // The handler gets the state read back after Toggle(), not an assumed 1.
        control->UserChangedValue(radio.Checked() ? 1 : 0);
        break;
    }
    default: break;
    }
    return true;
}

bool MouseMove(vcl::TControl* control, int x, int y)
{
    if (!Back().Reachable(control)) return false;
    control->UserMouseMove(x, y);
    return true;
}

bool Type(vcl::TControl* box, const std::string& utf8)
{
    if (!IsBox(box) || !Back().Reachable(box)) return false;
    FocusByClick(box);
    // One key per character: a lead byte and its continuation bytes.
    for (std::size_t i = 0; i < utf8.size();) {
        // Finds the end of one character. In a two-byte letter D1 8F, 8F & C0 is 80, so end moves
        // on to i + 2; a following D1 gives C0 and stops the loop.
        std::size_t end = i + 1;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
        // Tested again for each character, because the change handler may hide or disable the box.
        // The result is then false, though the characters before it have been typed.
        if (!Back().Reachable(box)) return false;
        PeerOf(box).TypeIn(utf8.substr(i, end - i));
        box->UserChangedText();
        i = end;
    }
    return true;
}

bool Paste(vcl::TControl* box, const std::string& utf8)
{
    if (!IsBox(box) || !Back().Reachable(box)) return false;
    FocusByClick(box);
    // One change is reported however long the text is, and even for an empty one, where Type()
    // reports none.
    PeerOf(box).TypeIn(utf8);
    box->UserChangedText();
    return true;
}

bool Backspace(vcl::TControl* box)
{
    if (!IsBox(box) || !Back().Reachable(box)) return false;
    FocusByClick(box);
    Peer& p = PeerOf(box);
    const std::string before = p.Held();
    p.Backspace();
    // Comparing the text before and after keeps a key that deleted nothing, as in an empty box,
    // from being reported as a change. The key still counts as delivered.
    if (p.Held() != before) box->UserChangedText();
    return true;
}

bool SelectAll(vcl::TControl* box)
{
    if (!IsBox(box) || !Back().Reachable(box)) return false;
    FocusByClick(box);
    PeerOf(box).SelectAllText();
    return true;
}

bool Select(vcl::TControl* box, int start, int length)
{
    if (!IsBox(box) || !Back().Reachable(box)) return false;
    FocusByClick(box);
    PeerOf(box).SelectText(start, length);
    return true;
}

bool Slide(vcl::TTrackBar* bar, int position)
{
    if (!Back().Reachable(bar)) return false;
    FocusByClick(bar);
    auto& p = PeerOf<TrackBarPeer>(bar);
    // A drag past the end stops there: with a range of 0 to 10, 15 becomes 10, and if the thumb is
    // already at 10 no change is reported.
    position = std::min(std::max(position, p.Min()), p.Max());
    if (position == p.Position()) return true;
    p.SetPosition(position);
    bar->UserChangedValue(position);
    return true;
}

bool ChooseTab(vcl::TTabbedNotebook* notebook, int index)
{
    if (!Back().Reachable(notebook)) return false;
    FocusByClick(notebook);
    auto& p = PeerOf<NotebookPeer>(notebook);
    // An index outside the tabs, or the page already shown, changes nothing but still returns
    // true, as the click itself got through and moved the focus.
    if (index < 0 || index >= int(p.Tabs().size()) || index == p.PageIndex()) return true;
    p.SetPageIndex(index);
    notebook->UserChangedValue(index);
    return true;
}

bool KeyDown(vcl::TForm* form, vcl::TKey key, vcl::TShiftState shift)
{
    if (!TakesKeys(form)) return false;
    vcl::TControl* target = KeyTarget(form);
    // True from UserKeyDown means the key was used up, so the focus must not walk as well.
    if ((target ? target : form)->UserKeyDown(key, shift)) return true;
    if (key != vcl::TKey::Tab || vcl::Contains(shift, vcl::TShiftState::ssCtrl) ||
        vcl::Contains(shift, vcl::TShiftState::ssAlt))
        return true;
    auto& w = PeerOf<FormPeer>(form);
    // Without a next stop the focus stays where it is.
    if (Peer* next = w.NextStop(w.FocusHolder(), !vcl::Contains(shift, vcl::TShiftState::ssShift)))
        Back().FocusWithin(&w, next);
    return true;
}

bool Enter(vcl::TForm* form, bool modifiers)
{
    if (!TakesKeys(form)) return false;
    vcl::TControl* target = KeyTarget(form);
    if (form->UserDialogKey(true, false, modifiers, target)) return true;
    // The form saw the key first and its handlers may have changed the box's state, so the box
    // must still be reachable before the line break goes in.
    if (target && target->PeerKind() == vcl::TPeerKind::RichEdit && !modifiers && Back().Reachable(target)) {
        PeerOf(target).TypeIn("\n");
        target->UserChangedText();
    }
    return true;
}

bool Escape(vcl::TForm* form, bool modifiers)
{
    if (!TakesKeys(form)) return false;
    // Whether the form used the key makes no difference to the result, which tells only that the
    // key arrived.
    form->UserDialogKey(false, true, modifiers, KeyTarget(form));
    return true;
}

bool Space(vcl::TForm* form)
{
    if (!TakesKeys(form)) return false;
    vcl::TControl* target = KeyTarget(form);
    // With no focused control, or one that can't be reached, the key arrives and does nothing.
    if (!target || !Back().Reachable(target)) return true;
    if (target->IsButton()) {
        // A face clicks its twin; a plain button clicks itself.
        if (target->HoverTwin())
            target->UserPress();
        else
            target->UserClick();
    } else if (target->PeerKind() == vcl::TPeerKind::RadioButton) {
        auto& radio = PeerOf<RadioPeer>(target);
        radio.Toggle();
        target->UserChangedValue(radio.Checked() ? 1 : 0);
    } else if (IsBox(target)) {
        PeerOf(target).TypeIn(" ");
        target->UserChangedText();
    }
    return true;
}

bool CloseButton(vcl::TForm* form)
{
    if (!Back().Reachable(form)) return false;
    form->UserCloseRequest();
    return true;
}

void ReaderPress(vcl::TControl* control) { control->UserPress(); }

void ReaderEdit(vcl::TControl* box, const std::string& text)
{
    // The whole text is replaced without regard to caret or selection, then reported as a single
    // change.
    PeerOf(box).ReplaceAll(text);
    box->UserChangedText();
}

vcl::TControl* KeyboardFocus()
{
    const Peer* f = Back().KeyboardFocus();
    return f ? f->Control() : nullptr;
}

vcl::TControl* FocusIn(const vcl::TForm* form)
{
    // Unlike KeyTarget(), this returns the form itself when the form holds its own focus.
    const Peer* f = PeerOf<FormPeer>(form).FocusHolder();
    return f ? f->Control() : nullptr;
}

} // namespace headless
