// The test plays the user through the controls' funnels, as the platform's
// back end reports input: a click to UserClick(), typing into the box and
// then UserChangedText(), a slider to UserChangedValue(), Enter and Esc to
// the window's UserDialogKey, Tab and the arrows to UserKeyDown.
//
// Input the window system delivers (clicks, moves, keys, typing) reaches only
// a control that shows and is enabled, in a window no modal window blocks,
// while the error box is not up; each of these returns whether it got
// through. Keys go to the active window's focused control.
#pragma once
#include <functional>
#include <string>

#include "ComCtrls.h"
#include "Forms.h"
#include "HeadlessBackend.h"
#include "TabNotBk.h"

namespace headless {

// Moves virtual time on, running every tick that falls due on the way.
void Advance(int ms);
// Work for the next turn of whichever message loop runs: inside a modal
// window that opens next, for instance.
void Queue(std::function<void()> work);
// Runs body inside the modal loop of form, which the caller opens next.
// Whatever body leaves open is closed afterwards, so a failed check cannot
// leave the test in a modal loop.
void WhileModal(vcl::TForm* form, std::function<void()> body);
// Shown modally, and nothing has asked it to close yet.
bool ModalOpen(const vcl::TForm* form);

// A click: its window is activated, a control that takes the focus gets it
// (a hover twin's face gets it for the twin), then the button clicks or the
// radio button toggles.
bool Click(vcl::TControl* control);
// The pointer moves over the control, or over a window's bare surface.
bool MouseMove(vcl::TControl* control, int x = 1, int y = 1);
// Into a text box, which takes the focus first: one key per character (code
// point), each a change; typing replaces the selection.
bool Type(vcl::TControl* box, const std::string& utf8);
// A paste: the whole text in one change.
bool Paste(vcl::TControl* box, const std::string& utf8);
bool Backspace(vcl::TControl* box);
// Ctrl+A: a selection, no change.
bool SelectAll(vcl::TControl* box);
// A selection made with the mouse or Shift and the arrows, in characters; a
// length of 0 places the caret.
bool Select(vcl::TControl* box, int start, int length = 0);
// The slider's thumb dragged, a notebook's tab chosen: a change only when the
// value differs.
bool Slide(vcl::TTrackBar* bar, int position);
bool ChooseTab(vcl::TTabbedNotebook* notebook, int index);
// Keys to the focused control of the form, which must be the active window.
// Tab and the arrows go to the class library first; a Tab it leaves walks
// the tab stops, Shift+Tab backwards.
bool KeyDown(vcl::TForm* form, vcl::TKey key, vcl::TShiftState shift = vcl::TShiftState::None);
// Enter and Esc go to the window first; an Enter the window leaves breaks the
// line in a rich-text box.
bool Enter(vcl::TForm* form, bool modifiers = false);
bool Escape(vcl::TForm* form, bool modifiers = false);
// Space on the focused control: a button clicks (a face clicks its twin), a
// radio button toggles, a box takes a space.
bool Space(vcl::TForm* form);
// The frame's close button.
bool CloseButton(vcl::TForm* form);

// Roads the window system does not guard, as a screen reader takes them: a
// press of the control's face, and a whole new text for a box.
void ReaderPress(vcl::TControl* control);
void ReaderEdit(vcl::TControl* box, const std::string& text);

// The control that has the keyboard (a window when it holds its own focus),
// or nullptr.
vcl::TControl* KeyboardFocus();
// The control that holds the form's focus, active or not, or nullptr.
vcl::TControl* FocusIn(const vcl::TForm* form);

} // namespace headless
