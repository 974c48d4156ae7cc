#pragma once
// What the tests of the "Componenti reali" view share: a calculator window with its view, the application
// set up for them, and a file-size limit that makes a write fail as on a full disk.

#include "ui/calculator_form.h"
#include "ui/real_parts/real_parts_view.h"
#include "ui/real_parts_opener.h"
#include "ui/window_tables.h"
#include "window_test_support.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

namespace velandra::test {

// The application as the view tests need it: C locale, the view's library from the build tree.
inline void prepareRealPartsTests()
{
    prepareApplication();
    QLocale::setDefault(QLocale::c());
    ui::setRealPartsLibraryDir(QStringLiteral(VELANDRA_REAL_PARTS_BUILD_DIR));
}

// One calculator window, shown and active, by its slot (0 corrente .. 3 linearizzato). Its view, once
// opened, goes with it. Unless told to keep them, the views' choices start as in a new run.
class OpenWindow {
public:
    explicit OpenWindow(int slot, bool keepChoices = false)
        : form_(*ui::calculatorWindowTables()[static_cast<std::size_t>(slot)])
    {
        if (!keepChoices)
            ui::RealPartsView::forgetChoices();
        form_.show();
    }

    bool ready() { return QTest::qWaitForWindowActive(&form_); }
    ui::CalculatorForm& form() { return form_; }
    // A box of the window, else a choice of the view.
    QLineEdit* box(const QString& name)
    {
        auto* edit = form_.findChild<QLineEdit*>(name);
        return edit || !view() ? edit : view()->findChild<QLineEdit*>(name);
    }

    ui::RealPartsView* view() { return qobject_cast<ui::RealPartsView*>(form_.realPartsView()); }
    ui::RealPartsView* open()
    {
        form_.openRealParts();
        return view();
    }

    // Types into a box as a user does: all of it selected, then the new text key by key.
    void type(const QString& boxName, const QString& text)
    {
        QLineEdit* edit = box(boxName);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

private:
    ui::CalculatorForm form_;
};

// The process's file-size limit lowered to `bytes` while it lives, so a write beyond it fails as on a full
// disk (EFBIG, with the signal that would end the process ignored); the old limit and handler come back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lowered{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*handler_)(int) = nullptr;
};

} // namespace velandra::test
