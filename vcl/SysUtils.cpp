/*
 * Turns text into doubles under a strict grammar, integers into text, and doubles into clamped
 * integers. StrToFloat scans from left to right, keeping views of the integer, fraction and
 * exponent digits, then rebuilds them in one fixed form for from_chars. If that reports a range
 * error, the same views decide between an exception and a signed zero. The overload without a
 * separator uses the file's shared one, which SetDecimalSeparator replaces.
 */
#include "SysUtils.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

namespace vcl {

namespace {

char decimalSeparator = '.';

// Unlike std::isdigit, independent of the C locale and well defined for negative char values.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void throwNotAFloat(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

} // namespace

std::string IntToStr(long long value) { return std::to_string(value); }

char DecimalSeparator() { return decimalSeparator; }

void SetDecimalSeparator(char separator) { decimalSeparator = separator; }

double StrToFloat(const std::string& text) { return StrToFloat(text, decimalSeparator); }

double StrToFloat(const std::string& text, char sep)
{
    // The grammar is checked by hand because strtod and from_chars both accept
    // more (hex, inf, nan, a locale's separator); the checked text is then
    // rewritten in the one form from_chars reads, which rounds correctly and
    // ignores the C locale.
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && text[i] == ' ')
        ++i;
    while (end > i && text[end - 1] == ' ')
        --end;

    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    const std::size_t intBegin = i;
    while (i < end && isDigit(text[i]))
        ++i;
    // The digit views point into text rather than copying it, and are read again after a range
    // error.
    const std::string_view intDigits(text.data() + intBegin, i - intBegin);

    bool hasSeparator = false;
    std::string_view fracDigits;
    if (i < end && text[i] == sep) {
        hasSeparator = true;
        const std::size_t fracBegin = ++i;
        while (i < end && isDigit(text[i]))
            ++i;
        fracDigits = std::string_view(text.data() + fracBegin, i - fracBegin);
    }
    if (intDigits.empty() && fracDigits.empty() && !hasSeparator)
        throwNotAFloat(text);

    bool expNegative = false;
    std::string_view expDigits;
    const bool hasExponent = i < end && (text[i] == 'E' || text[i] == 'e');
    if (hasExponent) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        const std::size_t expBegin = i;
        while (i < end && isDigit(text[i]))
            ++i;
        expDigits = std::string_view(text.data() + expBegin, i - expBegin);
        if (expDigits.empty())
            throwNotAFloat(text);
    }
    // Anything left over, such as a second separator or a space between digits, is an error.
    if (i != end)
        throwNotAFloat(text);

    // With ',' as separator, "+,5E+3" becomes "0.5e3". The plus must go because from_chars rejects
    // a leading one.
    std::string canonical;
    canonical.reserve(end + 3);
    if (negative)
        canonical += '-';
    canonical += intDigits.empty() ? std::string_view("0") : intDigits;
    if (!fracDigits.empty()) {
        canonical += '.';
        canonical += fracDigits;
    }
    if (hasExponent) {
        canonical += expNegative ? "e-" : "e";
        canonical += expDigits;
    }

    double value = 0;
    const char* first = canonical.data();
    const char* last = first + canonical.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && ptr == last)
        return value;
    if (ec != std::errc::result_out_of_range)
        throwNotAFloat(text);

    // Out of range leaves the value unwritten, so tell overflow from
    // underflow by the decimal exponent of the leading significant digit.
    long long exponent = 0;
    // Digits are ignored once the exponent reaches a billion, so a long run of them cannot
    // overflow it.
    for (char c : expDigits) {
        if (exponent < 1'000'000'000)
            exponent = exponent * 10 + (c - '0');
    }
    if (expNegative)
        exponent = -exponent;
    const auto firstNonZeroInt = intDigits.find_first_not_of('0');
    // Shift to the leading significant digit: "123e400" gives 400 + 3 - 1 = 402, "0.001e-400"
    // gives -400 - 3 = -403. Digits that are all zero make the value zero whatever the exponent.
    if (firstNonZeroInt != std::string_view::npos) {
        exponent += static_cast<long long>(intDigits.size() - firstNonZeroInt) - 1;
    } else {
        const auto firstNonZeroFrac = fracDigits.find_first_not_of('0');
        if (firstNonZeroFrac == std::string_view::npos)
            return negative ? -0.0 : 0.0;
        exponent -= static_cast<long long>(firstNonZeroFrac) + 1;
    }
    // The sign is enough, since numbers out of range lie hundreds of decimal places from 1.
    // Underflow is no error: it yields a zero that keeps the sign.
    if (exponent > 0)
        throwNotAFloat(text);
    return negative ? -0.0 : 0.0;
}

long long Trunc(double value)
{
    // A cast of a value outside long long is undefined; clamp instead.
    using Limits = std::numeric_limits<long long>;
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(value))
        return 0;
    // 2^63 is one more than the largest long long and exact as a double, hence >=. The lower bound
    // -2^63 still fits, hence the strict < there.
    if (value >= 0x1p63)
        return Limits::max();
    if (value < -0x1p63)
        return Limits::min();
    return static_cast<long long>(value);
}

} // namespace vcl
