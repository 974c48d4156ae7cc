#pragma once
// The one place the program shows a modal message: tests replace it to read and answer messages.

#include <QString>

#include <functional>

class QWidget;

namespace velandra::ui {

inline constexpr const char* kMessageTitle = "Dolvara1";

// Text, a single OK button, no icon, modal for the whole application; returns once dismissed.
void showMessage(QWidget* parent, const QString& text);

// While a hook is set, messages go to it instead of the screen. Pass {} to restore the real box.
using MessageHook = std::function<void(const QString& text)>;
void setMessageHook(MessageHook hook);

} // namespace velandra::ui
