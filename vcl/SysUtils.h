// Run-time helpers the programs were written against: exceptions and conversions.
#pragma once
#include <stdexcept>
#include <string>

namespace vcl {

// Base of every exception the class library raises; Message() is what the
// exception display shows.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

std::string IntToStr(long long value);

// The decimal separator of the user's numeric locale (LC_NUMERIC), read once
// by the application object; '.' until then.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// Text to double: spaces around, optional sign, ASCII digits with at most one
// decimal separator (a lone separator is 0), optional exponent E/e with
// optional sign and digits. Anything else, or a number beyond the range of
// double, throws EConvertError("'<text>' is not a valid floating point value").
double StrToFloat(const std::string& text);
double StrToFloat(const std::string& text, char decimalSeparator);

// Truncation toward zero.
long long Trunc(double value);

} // namespace vcl
