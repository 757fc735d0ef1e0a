/*
 * Drives real Qt widgets from tests by turning class library controls into their widgets and
 * sending them Qt events. Mouse and key helpers first work out which widget should receive the
 * event, often a child of the control's own widget, and then deliver it synchronously. Time moves
 * only through the scheduler, and Pump() delivers what was posted meanwhile.
 */
#include "Fixture.h"

#include <QMenu>
#include <QTimer>

namespace testing_support {

vcl::ManualClock& Clock()
{
    // Made on the first call, so its use does not depend on the order in which other files'
    // statics are set up.
    static vcl::ManualClock clock;
    return clock;
}

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Advance(int ms)
{
    vcl::AppScheduler().AdvanceMs(ms);
    Pump();
}

QWidget* W(const vcl::TControl* c) { return vcl::qt::WidgetOf(c); }

QPoint CentreInWindow(const vcl::TControl* c)
{
    QPoint p(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
    // Stops before the window, whose Left and Top are not client coordinates. A 75 by 25 button at
    // (10, 20) in a panel at (100, 50) gives (47, 32), then (147, 82).
    for (const vcl::TControl* up = c->Parent(); up && up->Parent(); up = up->Parent()) p += QPoint(up->Left(), up->Top());
    return p;
}

QPoint WidgetCentreInWindow(const vcl::TControl* c)
{
    QWidget* w = W(c);
    return w->mapTo(w->window(), w->rect().center());
}

void MouseMove(const vcl::TControl* c, int x, int y)
{
    QWidget* w = W(c);
    // sendEvent() does not look for a child under the point, so the child is found here and the
    // point mapped into its coordinates.
    QWidget* target = w->childAt(x, y);
    if (!target) target = w;
    const QPoint local = target == w ? QPoint(x, y) : target->mapFrom(w, QPoint(x, y));
    QMouseEvent ev(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &ev);
}

void MouseClick(const vcl::TControl* c, int x, int y) { QTest::mouseClick(W(c), Qt::LeftButton, Qt::NoModifier, QPoint(x, y)); }

void HoverClick(vcl::TForm* form, int x, int y)
{
    QWidget* w = W(form);
    QWidget* under = w->childAt(x, y);
    if (!under) under = w;
    // Deliver the move to the widget under the point, as the window system would.
    const QPoint local = under->mapFrom(w, QPoint(x, y));
    QMouseEvent ev(QEvent::MouseMove, local, under->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(under, &ev);
    // Looked up again because the move may have shown another widget on top, which must then take
    // the click.
    QWidget* now = w->childAt(x, y);
    if (!now) now = w;
    QTest::mouseClick(now, Qt::LeftButton, Qt::NoModifier, now->mapFrom(w, QPoint(x, y)));
}

void Key(const vcl::TControl* c, int key, Qt::KeyboardModifiers mods)
{
    QWidget* w = W(c);
    // isAncestorOf() is false for w itself, but the fallback is w, so a focused w gets the key
    // too.
    QWidget* target = QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : w;
    QTest::keyClick(target, Qt::Key(key), mods);
}

void Type(const vcl::TControl* c, const std::string& utf8)
{
    // One key per character, each carrying its text: QTest's keyClicks knows
    // Latin-1 only.
    QWidget* w = W(c);
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && (focus == w || w->isAncestorOf(focus)) ? focus : w;
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // toUcs4() yields whole code points, so a character such as U+1F600 goes out as one key and
    // not as two surrogate halves.
    for (const char32_t cp : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString::fromUcs4(&cp, 1), Qt::NoModifier);
}

void Queue(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

std::vector<std::string> TakeOpenMenu()
{
    std::vector<std::string> items;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return items;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        // Drops the shortcut after the tab and then the mnemonic mark: "&Copy\tCtrl+C" becomes
        // "Copy".
        QString text = a->text().section(QLatin1Char('\t'), 0, 0);
        text.remove(QLatin1Char('&'));
        items.push_back(text.toStdString());
    }
    menu->close();
    Pump();
    return items;
}

ShownErrors::ShownErrors()
{
    vcl::Application->OnException = [this](const std::string& t) { texts.push_back(t); };
}

// The handler captures this, so it must go before the object does. It is cleared, not set back to
// an earlier one, so keep one such object at a time.
ShownErrors::~ShownErrors() { vcl::Application->OnException = nullptr; }

} // namespace testing_support
