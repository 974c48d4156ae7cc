#include "field_checker.h"

#include <algorithm>

namespace velandra {

namespace {
bool isAccepted(char c)
{
    return (c >= '0' && c <= '9') || c == 'e' || c == '.' || c == 'E' || c == '-' || c == '+';
}
} // namespace

FieldVerdict classifyFieldText(std::string_view text)
{
    if (text.empty())
        return FieldVerdict::Missing;
    if (text.size() > kMaxFieldLength)
        return FieldVerdict::Invalid;
    return std::all_of(text.begin(), text.end(), isAccepted) ? FieldVerdict::Accepted : FieldVerdict::Invalid;
}

} // namespace velandra
