#include "ui/real_parts/choices.h"

#include "core/field_checker.h"
#include "core/numbers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace velandra::ui {

namespace {

using options::Option;
using options::ValueKind;

// What a calculator's view last had, by the choice's object name.
struct Remembered {
    std::map<QString, int> lists;
    std::map<QString, QString> boxes;
};

std::map<std::string, Remembered>& remembered()
{
    static std::map<std::string, Remembered> byCalculator;
    return byCalculator;
}

QString utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString decimalText(double value)
{
    return QString::fromStdString(shortestText(value)).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// "Errore massimo in uscita [%]"; a choice without a unit goes by its name alone.
QString nameWithUnit(const QString& name, std::string_view unit)
{
    return unit.empty() ? name : QStringLiteral("%1 [%2]").arg(name, utf8(unit));
}

// A choice's number, read by the rule of the calculator boxes ("." as decimal point, exponents allowed);
// blanks around it are forgiven, as the text is the view's own and no press reads it.
struct ChoiceNumber {
    bool empty = true;
    std::optional<double> value; // none when the text does not pass; infinite beyond the doubles
};

ChoiceNumber readNumber(const QLineEdit* box)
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

// A box's value within the option's range; none, with the problem said, when it does not pass.
std::optional<double> checked(const QLineEdit* box, const Option& option, QStringList& problems)
{
    const ChoiceNumber read = readNumber(box);
    if (read.empty)
        return std::nullopt;
    const QString name = box->property("choiceName").toString();
    if (!read.value)
        problems << QStringLiteral(
                        "%1: scrivi un numero con il punto come separatore decimale (ad es. 1.23, 1E-5, 5E3).")
                        .arg(name);
    else if (!options::accepts(option, *read.value))
        problems << QStringLiteral("%1: scrivi %2.").arg(name, QString::fromStdString(options::wanted(option)));
    else
        return read.value;
    return std::nullopt;
}

// The list entry a new view starts with.
int startingEntry(const Option& option)
{
    if (option.kind == ValueKind::Series)
        return static_cast<int>(*standard::RealPartsOptions{}.series);
    return static_cast<int>(option.offeredDefault);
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
    // Two columns of label, field and unit, so the view stays narrow enough for a small screen.
    grid_ = new QGridLayout(this);
    grid_->setHorizontalSpacing(6);
    grid_->setColumnMinimumWidth(3, 18);
    grid_->setColumnStretch(1, 1);
    grid_->setColumnStretch(5, 1);
    for (const Option& option : options::optionTable())
        if (!option.label.empty() && options::appliesTo(option, calculator))
            addChoice(option);

    problems_ = new QLabel(this);
    problems_->setObjectName(QStringLiteral("choiceProblems"));
    problems_->setAccessibleName(QStringLiteral("Scelte non valide"));
    problems_->setWordWrap(true);
    problems_->setTextFormat(Qt::PlainText);
    QPalette red = problems_->palette();
    red.setColor(QPalette::WindowText, QColor(190, 0, 0));
    problems_->setPalette(red);
    problems_->hide();
    grid_->addWidget(problems_, (nextCell_ + 1) / 2, 0, 1, grid_->columnCount());

    connect(this, &ChoicesPanel::changed, this, [this] {
        remember();
        showProblems();
    });
    showProblems();
}

void ChoicesPanel::addChoice(const Option& option)
{
    Choice choice{&option, nullptr, {}};
    if (option.kind == ValueKind::Series || !option.offered.empty()) {
        choice.list = addList(option);
    } else if (option.kind == ValueKind::Rails) {
        nextCell_ += nextCell_ % 2; // the two rails side by side on a row of their own
        for (const options::RailBox& rail : options::kRailBoxes)
            choice.boxes << addBox(option, utf8(rail.label), utf8(rail.name));
    } else {
        choice.boxes << addBox(option, utf8(option.label), utf8(option.key));
    }
    choices_ << choice;
}

QComboBox* ChoicesPanel::addList(const Option& option)
{
    auto* list = new QComboBox(this);
    list->setObjectName(utf8(option.key));
    list->setAccessibleName(utf8(option.label));
    if (option.kind == ValueKind::Series)
        for (const std::string_view name : standard::seriesNames())
            list->addItem(utf8(name));
    for (const double value : option.offered)
        list->addItem(QStringLiteral("%1 %2").arg(decimalText(value), utf8(option.unit)), value);
    const auto& kept = remembered()[calculatorId_].lists;
    const auto entry = kept.find(list->objectName());
    list->setCurrentIndex(entry != kept.end() ? entry->second : startingEntry(option));
    place(utf8(option.label), list, QString());
    connect(list, &QComboBox::currentIndexChanged, this, &ChoicesPanel::changed);
    return list;
}

QLineEdit* ChoicesPanel::addBox(const Option& option, const QString& name, const QString& objectName)
{
    auto* box = new QLineEdit(this);
    const QString empty =
        QStringLiteral("vuoto: %1").arg(option.fallback ? decimalText(*option.fallback) : utf8(option.absent));
    box->setObjectName(objectName);
    box->setProperty("choiceName", name);
    box->setAccessibleName(nameWithUnit(name, option.unit));
    box->setAccessibleDescription(empty);
    box->setPlaceholderText(empty);
    box->setToolTip(utf8(option.tip));
    // Room for a value such as -1000.0000; the placeholder shows whole once the view is wider.
    box->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-1000.0000")) + 16);
    const auto& kept = remembered()[calculatorId_].boxes;
    const auto text = kept.find(objectName);
    if (text != kept.end())
        box->setText(text->second);
    else if (option.fallback) // shown, so the user sees what the stage is computed with
        box->setText(QString::fromStdString(shortestText(*option.fallback)));
    place(name, box, utf8(option.unit));
    connect(box, &QLineEdit::textChanged, this, &ChoicesPanel::changed);
    return box;
}

// The next cell of the two columns: the label, the field right of it, then the unit.
void ChoicesPanel::place(const QString& name, QWidget* field, const QString& unit)
{
    const int row = nextCell_ / 2, column = nextCell_ % 2 * 4;
    auto* label = new QLabel(name + QLatin1Char(':'), this);
    label->setBuddy(field);
    grid_->addWidget(label, row, column);
    grid_->addWidget(field, row, column + 1);
    if (!unit.isEmpty())
        grid_->addWidget(new QLabel(unit, this), row, column + 2);
    ++nextCell_;
}

ChoicesPanel::Reading ChoicesPanel::read() const
{
    Reading reading;
    std::set<options::OptionId> given;
    for (const Choice& choice : choices_)
        if (readChoice(choice, given, reading))
            given.insert(choice.option->id);
    if (const auto& supply = reading.options.supply)
        if (const auto problem = options::supplyProblem(*supply)) {
            reading.problems << QString::fromStdString(*problem);
            reading.options.supply.reset();
        }
    return reading;
}

// Puts one choice into the reading's options, or says why it is left out; true when it is put in. An option
// is left out, too, when the one it goes with is (the margin without a supply); the table lists that one first.
bool ChoicesPanel::readChoice(const Choice& choice, const std::set<options::OptionId>& given, Reading& reading) const
{
    const Option& option = *choice.option;
    standard::RealPartsOptions& options = reading.options;
    if (choice.list && option.kind == ValueKind::Series) {
        options.series = static_cast<standard::Series>(choice.list->currentIndex());
        return true;
    }
    if (choice.list) {
        options::setNumber(options, option.id, choice.list->currentData().toDouble());
        return true;
    }
    QList<std::optional<double>> values;
    const qsizetype before = reading.problems.size();
    for (const QLineEdit* box : choice.boxes)
        values << checked(box, option, reading.problems);
    if (reading.problems.size() != before || (option.needs && !given.contains(*option.needs)))
        return false;
    if (option.kind != ValueKind::Rails) {
        if (values[0])
            options::setNumber(options, option.id, *values[0]);
        return values[0].has_value();
    }
    if (values[0] && values[1]) {
        options::setRails(options, *values[0], *values[1]);
        return true;
    }
    if (values[0] || values[1])
        reading.problems
            << QStringLiteral("%1: scrivi sia la negativa sia la positiva, o lasciale vuote.").arg(utf8(option.label));
    return false;
}

QList<std::pair<QString, QString>> ChoicesPanel::texts() const
{
    QList<std::pair<QString, QString>> texts;
    for (const Choice& choice : choices_) {
        const Option& option = *choice.option;
        if (choice.list)
            texts.append({nameWithUnit(utf8(option.label), option.unit),
                          option.offered.empty() ? choice.list->currentText()
                                                 : decimalText(choice.list->currentData().toDouble())});
        for (const QLineEdit* box : choice.boxes)
            texts.append({box->accessibleName(), box->text()});
    }
    return texts;
}

void ChoicesPanel::remember() const
{
    Remembered& kept = remembered()[calculatorId_];
    for (const Choice& choice : choices_) {
        if (choice.list)
            kept.lists[choice.list->objectName()] = choice.list->currentIndex();
        for (const QLineEdit* box : choice.boxes)
            kept.boxes[box->objectName()] = box->text();
    }
}

void ChoicesPanel::showProblems()
{
    const QString text = read().problems.join(QLatin1Char('\n'));
    problems_->setText(text);
    problems_->setAccessibleDescription(text);
    problems_->setVisible(!text.isEmpty());
}

} // namespace velandra::ui
