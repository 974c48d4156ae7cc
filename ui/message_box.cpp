#include "ui/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace velandra::ui {

namespace {
MessageHook& hook()
{
    static MessageHook installed;
    return installed;
}
} // namespace

void setMessageHook(MessageHook replacement)
{
    hook() = std::move(replacement);
}

void showMessage(QWidget* parent, const QString& text)
{
    if (hook()) {
        hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kMessageTitle), text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.button(QMessageBox::Ok)->setIcon(QIcon()); // no icon anywhere in the box, not even on OK
    box.exec();
}

} // namespace velandra::ui
