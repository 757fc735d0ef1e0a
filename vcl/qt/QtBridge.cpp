// Between the class library and Qt (QtBridge.h): the widget behind a control,
// the control behind a widget, and the class library's colours as Qt's.
#include <QApplication>
#include <QPalette>

#include "QtPeer.h"

namespace vcl::qt {

QWidget* WidgetOf(const TControl* control)
{
    return control && control->Peer() ? static_cast<QtPeer*>(control->Peer())->Widget() : nullptr;
}

TControl* ControlOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* c = static_cast<TControl*>(w->property(kControlProperty).value<void*>())) return c;
    return nullptr;
}

QColor ToQColor(TColor c)
{
    if (IsSystemColor(c)) {
        const QPalette pal = QApplication::palette();
        switch (c) {
        case clBtnFace: return pal.color(QPalette::Button);
        case clBtnText: return pal.color(QPalette::ButtonText);
        case clWindow: return pal.color(QPalette::Base);
        case clWindowText: return pal.color(QPalette::WindowText);
        case clWindowFrame: return QColor(0, 0, 0);
        case clMenuBar: return pal.color(QPalette::Button);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace vcl::qt
