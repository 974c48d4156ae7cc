#pragma once
// The choices of a "Componenti reali" view: the real-parts options of the table (core/options/option_table.h)
// that the calculator's stage takes, each with its label, unit, range and words from there. They belong to
// the view: each calculator's are kept for the whole run, so closing and reopening a view finds them as
// they were.

#include "core/options/option_table.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

#include <set>
#include <string>
#include <utility>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace velandra::ui {

class ChoicesPanel : public QGroupBox {
    Q_OBJECT

public:
    ChoicesPanel(const CalculatorDefinition& calculator, QWidget* parent);

    struct Reading {
        standard::RealPartsOptions options;
        QStringList problems; // Italian, one per choice left out because its text does not pass
    };
    Reading read() const;

    // Each choice's name (with its unit) and text as shown, in the panel's order.
    QList<std::pair<QString, QString>> texts() const;

    static void forgetAll(); // every calculator's kept choices

Q_SIGNALS:
    void changed();

private:
    // One option as the panel shows it: a list to pick from, or its boxes (two for a supply's rails).
    struct Choice {
        const options::Option* option = nullptr;
        QComboBox* list = nullptr;
        QList<QLineEdit*> boxes;
    };

    void addChoice(const options::Option& option);
    QComboBox* addList(const options::Option& option);
    QLineEdit* addBox(const options::Option& option, const QString& name, const QString& objectName);
    void place(const QString& name, QWidget* field, const QString& unit);
    bool readChoice(const Choice& choice, const std::set<options::OptionId>& given, Reading& reading) const;
    void remember() const;
    void showProblems();

    std::string calculatorId_;
    QGridLayout* grid_ = nullptr;
    int nextCell_ = 0; // two choices a row
    QList<Choice> choices_;
    QLabel* problems_ = nullptr;
};

} // namespace velandra::ui
