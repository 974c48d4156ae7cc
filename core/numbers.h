#pragma once
// Number rules shared by every calculator: reading a field text, the arithmetic faults
// that abandon a calculation, and writing a result text.

#include <string>
#include <string_view>

namespace velandra {

struct FieldNumber {
    double value = 0.0;
    bool overflow = false; // the leading number lies beyond the double range
};

// Value of the longest leading part of the form [sign] digits-with-one-point [e|E [sign] digits];
// "." is the decimal point whatever the locale. Texts underflowing the doubles read as zero.
FieldNumber readLeadingNumber(std::string_view text);

enum class ArithmeticFault { None, InvalidOperation, DivisionByZero, Overflow };

// Thin wrappers over the IEEE 754 flags, kept out of line so that no formula step
// can be moved across them.
void clearArithmeticFlags();
ArithmeticFault raisedArithmeticFault();

// `decimals` fixed decimals, every integer digit, no exponent, no grouping, with `decimalSymbol`
// between integer and decimals. A value that rounds to zero is written without a sign ("0.0000").
std::string formatFixed(double value, int decimals, std::string_view decimalSymbol);

// formatFixed with a sign always: "+8.25", "-2.12", "+0.00" for a value that rounds to zero.
std::string formatSignedFixed(double value, int decimals, std::string_view decimalSymbol);

// `digits` significant digits without trailing zeros ("5.49", "18.39", "750" with six), no exponent while the
// digits need at most twelve decimals; beyond that, and for infinities and NaN, the general form ("1.5e-15").
std::string formatSignificant(double value, int digits, std::string_view decimalSymbol);

// Result boxes read "0.0000".
inline constexpr int kResultDecimals = 4;

// Shortest text that reads back as the same double ("75.74999999999993").
std::string shortestText(double value);

} // namespace velandra
