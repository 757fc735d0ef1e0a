// Text as a person enters it: typed character by character in any script,
// or pasted from the clipboard. QTest's keyClicks sends Latin-1 only.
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
inline void TypeText(const vcl::TControl* c, const std::string& utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    for (const char32_t cp : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, KeyTarget(c), Qt::Key_unknown, QString::fromUcs4(&cp, 1), Qt::NoModifier);
}

// Puts the text on the clipboard and presses Ctrl+V.
inline void PasteText(const vcl::TControl* c, const std::string& utf8)
{
    QApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    QTest::keyClick(KeyTarget(c), Qt::Key_V, Qt::ControlModifier);
}

} // namespace testing_support
