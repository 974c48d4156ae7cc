#pragma once
// The choices of a "Componenti reali" view: series, tolerance, the largest output error before a part
// becomes two, the supply, and the stage's own (common mode of ponte, the inverting stage after
// linearizzato). They belong to the view: each calculator's are kept for the whole run, so closing and
// reopening a view finds them as they were.

#include "core/standard/real_parts.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

#include <string>
#include <string_view>
#include <utility>

class QComboBox;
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
    QLineEdit* addBox(const QString& name, const QString& objectName, const QString& unit, const QString& empty,
                      int row, int column);
    void remember() const;
    void showProblems();

    std::string calculatorId_;
    QComboBox* series_ = nullptr;
    QComboBox* tolerance_ = nullptr;
    QLineEdit* maxError_ = nullptr;
    QLineEdit* negative_ = nullptr;
    QLineEdit* positive_ = nullptr;
    QLineEdit* margin_ = nullptr;
    QLineEdit* commonMode_ = nullptr; // ponte only
    QLineEdit* fullScale_ = nullptr;  // linearizzato only
    QLabel* problems_ = nullptr;
    QList<std::pair<QString, QLineEdit*>> boxes_; // in the order they were added
};

// The tolerances offered, in percent, and the one a new view starts with.
inline constexpr double kTolerances[] = {0.1, 0.25, 0.5, 1, 2, 5, 10};
inline constexpr int kDefaultTolerance = 3; // 1 %

} // namespace velandra::ui
