// The picture buttons' faces and the stock glyphs, drawn here rather than
// shipped as bitmaps. As on the original platform, the colour of the bottom
// left pixel is transparent. They are drawn afresh for each device pixel
// ratio they are shown at, so that they are as sharp as the text beside them;
// the designed sizes are the logical ones.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <cmath>
#include <map>

#include "QtBridge.h"

namespace vcl::qt {

namespace {

// An image of the glyph's size times scale, drawn in the glyph's own pixels.
QImage Canvas(const TGlyph& g, qreal scale)
{
    QImage img(int(std::ceil(g.Width * scale)), int(std::ceil(g.Height * scale)), QImage::Format_RGB32);
    img.fill(ToQColor(g.Background));
    return img;
}

QImage DrawFace(const TGlyph& g, qreal scale)
{
    QImage img = Canvas(g, scale);
    QPainter p(&img);
    p.scale(scale, scale);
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

QImage DrawStock(const TGlyph& g, qreal scale)
{
    QImage img = Canvas(g, scale);
    QPainter p(&img);
    p.scale(scale, scale);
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

// Draws the glyph for whatever size and device pixel ratio it is asked for.
class GlyphEngine final : public QIconEngine {
public:
    explicit GlyphEngine(const TGlyph& glyph) : glyph_(glyph) {}

    QIconEngine* clone() const override { return new GlyphEngine(glyph_); }
    QSize actualSize(const QSize&, QIcon::Mode, QIcon::State) override { return {glyph_.Width, glyph_.Height}; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {{glyph_.Width, glyph_.Height}}; }
    bool isNull() override { return glyph_.Empty(); }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize&, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        QPixmap& pm = drawn_[{scale, mode == QIcon::Disabled}];
        if (pm.isNull()) {
            pm = RenderGlyph(glyph_, scale);
            if (mode == QIcon::Disabled) {
                // The greyed twin a disabled button shows.
                QStyleOption opt;
                opt.palette = QApplication::palette();
                pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &opt);
            }
        }
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, painter->device()->devicePixelRatioF()));
    }

private:
    TGlyph glyph_;
    std::map<std::pair<qreal, bool>, QPixmap> drawn_;
};

} // namespace

QIcon GlyphIcon(const TGlyph& glyph) { return QIcon(new GlyphEngine(glyph)); }

QPixmap RenderGlyph(const TGlyph& glyph, qreal scale)
{
    if (glyph.Empty() || glyph.Width <= 0 || glyph.Height <= 0 || !(scale > 0)) return {};
    QImage img = (glyph.Kind == TGlyph::TKind::Face ? DrawFace(glyph, scale) : DrawStock(glyph, scale))
                     .convertToFormat(QImage::Format_ARGB32);
    const QRgb key = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (line[x] == key) line[x] = 0;
    }
    img.setDevicePixelRatio(scale);
    return QPixmap::fromImage(img);
}

} // namespace vcl::qt
