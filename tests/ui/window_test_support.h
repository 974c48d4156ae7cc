#pragma once
// What every window test shares: the application set up as main() sets it up, and a watch on the
// program's modal messages that fails a test when a message shows up that the test did not read.

#include "ui/message_box.h"

#include "ui/qt_text.h"
#include <QApplication>
#include <QObject>
#include <QStringList>

#include <QStyleFactory>
#include <QTest>

#include <string_view>
#include <utility>

namespace velandra::test {

using ui::toQString;

// The look main() picks, so sizes measured here are the sizes users see.
inline void prepareApplication()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
}

// Messages go to a list instead of a modal box. take() hands the test what was shown so far.
class MessageWatch {
public:
    void install()
    {
        messages_.clear();
        ui::setMessageHook([this](const QString& text) { messages_.append(text); });
    }
    void uninstall() { ui::setMessageHook({}); }
    QStringList take() { return std::exchange(messages_, {}); }

private:
    QStringList messages_;
};

// Base of the test classes that drive windows: any message left unread at the end of a test
// function fails it, so a stray message (a press that should not have calculated, a second
// message after the first) never passes unnoticed.
class MessageCheckedTest : public QObject {
    Q_OBJECT

protected:
    MessageWatch messages;

private slots:
    void init() { messages.install(); }
    void cleanup()
    {
        const QStringList unread = messages.take();
        messages.uninstall();
        QVERIFY2(unread.isEmpty(),
                 qPrintable(QStringLiteral("unexpected message(s): ") + unread.join(QStringLiteral(" | "))));
    }
};

} // namespace velandra::test
