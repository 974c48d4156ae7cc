#include "numbers.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace velandra {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

struct LeadingPart {
    bool negative = false;
    std::string_view unsignedText; // mantissa and exponent, without the leading sign
    std::string_view mantissa;
    std::string_view exponentDigits; // empty when there is no valid exponent
    bool negativeExponent = false;
    bool hasDigit = false;
};

LeadingPart scanLeadingPart(std::string_view text)
{
    LeadingPart part;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        part.negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            part.hasDigit = true;
        else if (text[i] == '.' && !seenPoint)
            seenPoint = true;
        else
            break;
    }
    part.mantissa = text.substr(mantissaStart, i - mantissaStart);
    std::size_t end = i;
    if (part.hasDigit && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            part.negativeExponent = text[j] == '-';
            ++j;
        }
        std::size_t k = j;
        while (k < text.size() && isDigit(text[k]))
            ++k;
        if (k > j) {
            part.exponentDigits = text.substr(j, k - j);
            end = k;
        }
    }
    part.unsignedText = text.substr(mantissaStart, end - mantissaStart);
    return part;
}

// Decimal exponent of the leading significant digit; only used to tell overflow from underflow.
long long decimalMagnitude(const LeadingPart& part)
{
    const std::size_t point = part.mantissa.find('.');
    const std::size_t pointPos = point == std::string_view::npos ? part.mantissa.size() : point;
    const std::size_t first = part.mantissa.find_first_of("123456789");
    long long magnitude =
        first < pointPos ? static_cast<long long>(pointPos - first) - 1 : -static_cast<long long>(first - pointPos);
    long long exponent = 0;
    for (char c : part.exponentDigits) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > 1'000'000'000)
            break; // far beyond any double either way
    }
    return magnitude + (part.negativeExponent ? -exponent : exponent);
}

} // namespace

FieldNumber readLeadingNumber(std::string_view text)
{
    const LeadingPart part = scanLeadingPart(text);
    if (!part.hasDigit)
        return {};
    double magnitude = 0.0;
    const char* first = part.unsignedText.data();
    const char* last = first + part.unsignedText.size();
    const auto [ptr, ec] = std::from_chars(first, last, magnitude, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (decimalMagnitude(part) > 0)
            return {0.0, true};
        magnitude = 0.0;
    }
    return {part.negative ? -magnitude : magnitude, false};
}

[[gnu::noinline]] void clearArithmeticFlags()
{
    std::feclearexcept(FE_ALL_EXCEPT);
}

[[gnu::noinline]] ArithmeticFault raisedArithmeticFault()
{
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (raised & FE_INVALID)
        return ArithmeticFault::InvalidOperation;
    if (raised & FE_DIVBYZERO)
        return ArithmeticFault::DivisionByZero;
    if (raised & FE_OVERFLOW)
        return ArithmeticFault::Overflow;
    return ArithmeticFault::None;
}

std::string formatFixed(double value, int decimals, std::string_view decimalSymbol)
{
    char buffer[400]; // the largest double has 309 integer digits
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string_view text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    if (std::isfinite(value) && text.starts_with('-') && text.find_first_of("123456789") == std::string_view::npos)
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos)
        return std::string(text);
    std::string result;
    result.reserve(text.size() + decimalSymbol.size());
    result.append(text.substr(0, point)).append(decimalSymbol).append(text.substr(point + 1));
    return result;
}

std::string formatSignedFixed(double value, int decimals, std::string_view decimalSymbol)
{
    std::string text = formatFixed(value, decimals, decimalSymbol);
    return text.starts_with('-') ? text : "+" + text;
}

namespace {

// The only '.' of a text, if any, as `decimalSymbol`.
std::string withDecimalSymbol(std::string text, std::string_view decimalSymbol)
{
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        text.replace(point, 1, decimalSymbol);
    return text;
}

std::string generalText(double value, int digits)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace

std::string formatSignificant(double value, int digits, std::string_view decimalSymbol)
{
    constexpr int kMostDecimals = 12;
    if (value == 0)
        return "0";
    const int decimals =
        std::isfinite(value) ? digits - 1 - static_cast<int>(std::floor(std::log10(std::abs(value)))) : 0;
    if (!std::isfinite(value) || decimals > kMostDecimals)
        return withDecimalSymbol(generalText(value, digits), decimalSymbol);
    std::string text = formatFixed(value, std::max(decimals, 0), ".");
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.ends_with('.'))
            text.pop_back();
    }
    return withDecimalSymbol(std::move(text), decimalSymbol);
}

std::string shortestText(double value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace velandra
