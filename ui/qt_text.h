#pragma once
// The core speaks UTF-8 string views; Qt speaks QString.

#include <QString>

#include <string_view>

namespace velandra::ui {

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace velandra::ui
