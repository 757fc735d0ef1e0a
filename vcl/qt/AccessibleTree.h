// The tree screen readers walk, as the accessibility files share it: the
// control a widget carries, and the widgets offered as a widget's children.
// Internal to the back end.
#pragma once
#include <QAccessible>
#include <QList>
#include <QWidget>

#include "QtPeer.h"

namespace vcl::qt {

TControl* PropertyOf(const QObject* o);
QList<QWidget*> OfferedChildren(const QWidget* w);
QAccessibleInterface* OfferedParent(const QWidget* w);
QAccessibleInterface* ChildAt(const QAccessibleInterface* parent, int x, int y);
// The interface of a control's own widget (ControlAccessible.cpp).
QAccessibleInterface* NewControlAccessible(QWidget* w);

} // namespace vcl::qt
