// Input that arrives the way the window system delivers it (through the
// top-level window, so Qt's modality applies), and modal windows driven from
// inside their own loop.
#pragma once
#include <QtCore/qnamespace.h>

#include <functional>

#include "Forms.h"

namespace testing_support {

// Pointer moves and clicks at (x, y) in the form's client area. QTest's widget
// helpers hand events straight to a widget and so ignore a modal window; these
// do not.
void SystemMove(vcl::TForm* form, int x, int y);
void SystemClick(vcl::TForm* form, int x, int y, Qt::MouseButton button = Qt::LeftButton);
// The close request of the caption bar's close button.
void SystemClose(vcl::TForm* form);

// Runs body inside the modal loop of form, which the caller opens next.
// Whatever body leaves open is closed afterwards, so a failed check cannot
// leave the test waiting in a modal loop.
void WhileModal(vcl::TForm* form, std::function<void()> body);
// True while form is shown modally and nothing has asked it to close yet.
bool ModalOpen(const vcl::TForm* form);

} // namespace testing_support
