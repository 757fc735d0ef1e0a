// Text as a person enters it: typed character by character in any script,
// or pasted from the clipboard.
#pragma once
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <string>

#include "Fixture.h"

namespace testing_support {

// Where the keyboard goes inside the control: its focused child, or itself.
inline QWidget* KeyTarget(const vcl::TControl* c)
{
    QWidget* w = W(c);
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == w || w->isAncestorOf(focus)) ? focus : w;
}

// One key press and release per character, each carrying its text.
inline void TypeText(const vcl::TControl* c, const std::string& utf8) { Type(c, utf8); }

// Puts the text on the clipboard and presses Ctrl+V.
inline void PasteText(const vcl::TControl* c, const std::string& utf8)
{
    QApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    QTest::keyClick(KeyTarget(c), Qt::Key_V, Qt::ControlModifier);
}

} // namespace testing_support
