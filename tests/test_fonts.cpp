// The designed face, "MS Sans Serif", at the widths the windows were laid out
// with. Where Liberation Sans stands in (it has those widths) the font is
// left as it is; a face of other widths is fitted, which the end-to-end
// tests look at with DejaVu Sans alone.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include "Fixture.h"
#include "QtPeer.h"

namespace {

const vcl::TFont kDesigned[] = {
    {"MS Sans Serif", 11, false, vcl::clBlack},
    {"MS Sans Serif", 13, false, vcl::clWhite},
    {"MS Sans Serif", 13, true, vcl::clNavy},
    {"MS Sans Serif", 16, true, vcl::clNavy},
};

TEST(DesignedFont, LiberationSansIsTakenAsItIs)
{
    if (!QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"))) GTEST_SKIP() << "no Liberation Sans";
    for (const vcl::TFont& f : kDesigned) {
        const QFont font = vcl::qt::ToQFont(f);
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans")) << f.Height;
        EXPECT_EQ(font.stretch(), QFont::AnyStretch) << f.Height << (f.Bold ? " bold" : "");
        EXPECT_EQ(font.wordSpacing(), 0) << f.Height << (f.Bold ? " bold" : "");
    }
}

TEST(DesignedFont, OtherFacesKeepTheirOwnWidth)
{
    const QFont font = vcl::qt::ToQFont({"DejaVu Sans", 13, true, vcl::clNavy});
    EXPECT_EQ(font.stretch(), QFont::AnyStretch);
    EXPECT_EQ(font.wordSpacing(), 0);
}

// A text that the font makes too wide for its box is narrowed until it fits;
// one that fits keeps the font.
TEST(FitText, NarrowsOnlyWhatDoesNotFit)
{
    const QFont font = vcl::qt::ToQFont({"MS Sans Serif", 16, true, vcl::clNavy});
    const QString text = QString::fromUtf8("Яйчейка номер");
    const int width = QFontMetrics(font).horizontalAdvance(text);
    EXPECT_EQ(vcl::qt::FitText(font, text, width), font);
    EXPECT_EQ(vcl::qt::FitText(font, text, width + 10), font);
    for (const int box : {width - 1, width * 9 / 10, width * 3 / 4}) {
        const QFont fitted = vcl::qt::FitText(font, text, box);
        EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(text), box) << box;
        EXPECT_EQ(fitted.pixelSize(), font.pixelSize()) << "the height stays";
        EXPECT_GT(QFontMetrics(fitted).horizontalAdvance(text), box * 9 / 10) << "narrowed no more than needed";
    }
}

} // namespace
