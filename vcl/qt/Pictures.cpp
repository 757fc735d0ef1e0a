// The picture buttons' faces and the stock glyphs, drawn here rather than
// shipped as bitmaps. As on the original platform, the colour of the bottom
// left pixel is transparent.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "QtAccess.h"

namespace vcl::qt {

namespace {

QImage DrawFace(const TGlyph& g)
{
    QImage img(g.Width, g.Height, QImage::Format_RGB32);
    img.fill(ToQColor(g.Background));
    QPainter p(&img);
    if (g.FrameColor != clNone) {
        // Inset by one pixel: the corner pixel keeps the background colour.
        QPen pen(ToQColor(g.FrameColor), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawRect(QRectF(2, 2, g.Width - 4, g.Height - 4));
    }
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    font.setBold(g.Bold);
    font.setStyleStrategy(QFont::NoAntialias);
    // The substitute font runs wider than the original: a text whose ink would
    // not fit inside the frame (one pixel in, two wide) with a pixel to spare
    // is narrowed until it does, framed or not, so both faces show it alike.
    // The ink, not the advance, is centred.
    const QString text = QString::fromUtf8(g.Text.c_str(), int(g.Text.size()));
    const int room = g.Width - 2 * 4;
    for (int stretch = 100; stretch > 50 && QFontMetrics(font).tightBoundingRect(text).width() > room;)
        font.setStretch(--stretch);
    const QFontMetrics fm(font);
    const QRect ink = fm.tightBoundingRect(text);
    p.setFont(font);
    p.setPen(ToQColor(g.TextColor));
    p.drawText((g.Width - ink.width()) / 2 - ink.left(), (g.Height - fm.height()) / 2 + fm.ascent(), text);
    return img;
}

QImage DrawStock(const TGlyph& g)
{
    QImage img(g.Width, g.Height, QImage::Format_RGB32);
    img.fill(ToQColor(g.Background));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (g.Kind == TGlyph::TKind::Check) {
        QPainterPath path;
        path.moveTo(3, 9);
        path.lineTo(7, 13);
        path.lineTo(15, 4);
        p.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawPath(path);
    } else {
        p.setPen(QPen(QColor(192, 0, 0), 3, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(QPointF(4, 4), QPointF(13, 13));
        p.drawLine(QPointF(13, 4), QPointF(4, 13));
    }
    return img;
}

} // namespace

QPixmap RenderGlyph(const TGlyph& glyph)
{
    if (glyph.Empty() || glyph.Width <= 0 || glyph.Height <= 0) return {};
    QImage img = (glyph.Kind == TGlyph::TKind::Face ? DrawFace(glyph) : DrawStock(glyph)).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (line[x] == key) line[x] = 0;
    }
    return QPixmap::fromImage(img);
}

} // namespace vcl::qt
