#include "ui/real_parts/choices.h"

#include "core/standard/stage.h"

#include "core/field_checker.h"
#include "core/numbers.h"
#include "core/standard/number_text.h"
#include "core/standard/option_ranges.h"
#include "core/standard/series.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <cmath>
#include <map>
#include <optional>

namespace velandra::ui {

namespace {

struct Remembered {
    int series = static_cast<int>(standard::Series::E24);
    int tolerance = kDefaultTolerance;
    QString maxError, negative, positive, margin;
    QString commonMode = QString::fromStdString(shortestText(standard::kDefaultCommonMode));
    QString fullScale;
};

std::map<std::string, Remembered>& remembered()
{
    static std::map<std::string, Remembered> byCalculator;
    return byCalculator;
}

QString decimalText(double value)
{
    return QString::fromStdString(shortestText(value)).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// A choice's number, read by the rule of the calculator boxes ("." as decimal point, exponents allowed);
// blanks around it are forgiven, as the text is the view's own and no press reads it.
struct ChoiceNumber {
    bool empty = true;
    std::optional<double> value; // none when the text does not pass; infinite beyond the doubles
};

ChoiceNumber readChoice(const QLineEdit* box)
{
    const std::string text = box->text().trimmed().toStdString();
    if (text.empty())
        return {};
    if (classifyFieldText(text) != FieldVerdict::Accepted)
        return {false, std::nullopt};
    const FieldNumber number = readLeadingNumber(text);
    if (number.overflow || !std::isfinite(number.value)) // a number all the same, beyond any range
        return {false, text.front() == '-' ? -HUGE_VAL : HUGE_VAL};
    return {false, number.value};
}

QString notANumber(const QString& name)
{
    return QStringLiteral("%1: scrivi un numero con il punto come separatore decimale (ad es. 1.23, 1E-5, 5E3).")
        .arg(name);
}

// The value as the equivalent command line writes it (four decimals at most), so that the view computes
// what that line computes.
double asWritten(double value)
{
    return readLeadingNumber(standard::shortText(value, ".")).value;
}

// A choice's value within its range, as written; none, with the problem said, when it does not pass.
// `magnitude`: the range holds the value's size, its sign is free.
std::optional<double> checked(const QLineEdit* box, const QString& name, const standard::OptionRange& range,
                              QStringList& problems, bool magnitude = false)
{
    const ChoiceNumber read = readChoice(box);
    if (read.empty)
        return std::nullopt;
    if (!read.value) {
        problems << notANumber(name);
        return std::nullopt;
    }
    const double value = std::isfinite(*read.value) ? asWritten(*read.value) : *read.value;
    if (!range.contains(magnitude ? std::abs(value) : value)) {
        problems << QStringLiteral("%1: scrivi %2.")
                        .arg(name, QString::fromUtf8(range.wanted.data(), qsizetype(range.wanted.size())));
        return std::nullopt;
    }
    return value;
}

bool isEmpty(const QLineEdit* box)
{
    return box->text().trimmed().isEmpty();
}

} // namespace

void ChoicesPanel::forgetAll()
{
    remembered().clear();
}

ChoicesPanel::ChoicesPanel(const CalculatorDefinition& calculator, QWidget* parent)
    : QGroupBox(QStringLiteral("Scelte"), parent), calculatorId_(calculator.id)
{
    setObjectName(QStringLiteral("choices"));
    // Two columns of label, box and unit, so the view stays narrow enough for a small screen.
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setColumnMinimumWidth(3, 18);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);

    auto addCombo = [&](const QString& name, const QString& objectName, int row, int column) {
        auto* label = new QLabel(name + QLatin1Char(':'), this);
        auto* combo = new QComboBox(this);
        combo->setObjectName(objectName);
        combo->setAccessibleName(name);
        label->setBuddy(combo);
        grid->addWidget(label, row, column);
        grid->addWidget(combo, row, column + 1);
        connect(combo, &QComboBox::currentIndexChanged, this, &ChoicesPanel::changed);
        return combo;
    };
    series_ = addCombo(QStringLiteral("Serie"), QStringLiteral("series"), 0, 0);
    for (const std::string_view name : standard::seriesNames())
        series_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    tolerance_ = addCombo(QStringLiteral("Tolleranza"), QStringLiteral("tolerance"), 0, 4);
    for (const double percent : kTolerances)
        tolerance_->addItem(decimalText(percent) + QStringLiteral(" %"), percent);

    maxError_ = addBox(QStringLiteral("Errore massimo in uscita"), QStringLiteral("maxError"), QStringLiteral("%"),
                       QStringLiteral("vuoto: valori singoli"), 1, 0);
    maxError_->setToolTip(QStringLiteral("Oltre questo errore in uscita (in % dello span) una resistenza diventa "
                                         "una coppia di valori di serie; vuoto: solo valori singoli"));
    if (calculator.stage->commonModeMatters)
        commonMode_ =
            addBox(QStringLiteral("Tensione di modo comune"), QStringLiteral("commonMode"), QStringLiteral("V"),
                   QStringLiteral("vuoto: %1").arg(decimalText(standard::kDefaultCommonMode)), 1, 4);
    if (calculator.stage->hasInvertingStage) {
        fullScale_ = addBox(QStringLiteral("Fondo scala dello stadio invertente"), QStringLiteral("fullScale"),
                            QStringLiteral("V"), QStringLiteral("vuoto: nessuno stadio"), 1, 4);
        fullScale_->setToolTip(QStringLiteral("Uscita a fondo scala di uno stadio invertente dopo il ponte; "
                                              "vuoto: nessuno stadio"));
    }
    negative_ = addBox(QStringLiteral("Alimentazione negativa"), QStringLiteral("negativeRail"), QStringLiteral("V"),
                       QStringLiteral("vuoto: nessun controllo"), 2, 0);
    positive_ = addBox(QStringLiteral("Alimentazione positiva"), QStringLiteral("positiveRail"), QStringLiteral("V"),
                       QStringLiteral("vuoto: nessun controllo"), 2, 4);
    margin_ = addBox(QStringLiteral("Margine dalle alimentazioni"), QStringLiteral("railMargin"), QStringLiteral("V"),
                     QStringLiteral("vuoto: 0"), 3, 0);

    problems_ = new QLabel(this);
    problems_->setObjectName(QStringLiteral("choiceProblems"));
    problems_->setAccessibleName(QStringLiteral("Scelte non valide"));
    problems_->setWordWrap(true);
    problems_->setTextFormat(Qt::PlainText);
    QPalette red = problems_->palette();
    red.setColor(QPalette::WindowText, QColor(190, 0, 0));
    problems_->setPalette(red);
    problems_->hide();
    grid->addWidget(problems_, 4, 0, 1, grid->columnCount());

    // What this calculator's view last had, or the defaults.
    const Remembered kept = remembered()[calculatorId_];
    series_->setCurrentIndex(kept.series);
    tolerance_->setCurrentIndex(kept.tolerance);
    maxError_->setText(kept.maxError);
    negative_->setText(kept.negative);
    positive_->setText(kept.positive);
    margin_->setText(kept.margin);
    if (commonMode_)
        commonMode_->setText(kept.commonMode);
    if (fullScale_)
        fullScale_->setText(kept.fullScale);

    connect(this, &ChoicesPanel::changed, this, [this] {
        remember();
        showProblems();
    });
    showProblems();
}

QLineEdit* ChoicesPanel::addBox(const QString& name, const QString& objectName, const QString& unit,
                                const QString& empty, int row, int column)
{
    auto* layout = static_cast<QGridLayout*>(this->layout());
    auto* label = new QLabel(name + QLatin1Char(':'), this);
    auto* box = new QLineEdit(this);
    box->setObjectName(objectName);
    box->setAccessibleName(QStringLiteral("%1 [%2]").arg(name, unit));
    box->setAccessibleDescription(empty);
    box->setPlaceholderText(empty);
    // Room for a value such as -1000.0000; the placeholder shows whole once the view is wider.
    box->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-1000.0000")) + 16);
    label->setBuddy(box);
    layout->addWidget(label, row, column);
    layout->addWidget(box, row, column + 1);
    layout->addWidget(new QLabel(unit, this), row, column + 2);
    connect(box, &QLineEdit::textChanged, this, &ChoicesPanel::changed);
    boxes_.push_back({QStringLiteral("%1 [%2]").arg(name, unit), box});
    return box;
}

ChoicesPanel::Reading ChoicesPanel::read() const
{
    Reading reading;
    QStringList& problems = reading.problems;
    standard::RealPartsOptions& options = reading.options;
    options.series = static_cast<standard::Series>(series_->currentIndex());
    options.tolerance = tolerance_->currentData().toDouble() / 100;
    options.maxOutputError =
        checked(maxError_, QStringLiteral("Errore massimo in uscita"), standard::kMaxErrorRange, problems);

    const qsizetype before = problems.size();
    const auto negative = checked(negative_, QStringLiteral("Alimentazione negativa"), standard::kRailRange, problems);
    const auto positive = checked(positive_, QStringLiteral("Alimentazione positiva"), standard::kRailRange, problems);
    const auto margin =
        checked(margin_, QStringLiteral("Margine dalle alimentazioni"), standard::kMarginRange, problems);
    const bool supplyReadable = problems.size() == before;
    if (supplyReadable && negative && positive) {
        const double headroom = margin.value_or(0);
        if (*negative >= *positive)
            problems << QStringLiteral("Alimentazione: la negativa deve essere minore della positiva.");
        else if (*positive - headroom <= *negative + headroom)
            problems << QStringLiteral("Margine dalle alimentazioni: non lascia spazio all'uscita.");
        else
            options.supply = standard::Supply{*negative, *positive, headroom};
    } else if (supplyReadable && isEmpty(negative_) != isEmpty(positive_)) {
        problems << QStringLiteral("Alimentazione: scrivi sia la negativa sia la positiva, o lasciale vuote.");
    }

    if (commonMode_)
        options.commonMode =
            checked(commonMode_, QStringLiteral("Tensione di modo comune"), standard::kCommonModeRange, problems)
                .value_or(standard::kDefaultCommonMode);
    if (fullScale_)
        options.fullScale = checked(fullScale_, QStringLiteral("Fondo scala dello stadio invertente"),
                                    standard::kFullScaleMagnitudeRange, problems, true);
    return reading;
}

QList<std::pair<QString, QString>> ChoicesPanel::texts() const
{
    QList<std::pair<QString, QString>> texts{
        {QStringLiteral("Serie"), series_->currentText()},
        {QStringLiteral("Tolleranza [%]"), decimalText(tolerance_->currentData().toDouble())}};
    for (const auto& [name, box] : boxes_)
        texts.append({name, box->text()});
    return texts;
}

void ChoicesPanel::remember() const
{
    remembered()[calculatorId_] = {series_->currentIndex(),
                                   tolerance_->currentIndex(),
                                   maxError_->text(),
                                   negative_->text(),
                                   positive_->text(),
                                   margin_->text(),
                                   commonMode_ ? commonMode_->text() : QString(),
                                   fullScale_ ? fullScale_->text() : QString()};
}

void ChoicesPanel::showProblems()
{
    const QString text = read().problems.join(QLatin1Char('\n'));
    problems_->setText(text);
    problems_->setAccessibleDescription(text);
    problems_->setVisible(!text.isEmpty());
}

} // namespace velandra::ui
