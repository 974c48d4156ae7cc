#include "ui/real_parts/choices.h"

#include "core/standard/stage_adapters.h"

#include "core/field_checker.h"
#include "core/numbers.h"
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
    std::optional<double> value; // none when the text does not pass
};

ChoiceNumber readChoice(const QLineEdit* box)
{
    const std::string text = box->text().trimmed().toStdString();
    if (text.empty())
        return {};
    if (classifyFieldText(text) != FieldVerdict::Accepted)
        return {false, std::nullopt};
    const FieldNumber number = readLeadingNumber(text);
    if (number.overflow || !std::isfinite(number.value))
        return {false, std::nullopt};
    return {false, number.value};
}

QString notANumber(const QString& name)
{
    return QStringLiteral("%1: scrivi un numero con il punto come separatore decimale (ad es. 1.23, 1E-5, 5E3).")
        .arg(name);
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
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setColumnMinimumWidth(3, 18);
    grid->setColumnMinimumWidth(7, 18);

    auto addCombo = [&](const QString& name, const QString& objectName, int column) {
        auto* label = new QLabel(name + QLatin1Char(':'), this);
        auto* combo = new QComboBox(this);
        combo->setObjectName(objectName);
        combo->setAccessibleName(name);
        label->setBuddy(combo);
        grid->addWidget(label, 0, column);
        grid->addWidget(combo, 0, column + 1);
        connect(combo, &QComboBox::currentIndexChanged, this, &ChoicesPanel::changed);
        return combo;
    };
    series_ = addCombo(QStringLiteral("Serie"), QStringLiteral("series"), 0);
    for (const std::string_view name : standard::seriesNames())
        series_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    tolerance_ = addCombo(QStringLiteral("Tolleranza"), QStringLiteral("tolerance"), 4);
    for (const double percent : kTolerances)
        tolerance_->addItem(decimalText(percent) + QStringLiteral(" %"), percent);

    maxError_ = addBox(QStringLiteral("Errore massimo in uscita"), QStringLiteral("maxError"), QStringLiteral("%"),
                       QStringLiteral("vuoto: valori singoli"), 0, 8);
    maxError_->setToolTip(QStringLiteral("Oltre questo errore in uscita (in % del campo) una resistenza diventa "
                                         "una coppia di valori di serie; vuoto: solo valori singoli"));
    negative_ = addBox(QStringLiteral("Alimentazione negativa"), QStringLiteral("negativeRail"), QStringLiteral("V"),
                       QStringLiteral("vuoto: nessun controllo"), 1, 0);
    positive_ = addBox(QStringLiteral("Alimentazione positiva"), QStringLiteral("positiveRail"), QStringLiteral("V"),
                       QStringLiteral("vuoto: nessun controllo"), 1, 4);
    margin_ = addBox(QStringLiteral("Margine dalle alimentazioni"), QStringLiteral("railMargin"), QStringLiteral("V"),
                     QStringLiteral("vuoto: 0"), 1, 8);
    if (calculator.stage->commonModeMatters)
        commonMode_ =
            addBox(QStringLiteral("Tensione di modo comune"), QStringLiteral("commonMode"), QStringLiteral("V"),
                   QStringLiteral("vuoto: %1").arg(decimalText(standard::kDefaultCommonMode)), 2, 0);
    if (calculator.stage->hasInvertingStage) {
        fullScale_ = addBox(QStringLiteral("Fondo scala dello stadio invertente"), QStringLiteral("fullScale"),
                            QStringLiteral("V"), QStringLiteral("vuoto: nessuno stadio"), 2, 0);
        fullScale_->setToolTip(QStringLiteral("Uscita a fondo scala di uno stadio invertente dopo il ponte; "
                                              "vuoto: nessuno stadio"));
    }

    problems_ = new QLabel(this);
    problems_->setObjectName(QStringLiteral("choiceProblems"));
    problems_->setWordWrap(true);
    problems_->setTextFormat(Qt::PlainText);
    QPalette red = problems_->palette();
    red.setColor(QPalette::WindowText, QColor(190, 0, 0));
    problems_->setPalette(red);
    problems_->hide();
    grid->addWidget(problems_, 3, 0, 1, grid->columnCount());
    grid->setColumnStretch(grid->columnCount(), 1);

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
    box->setMinimumWidth(fontMetrics().horizontalAdvance(empty) + 16);
    label->setBuddy(box);
    layout->addWidget(label, row, column);
    layout->addWidget(box, row, column + 1);
    layout->addWidget(new QLabel(unit, this), row, column + 2);
    connect(box, &QLineEdit::textChanged, this, &ChoicesPanel::changed);
    return box;
}

ChoicesPanel::Reading ChoicesPanel::read() const
{
    Reading reading;
    standard::RealPartsOptions& options = reading.options;
    options.series = static_cast<standard::Series>(series_->currentIndex());
    options.tolerance = tolerance_->currentData().toDouble() / 100;

    const ChoiceNumber maxError = readChoice(maxError_);
    if (!maxError.empty && !maxError.value)
        reading.problems << notANumber(QStringLiteral("Errore massimo in uscita"));
    else if (maxError.value && *maxError.value <= 0)
        reading.problems << QStringLiteral("Errore massimo in uscita: scrivi un valore positivo, o lascia vuoto per "
                                           "i soli valori singoli.");
    else
        options.maxOutputError = maxError.value;

    const ChoiceNumber negative = readChoice(negative_), positive = readChoice(positive_), margin = readChoice(margin_);
    if (!negative.empty && !negative.value)
        reading.problems << notANumber(QStringLiteral("Alimentazione negativa"));
    if (!positive.empty && !positive.value)
        reading.problems << notANumber(QStringLiteral("Alimentazione positiva"));
    if (!margin.empty && !margin.value)
        reading.problems << notANumber(QStringLiteral("Margine dalle alimentazioni"));
    if (negative.value && positive.value && (margin.empty || margin.value)) {
        const double headroom = margin.value.value_or(0);
        if (*negative.value >= *positive.value)
            reading.problems << QStringLiteral("Alimentazione: la negativa deve essere minore della positiva.");
        else if (headroom < 0)
            reading.problems << QStringLiteral("Margine dalle alimentazioni: non può essere negativo.");
        else if (*positive.value - headroom <= *negative.value + headroom)
            reading.problems << QStringLiteral("Margine dalle alimentazioni: non lascia spazio all'uscita.");
        else
            options.supply = standard::Supply{*negative.value, *positive.value, headroom};
    } else if (negative.empty != positive.empty) {
        reading.problems << QStringLiteral("Alimentazione: scrivi sia la negativa sia la positiva, o lasciale vuote.");
    }

    if (commonMode_) {
        const ChoiceNumber commonMode = readChoice(commonMode_);
        if (!commonMode.empty && !commonMode.value)
            reading.problems << notANumber(QStringLiteral("Tensione di modo comune"));
        else if (commonMode.value)
            options.commonMode = *commonMode.value;
    }
    if (fullScale_) {
        const ChoiceNumber fullScale = readChoice(fullScale_);
        if (!fullScale.empty && !fullScale.value)
            reading.problems << notANumber(QStringLiteral("Fondo scala dello stadio invertente"));
        else if (fullScale.value && *fullScale.value == 0)
            reading.problems << QStringLiteral("Fondo scala dello stadio invertente: non può essere zero.");
        else
            options.fullScale = fullScale.value;
    }
    return reading;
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
    const QStringList problems = read().problems;
    problems_->setText(problems.join(QLatin1Char('\n')));
    problems_->setVisible(!problems.isEmpty());
}

} // namespace velandra::ui
