#include "ui/real_parts/real_parts_view.h"

#include "ui/real_parts/choices.h"
#include "ui/real_parts/report_tables.h"
#include "ui/real_parts/transfer_chart.h"

#include "core/calculate.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace velandra::ui {

namespace {

const QColor kAlarm(190, 0, 0);

RealPartsView::FileChooser& fileChooser()
{
    static RealPartsView::FileChooser chooser;
    return chooser;
}

QString& lastFolder()
{
    static QString folder = QDir::homePath();
    return folder;
}

QString decimalSymbol()
{
    return QLocale().decimalPoint();
}

QTableWidget* makeTable(const QString& name, const QString& objectName, QWidget* parent)
{
    auto* table = new QTableWidget(parent);
    table->setObjectName(objectName);
    table->setAccessibleName(name);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 10);
    // Every row and column shows: the table is as large as what it holds.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->setHighlightSections(false);
    table->setTabKeyNavigation(false); // Tab leaves the table; the arrows walk its cells
    return table;
}

QLabel* makeHeading(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setBuddy(buddy);
    return label;
}

QLabel* makeLines(const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAccessibleName(accessibleName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

void setLines(QLabel* label, const QStringList& lines)
{
    label->setText(lines.join(QLatin1Char('\n')));
    label->setVisible(!lines.isEmpty());
}

} // namespace

void RealPartsView::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

void RealPartsView::forgetChoices()
{
    ChoicesPanel::forgetAll();
}

RealPartsView::RealPartsView(const RealPartsSource& source) : source_(source)
{
    setObjectName(QStringLiteral("realParts"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Componenti reali \u2014 ") + source.window->windowTitle());
    setWindowIcon(source.window->windowIcon());
    setAccessibleName(windowTitle());

    auto* layout = new QVBoxLayout(this);
    choices_ = new ChoicesPanel(*source.calculator, this);
    layout->addWidget(choices_);

    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    design_ = new QStackedWidget(this);
    auto* tables = new QWidget(design_);
    auto* tablesLayout = new QVBoxLayout(tables);
    tablesLayout->setContentsMargins(0, 0, 0, 0);
    parts_ = makeTable(QStringLiteral("Resistenze"), QStringLiteral("parts"), tables);
    outputs_ = makeTable(QStringLiteral("Uscite"), QStringLiteral("outputs"), tables);
    tablesLayout->addWidget(makeHeading(QStringLiteral("Resistenze"), parts_, tables));
    tablesLayout->addWidget(parts_);
    tablesLayout->addWidget(makeHeading(QStringLiteral("Uscite agli estremi del campo"), outputs_, tables));
    tablesLayout->addWidget(outputs_);
    violations_ = makeLines(QStringLiteral("violations"), QStringLiteral("Alimentazione superata"), tables);
    QPalette red = violations_->palette();
    red.setColor(QPalette::WindowText, kAlarm);
    violations_->setPalette(red);
    notes_ = makeLines(QStringLiteral("notes"), QStringLiteral("Note"), tables);
    tablesLayout->addWidget(violations_);
    tablesLayout->addWidget(notes_);
    tablesLayout->addStretch(1);
    design_->addWidget(tables);

    refusal_ = makeLines(QStringLiteral("refusal"), QStringLiteral("Messaggio"), design_);
    refusal_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    refusal_->setMargin(8);
    refusal_->setMinimumWidth(380);
    QFont strong = refusal_->font();
    strong.setBold(true);
    refusal_->setFont(strong);
    refusal_->setPalette(red);
    design_->addWidget(refusal_);
    body->addWidget(design_);

    chart_ = new TransferChart(this);
    body->addWidget(chart_, 1);

    auto* actions = new QHBoxLayout;
    layout->addLayout(actions);
    saveNetlist_ = new QPushButton(QStringLiteral("Salva netlist SPICE\u2026"), this);
    saveNetlist_->setObjectName(QStringLiteral("saveNetlist"));
    saveChart_ = new QPushButton(QStringLiteral("Salva grafico\u2026"), this);
    saveChart_->setObjectName(QStringLiteral("saveChart"));
    copy_ = new QPushButton(QStringLiteral("Copia"), this);
    copy_->setObjectName(QStringLiteral("copy"));
    copy_->setToolTip(QStringLiteral("Copia le due tabelle come testo separato da tabulazioni, per un foglio di "
                                     "calcolo"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAccessibleName(QStringLiteral("Esito"));
    status_->setTextFormat(Qt::PlainText);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QPushButton* button : {saveNetlist_, saveChart_, copy_}) {
        button->setAutoDefault(false);
        actions->addWidget(button);
    }
    actions->addWidget(status_, 1);

    auto* script = new QHBoxLayout;
    layout->addLayout(script);
    commandLine_ = new QLineEdit(this);
    commandLine_->setObjectName(QStringLiteral("commandLine"));
    commandLine_->setReadOnly(true);
    commandLine_->setAccessibleName(QStringLiteral("Riga di comando equivalente"));
    auto* scriptLabel = new QLabel(QStringLiteral("Riga di comando equivalente:"), this);
    scriptLabel->setBuddy(commandLine_);
    script->addWidget(scriptLabel);
    script->addWidget(commandLine_, 1);

    connect(saveNetlist_, &QPushButton::clicked, this, [this] {
        const QString path =
            chooseFile(QStringLiteral("Salva netlist SPICE"), QString::fromUtf8(source_.calculator->id.data()) + ".cir",
                       QStringLiteral("Netlist SPICE (*.cir *.sp *.net);;Tutti i file (*)"));
        if (!path.isEmpty())
            saveNetlist(path);
    });
    connect(saveChart_, &QPushButton::clicked, this, [this] {
        const QString path =
            chooseFile(QStringLiteral("Salva grafico"), QString::fromUtf8(source_.calculator->id.data()) + ".png",
                       QStringLiteral("Immagine PNG (*.png);;Immagine SVG (*.svg)"));
        if (!path.isEmpty())
            saveChart(path);
    });
    connect(copy_, &QPushButton::clicked, this, &RealPartsView::copyTables);

    // Live: every box of the calculator window and every choice.
    for (QLineEdit* box : source_.boxes)
        connect(box, &QLineEdit::textChanged, this, &RealPartsView::refresh);
    connect(choices_, &ChoicesPanel::changed, this, &RealPartsView::refresh);
    connect(source.window, &QObject::destroyed, this, [this] {
        sourceGone_ = true;
        close();
    });

    refresh();
    // Sized to what it shows, within the screen (a 1280x720 one included).
    const QSize room = screen()->availableGeometry().size() - QSize(24, 48);
    resize(sizeHint().expandedTo(QSize(980, 600)).boundedTo(room));
}

void RealPartsView::refresh()
{
    if (sourceGone_)
        return;
    const std::vector<std::string> texts = source_.boxTexts();
    const ChoicesPanel::Reading reading = choices_->read();
    commandLine_->setText(
        QString::fromStdString(standard::equivalentCommandLine(*source_.calculator, texts, reading.options)));
    commandLine_->setCursorPosition(0);
    const PressOutcome outcome = velandra::calculate(*source_.calculator, texts, ".");
    if (!outcome.succeeded()) {
        showRefusal(QString::fromStdString(outcome.message));
        return;
    }
    standard::RealPartsReport report;
    try {
        report = standard::realParts(*source_.calculator, outcome, reading.options);
    } catch (const std::exception& why) {
        showRefusal(QStringLiteral("Con questi dati non si può costruire lo stadio con componenti reali: %1.")
                        .arg(QString::fromStdString(why.what())));
        return;
    }
    showReport(report);
}

void RealPartsView::showReport(const standard::RealPartsReport& report)
{
    report_ = report;
    const QString decimal = decimalSymbol();
    showRows(*parts_, partRows(report, decimal));
    showRows(*outputs_, outputRows(report, decimal));
    QStringList violations;
    if (report.supply)
        for (const standard::SupplyViolation& violation : report.supply->violations)
            violations << QString::fromStdString(standard::formatViolation(violation, decimal.toStdString()));
    setLines(violations_, violations);
    setLines(notes_, reportNotes(report, decimal));
    design_->setCurrentIndex(0);

    chart_->plot(report, decimal);
    saveNetlist_->setEnabled(!report.netlist.empty());
    saveNetlist_->setToolTip(report.netlist.empty() ? QString::fromStdString(report.netlistProblem) : QString());
    saveChart_->setEnabled(true);
    copy_->setEnabled(true);
}

void RealPartsView::showRefusal(const QString& message)
{
    // Nothing of the last design may be saved while it no longer follows the boxes.
    report_ = {};
    report_.netlistProblem = message.toStdString();
    refusal_->setText(message);
    refusal_->show();
    design_->setCurrentIndex(1);
    chart_->setStale(message);
    for (QPushButton* button : {saveNetlist_, saveChart_, copy_})
        button->setEnabled(false);
}

void RealPartsView::setStatus(const QString& text, bool problem)
{
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, problem ? kAlarm : QApplication::palette().color(QPalette::WindowText));
    status_->setPalette(palette);
    status_->setText(text);
}

QString RealPartsView::chooseFile(const QString& caption, const QString& suggestedName, const QString& filters)
{
    const QString suggested = QDir(lastFolder()).filePath(suggestedName);
    QString path;
    if (fileChooser()) {
        path = fileChooser()(this, caption, suggested, filters);
    } else {
        QString filter;
        path = QFileDialog::getSaveFileName(this, caption, suggested, filters, &filter);
        // A name typed without an extension takes the one of the chosen kind.
        const qsizetype star = filter.indexOf(QStringLiteral("*."));
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty() && star >= 0)
            path += filter.mid(star + 1, filter.indexOf(QRegularExpression(QStringLiteral("[ )]")), star) - star - 1);
    }
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

bool RealPartsView::saveNetlist(const QString& path)
{
    if (report_.netlist.empty()) {
        setStatus(QStringLiteral("Netlist non salvata: %1").arg(QString::fromStdString(report_.netlistProblem)), true);
        return false;
    }
    // Written under a temporary name and renamed over the old file, so a failed write leaves it as it was.
    QSaveFile file(path);
    const QByteArray text = QByteArray::fromStdString(report_.netlist);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        setStatus(
            QStringLiteral("Netlist non salvata in %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()),
            true);
        return false;
    }
    setStatus(QStringLiteral("Netlist salvata in %1").arg(QDir::toNativeSeparators(path)), false);
    return true;
}

bool RealPartsView::saveChart(const QString& path)
{
    QString error;
    if (!chart_->save(path, windowTitle(), error)) {
        setStatus(QStringLiteral("Grafico non salvato in %1: %2").arg(QDir::toNativeSeparators(path), error), true);
        return false;
    }
    setStatus(QStringLiteral("Grafico salvato in %1").arg(QDir::toNativeSeparators(path)), false);
    return true;
}

QString RealPartsView::tablesText() const
{
    return QStringLiteral("Resistenze\n") + tabSeparated(*parts_) + QStringLiteral("\nUscite\n") +
           tabSeparated(*outputs_);
}

void RealPartsView::copyTables()
{
    QApplication::clipboard()->setText(tablesText());
    setStatus(QStringLiteral("Tabelle copiate negli appunti"), false);
}

} // namespace velandra::ui
