// Between the class library and Qt, for the back end's files: the widget
// behind a control and back, colours, glyphs, Qt's texts, the screen reader.
#pragma once
#include <QLocale>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "Controls.h"

namespace vcl::qt {

QWidget* WidgetOf(const TControl* control);
// The control a widget belongs to (the widget or its nearest ancestor).
TControl* ControlOf(QWidget* widget);
// The glyph drawn at scale device pixels per designed pixel.
QPixmap RenderGlyph(const TGlyph& glyph, qreal scale = 1.0);
// An icon that draws the glyph afresh for each device pixel ratio.
QIcon GlyphIcon(const TGlyph& glyph);
QColor ToQColor(TColor color);
// Whether a screen reader listens: Qt's word for it, or the test's.
bool ScreenReaderListens();
// Qt's own texts in the language of the locale; the program starts with the
// user's.
void TranslateQt(const QLocale& locale);

} // namespace vcl::qt
