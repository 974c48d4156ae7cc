#include "core/standard/number_text.h"

#include "core/numbers.h"

#include <charconv>

namespace velandra::standard {
namespace {

// std::to_chars ignores the C locale, which a Qt program may have changed.
std::string chars(double value, std::chars_format format, int precision)
{
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string shortText(double value, std::string_view decimal)
{
    std::string text = formatFixed(value, 4, ".");
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.ends_with('.'))
            text.pop_back();
    }
    const auto dot = text.find('.');
    if (dot != std::string::npos)
        text.replace(dot, 1, decimal);
    return text;
}

std::string plainText(double value)
{
    // Adding zero turns -0 into 0.
    return chars(value + 0.0, std::chars_format::general, 10);
}

std::string spiceText(double value)
{
    return chars(value + 0.0, std::chars_format::general, 12);
}

} // namespace velandra::standard
