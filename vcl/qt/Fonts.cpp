// Fonts: the class library's font as a QFont, of the width the windows were
// designed with, whichever family the system puts in its place.
#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <vector>

#include "QtPeer.h"

namespace vcl::qt {

namespace {

// The windows are laid out in "MS Sans Serif". Liberation Sans stands in for
// it with the same advance widths (Arial's). Where it is missing, another
// family takes its place, mostly a wider one (DejaVu Sans is a fifth wider),
// and fixed labels get cut and text boxes wrap in other places. Such a face
// is stretched until its letters take the designed width, and its spaces are
// set to the designed width too: the legend lays out its rows with runs of
// spaces.
constexpr const char* kDesignedFace = "MS Sans Serif";

// What the texts are made of: both cases of both alphabets, digits, stops.
constexpr const char* kSample = "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;!?()";

// The sample's advance and a space's in Liberation Sans, in its units (2048
// to the em), kerned as Qt kerns by default.
struct DesignedWidths {
    double sample, space;
};
constexpr DesignedWidths kRegular{166430, 569}, kBold{175449, 569};
constexpr double kUnitsPerEm = 2048;

// Within this share of the designed width a face counts as metric-compatible.
constexpr double kTolerance = 0.01;

double Advance(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

// The stretch (percent) at which `font` takes at most `width` (and `slack`
// of it) for `text`, measured: Qt may take a condensed face of the family
// and stretch that.
int StretchFor(QFont font, const QString& text, double width, double slack)
{
    font.setStretch(100);
    const double natural = Advance(font, text);
    if (natural <= 0) return 100;
    int stretch = std::clamp(int(std::lround(100 * width / natural)), 50, 200);
    for (;; --stretch) {
        font.setStretch(stretch);
        if (stretch <= 50 || Advance(font, text) <= width * (1 + slack)) return stretch;
    }
}

struct Fitted {
    int pixels;
    bool bold;
    int stretch;
    qreal wordSpacing;
};

// Measured once per size and weight.
Fitted FitToDesign(const QFont& designed, int pixels, bool bold)
{
    static std::vector<Fitted> fitted;
    for (const Fitted& f : fitted)
        if (f.pixels == pixels && f.bold == bold) return f;

    const DesignedWidths& d = bold ? kBold : kRegular;
    const double scale = pixels / kUnitsPerEm;
    const QString sample = QString::fromUtf8(kSample);
    Fitted f{pixels, bold, 100, 0};
    const double have = Advance(designed, sample), want = d.sample * scale;
    if (have > 0 && std::abs(have - want) > want * kTolerance) {
        QFont font = designed;
        f.stretch = StretchFor(font, sample, want, kTolerance / 2);
        font.setStretch(f.stretch);
        // A space alone is measured as the gap it makes between two letters.
        const QString pair = QStringLiteral("nn"), spaced = QStringLiteral("n n");
        const double space = Advance(font, spaced) - Advance(font, pair);
        f.wordSpacing = d.space * scale - space;
        font.setWordSpacing(f.wordSpacing);
        // Qt stretches the extra spacing with the face: correct for that.
        const double got = Advance(font, spaced) - Advance(font, pair);
        if (got != space) f.wordSpacing *= (d.space * scale - space) / (got - space);
    }
    fitted.push_back(f);
    return f;
}

} // namespace

QFont ToQFont(const TFont& f)
{
    QFont font(Q(f.Name));
    font.setPixelSize(f.Height);
    font.setBold(f.Bold);
    if (f.Name == kDesignedFace && f.Height > 0) {
        const Fitted fit = FitToDesign(font, f.Height, f.Bold);
        if (fit.stretch != 100) font.setStretch(fit.stretch);
        if (fit.wordSpacing != 0) font.setWordSpacing(fit.wordSpacing);
    }
    return font;
}

QFont FitText(const QFont& font, const QString& text, int width)
{
    if (text.isEmpty() || width <= 0 || QFontMetrics(font).horizontalAdvance(text) <= width) return font;
    QFont fitted = font;
    // Whole pixels, as the label lays out its text.
    int stretch = std::min(font.stretch() > 0 ? font.stretch() : 100, StretchFor(font, text, width, 0));
    for (fitted.setStretch(stretch); stretch > 50 && QFontMetrics(fitted).horizontalAdvance(text) > width;)
        fitted.setStretch(--stretch);
    return fitted;
}

} // namespace vcl::qt
