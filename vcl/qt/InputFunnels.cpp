// The funnels of the user's input: the event filters that bring mouse moves
// and keys from the widgets to the class library's controls.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <optional>

#include "Forms.h"
#include "QtPeer.h"

namespace vcl::qt {

namespace {

class MouseFunnel : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::MouseMove) {
            auto* w = static_cast<QWidget*>(obj);
            if (auto* c = static_cast<TControl*>(w->property(kControlProperty).value<void*>())) {
                const QPoint p = static_cast<QMouseEvent*>(ev)->position().toPoint();
                c->UserMouseMove(p.x(), p.y());
            }
        }
        return false;
    }
};

std::optional<TKey> ClassicKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return TKey::Tab;
    case Qt::Key_Left: return TKey::Left;
    case Qt::Key_Right: return TKey::Right;
    case Qt::Key_Up: return TKey::Up;
    case Qt::Key_Down: return TKey::Down;
    default: return std::nullopt;
    }
}

TShiftState ShiftOf(const QKeyEvent* key)
{
    TShiftState s = TShiftState::None;
    if (key->modifiers() & Qt::ShiftModifier || key->key() == Qt::Key_Backtab) s = s | TShiftState::ssShift;
    if (key->modifiers() & Qt::ControlModifier) s = s | TShiftState::ssCtrl;
    if (key->modifiers() & Qt::AltModifier) s = s | TShiftState::ssAlt;
    return s;
}

// Keys go to the class library before the focused widget: Enter and Esc for
// the default and cancel buttons (and Enter on a focused button clicking it),
// Tab and the arrows for the notebook pages and the radio groups.
class KeyFunnel : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
        auto* key = static_cast<QKeyEvent*>(ev);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        const std::optional<TKey> classic = ClassicKey(key->key());
        if (!enter && !escape && !classic) return false;
        auto* w = static_cast<QWidget*>(obj);
        QWidget* focus = QApplication::focusWidget();
        // Look once, at the first delivery; what the focus widget left alone
        // travels on to its parents unchanged.
        if (focus ? w != focus : !w->isWindow()) return false;
        auto* form = dynamic_cast<TForm*>(ControlOf(w->window()));
        if (!form) return false;
        TControl* focused = focus ? ControlOf(focus) : nullptr;
        if (classic) return (focused ? focused : form)->UserKeyDown(*classic, ShiftOf(key));
        const bool modifiers = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (focused == form) focused = nullptr;
        return form->UserDialogKey(enter, escape, modifiers, focused);
    }
};

} // namespace

QObject& MouseFunnel()
{
    static class MouseFunnel funnel;
    return funnel;
}

QObject& KeyFunnel()
{
    static class KeyFunnel funnel;
    return funnel;
}

} // namespace vcl::qt
