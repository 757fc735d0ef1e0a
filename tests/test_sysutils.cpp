/*
 * Checks text-to-double conversion, integer formatting and truncation in the vcl library. A table
 * of patterns runs once per decimal separator: each pattern is turned into concrete text,
 * converted, and compared with a value or an expected EConvertError. Further tests cover what that
 * table can't show, such as the sign of zero, the quoted error text and the stored separator that
 * the one-argument StrToFloat uses.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

using vcl::StrToFloat;

namespace {

struct FloatCase {
    std::string_view text; // '#' stands for the separator under test, '~' for the other one
    std::optional<double> value; // nullopt: the conversion fails
};

// Blanks may surround a number but not split it, and a bare separator counts as zero where a bare
// sign or exponent fails. Out-of-range magnitudes differ by direction: 1e-400 gives 0, while 1e400
// is an error.
const FloatCase kFloatCases[] = {
    {"10", 10},
    {" 21 ", 21},
    {"   7", 7},
    {"+21", 21},
    {"-3", -3},
    {"-0", 0},
    {"10#5", 10.5},
    {"#", 0},
    {"-#", 0},
    {"+#", 0},
    {"5#", 5},
    {"#5", 0.5},
    {"-#25", -0.25},
    {"#e5", 0},
    {"1e3", 1000},
    {"1E+3", 1000},
    {"1e-3", 1e-3},
    {"2#5e1", 25},
    {"0#1", 0.1},
    {"9007199254740993", 9007199254740992.0}, // halfway: rounds to even
    {"1#7976931348623157e308", std::numeric_limits<double>::max()},
    {"5e-324", std::numeric_limits<double>::denorm_min()},
    {"1e-400", 0},
    {"-1e-400", 0},
    {"0e999999999999999999999", 0},
    {"1e400", std::nullopt},
    {"-1#8e308", std::nullopt},
    {"1e999999999999999999999", std::nullopt},
    {"1e", std::nullopt},
    {"1e+", std::nullopt},
    {"e5", std::nullopt},
    {"#e", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"1 0", std::nullopt},
    {"- 1", std::nullopt},
    {"1 e3", std::nullopt},
    {"0x10", std::nullopt},
    {"inf", std::nullopt},
    {"nan", std::nullopt},
    {"10~5", std::nullopt},
    {"1~000", std::nullopt},
    {"1#2#3", std::nullopt},
    {"1e3#5", std::nullopt},
    {"++1", std::nullopt},
    {"1e+-3", std::nullopt},
    {"\t5", std::nullopt},
    {"5\n", std::nullopt},
    {"\xD9\xA1\xD9\xA2", std::nullopt}, // Arabic-Indic one, two
    {"\xEF\xBC\x91\xEF\xBC\x92", std::nullopt}, // fullwidth one, two
    {"1\xC2\xA0", std::nullopt}, // no-break space
    {std::string_view("1\0", 2), std::nullopt},
};

// With sep ',' the pattern "10~5" becomes "10.5", and with '.' it becomes "10,5", so the wrong
// separator is tried both ways. The view's length is kept, so the "1\0" case still ends in its
// NUL.
std::string withSeparator(std::string_view pattern, char sep)
{
    std::string text(pattern);
    for (char& c : text) {
        if (c == '#')
            c = sep;
        else if (c == '~')
            c = sep == '.' ? ',' : '.';
    }
    return text;
}

void expectConversion(const std::string& text, char sep, std::optional<double> expected)
{
    SCOPED_TRACE("text \"" + text + "\", separator '" + sep + "'");
    if (expected) {
        // Exact comparison, but -0.0 equals 0.0, so a lost sign passes here.
        EXPECT_EQ(StrToFloat(text, sep), *expected);
        return;
    }
    try {
        const double value = StrToFloat(text, sep);
        ADD_FAILURE() << "converted to " << value;
    } catch (const vcl::EConvertError& e) {
        // This compares the whole message, including text after an embedded NUL, where the
        // C-string check below stops.
        EXPECT_EQ(e.Message(), "'" + text + "' is not a valid floating point value");
        EXPECT_STREQ(e.what(), e.Message().c_str());
    }
}

} // namespace

TEST(StrToFloat, AcceptsExactlyTheNumberGrammarWithEitherSeparator)
{
    for (char sep : {'.', ','}) {
        for (const FloatCase& c : kFloatCases)
            expectConversion(withSeparator(c.text, sep), sep, c.value);
    }
}

TEST(StrToFloat, TextWithASeparatorOnlyConvertsWithThatSeparator)
{
    expectConversion("1,000", '.', std::nullopt);
    expectConversion("1,000", ',', 1.0);
    expectConversion("10.5", ',', std::nullopt);
    expectConversion("10.5", '.', 10.5);
}

TEST(StrToFloat, KeepsTheSignOfZeroAndOfUnderflow)
{
    // signbit is needed because == can't tell the two zeros apart.
    EXPECT_TRUE(std::signbit(StrToFloat("-0", '.')));
    EXPECT_TRUE(std::signbit(StrToFloat("-1e-400", '.')));
    EXPECT_FALSE(std::signbit(StrToFloat("1e-400", '.')));
}

TEST(StrToFloat, ErrorIsAVclExceptionQuotingTheWholeText)
{
    try {
        StrToFloat("  12 abc  ", '.');
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "'  12 abc  ' is not a valid floating point value");
    }
}

TEST(StrToFloat, FollowsTheDecimalSeparatorSetting)
{
    EXPECT_EQ(vcl::DecimalSeparator(), '.');
    EXPECT_EQ(StrToFloat("10.5"), 10.5);
    EXPECT_THROW(StrToFloat("10,5"), vcl::EConvertError);

    vcl::SetDecimalSeparator(',');
    EXPECT_EQ(vcl::DecimalSeparator(), ',');
    EXPECT_EQ(StrToFloat("10,5"), 10.5);
    EXPECT_THROW(StrToFloat("10.5"), vcl::EConvertError);

    // The setting outlives this test, so '.' is put back for whatever runs next in the process.
    vcl::SetDecimalSeparator('.');
    EXPECT_EQ(StrToFloat("10.5"), 10.5);
}

TEST(IntToStr, WritesPlainDecimal)
{
    EXPECT_EQ(vcl::IntToStr(0), "0");
    EXPECT_EQ(vcl::IntToStr(351), "351");
    EXPECT_EQ(vcl::IntToStr(-42), "-42");
    // The lowest value has no positive counterpart in long long, so negating before formatting
    // would overflow.
    EXPECT_EQ(vcl::IntToStr(LLONG_MIN), "-9223372036854775808");
}

TEST(Trunc, RoundsTowardZero)
{
    EXPECT_EQ(vcl::Trunc(2.9), 2);
    EXPECT_EQ(vcl::Trunc(-2.9), -2);
    EXPECT_EQ(vcl::Trunc(-0.5), 0);
    EXPECT_EQ(vcl::Trunc(1000.0), 1000);
    // A double holds this half exactly; rounding down would give -1000000000000001 instead.
    EXPECT_EQ(vcl::Trunc(-1e15 - 0.5), -1000000000000000LL);
}
