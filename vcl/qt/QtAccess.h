// For tests and benchmarks: the widgets behind the class library's controls.
#pragma once
#include <QLocale>
#include <QPixmap>
#include <QWidget>

#include "Controls.h"

namespace vcl::qt {

QWidget* WidgetOf(const TControl* control);
// The control a widget belongs to (the widget or its nearest ancestor).
TControl* ControlOf(QWidget* widget);
QPixmap RenderGlyph(const TGlyph& glyph);
QColor ToQColor(TColor color);
// Qt's own texts in the language of the locale; the program starts with the
// user's.
void TranslateQt(const QLocale& locale);

} // namespace vcl::qt
