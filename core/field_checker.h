#pragma once
// The field checker every calculator runs on each input box before reading it as a number.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velandra {

// Shows one modal message and returns when the user has dismissed it.
class MessageShower {
public:
    virtual ~MessageShower() = default;
    virtual void showMessage(const std::string& text) = 0;
};

enum class FieldVerdict { Accepted, Missing, Invalid };

// Longest field text the checker examines; a longer one is refused as invalid.
inline constexpr std::size_t kMaxFieldLength = 32766;

// Accepted: non-empty, at most kMaxFieldLength characters, only digits and "e.E-+".
FieldVerdict classifyFieldText(std::string_view text);

// The state shared by all calculators of one program while they check their fields.
// Texts are UTF-8; any non-ASCII character is outside the accepted set, so lengths
// of accepted texts are the same in bytes as in characters.
struct Module1 {
    std::string MissingText;
    std::string InvalidText;
    std::string FieldText;
    std::int16_t FieldError = 0;

    // Shows MissingText or InvalidText when `text` is refused and sets FieldError to 1.
    void CheckField(const std::string& text, MessageShower& shower);
};

} // namespace velandra
