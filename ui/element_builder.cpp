/*
 * Turns a window's table of element rows into child widgets: each row gives a kind, a name, a
 * rectangle in twips, a text and a font role. Labels and result boxes are created first and
 * focusable controls after, while focus order follows each control's tab index, not creation
 * order. The first build also installs an accessibility factory that exports top-level plain
 * QWidgets with a window role. Arrow geometry and font choices for the windows are given here as
 * well.
 */
#include "ui/element_builder.h"

#include "ui/calculate_button.h"
#include "ui/diagram_box.h"
#include "ui/finer_picture.h"
#include "ui/form_label.h"
#include "ui/qt_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <limits>
#include <map>

namespace velandra::ui {

namespace {

const QColor kPink(255, 192, 192);
const QColor kTitleRed(255, 0, 0);

QRect pixelRect(const ElementRow& row)
{
    return {twipsToPixels(row.left), twipsToPixels(row.top), twipsToPixels(row.width), twipsToPixels(row.height)};
}

// Result boxes count as labels: they are QLabels and take no focus, so chainTabOrder skips them.
bool isLabel(ElementKind kind)
{
    switch (kind) {
    case ElementKind::HeadingLabel:
    case ElementKind::FieldLabel:
    case ElementKind::UnitLabel:
    case ElementKind::NoteLabel:
    case ElementKind::TitleLabel:
    case ElementKind::ResultBox: return true;
    default: return false;
    }
}

void setBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const ElementRow& row)
{
    // Result boxes keep Qt's own drawing, for their centred numbers; fixed texts wrap at blanks.
    QLabel* label = row.kind == ElementKind::ResultBox ? new QLabel(toQString(row.text), parent)
                                                       : new FormLabel(toQString(row.text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true); // opaque, as a neighbour's text must not show through
    label->setFocusPolicy(Qt::NoFocus);
    // Titles change the text colour, WindowText, to red; result boxes change the background,
    // Window, to pink and centre vertically with a 4-pixel indent.
    if (row.kind == ElementKind::TitleLabel)
        setBackground(label, QPalette::WindowText, kTitleRed);
    if (row.kind == ElementKind::ResultBox) {
        setBackground(label, QPalette::Window, kPink);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setIndent(4);
    }
    return label;
}

QLineEdit* makeInputBox(QWidget* parent)
{
    // A box takes any text, however long; Qt would cut a paste at 32,767 characters without a word,
    // and the length check of the calculation is what must answer an overlong text.
    auto* box = new QLineEdit(parent);
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

QWidget* makeControl(QWidget* parent, const ElementRow& row)
{
    switch (row.kind) {
    case ElementKind::InputBox: return makeInputBox(parent); // its window fills in the example text
    case ElementKind::CalculateButton: {
        auto* button = new CalculateButton(toQString(row.text), parent);
        button->setAutoDefault(false); // Enter in a box must not calculate
        // StrongFocus lets the button take focus by click as well as by Tab, so Enter can then
        // press it.
        button->setFocusPolicy(Qt::StrongFocus);
        setBackground(button, QPalette::Button, kPink);
        return button;
    }
    case ElementKind::OptionButton: return new QRadioButton(toQString(row.text), parent);
    case ElementKind::DiagramBox: return new DiagramBox(toQString(row.text), parent);
    // Every other kind, result boxes included, becomes a label.
    default: return makeLabel(parent, row);
    }
}

void chainTabOrder(QWidget& window, const WindowTable& table)
{
    // The map orders controls by tabIndex, so indices 3, 1, 2 chain 1, 2, 3 and index 1 gets the
    // first focus; two rows with one tabIndex keep only the later.
    std::map<int, QWidget*> focusable;
    for (const ElementRow& row : table.elements)
        if (!isLabel(row.kind))
            focusable[row.tabIndex] = window.findChild<QWidget*>(toQString(row.name));
    QWidget* previous = nullptr;
    for (const auto& [index, widget] : focusable) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    if (!focusable.empty())
        focusable.begin()->second->setFocus();
}

// The windows are plain QWidgets, which Qt exports with the role of a client area ("filler", an anonymous
// panel to a screen reader); with the role of a window ("frame") they are announced as windows, by title.
QAccessibleInterface* accessibleWindow(const QString& className, QObject* object)
{
    // Only widgets of the exact class QWidget that are top-level; returning null leaves every
    // other object to Qt's usual handling.
    if (className == QLatin1String("QWidget") && object && object->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(object);
        if (widget->isWindow())
            return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

} // namespace

std::array<QLine, 3> arrowLines(ArrowTip tip)
{
    // Three lines in twips meeting at the tip, pointing right: with the tip at (1000, 500) the
    // shaft starts at (520, 500) and the barbs at (880, 380) and (880, 620).
    return {QLine(tip.x - 480, tip.y, tip.x, tip.y), QLine(tip.x - 120, tip.y - 120, tip.x, tip.y),
            QLine(tip.x, tip.y, tip.x - 120, tip.y + 120)};
}

QFont fontFor(FontSpec spec)
{
    QFont font;
    // The first installed family of the list is used; the size is set in pixels, so text keeps
    // step with the pixel layout.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(spec.pixelSize);
    font.setBold(spec.bold);
    return font;
}

FontSpec fontSpecFor(const ElementRow& row, FontSpec windowFont)
{
    // An explicit role in the row wins; only OfKind falls through to a choice by element kind.
    switch (row.font) {
    case FontRole::Window: return windowFont;
    case FontRole::SmallBold: return kSmallBold;
    case FontRole::MediumBold: return kMediumBold;
    case FontRole::LargeBold: return kLargeBold;
    case FontRole::OfKind: break;
    }
    switch (row.kind) {
    case ElementKind::HeadingLabel:
    case ElementKind::TitleLabel:
    case ElementKind::OptionButton: return kLargeBold;
    case ElementKind::NoteLabel:
    case ElementKind::DiagramBox: return windowFont;
    default: return kSmallBold;
    }
}

const QIcon& windowIcon()
{
    // Made once, on first use, and shared by every window.
    static const QIcon icon = applicationIcon();
    return icon;
}

void buildWindow(QWidget& window, const WindowTable& table)
{
    // A function-local static initializer runs once, so the factory is installed on the first
    // build only; the comma expression merely yields true for the flag.
    static const bool windowRoleInstalled = (QAccessible::installFactory(accessibleWindow), true);
    (void)windowRoleInstalled;
    window.setObjectName(toQString(table.name));
    window.setWindowTitle(toQString(table.caption));
    window.setWindowIcon(windowIcon());
    window.setFont(fontFor(table.windowFont));
    window.resize(twipsToPixels(table.clientWidth), twipsToPixels(table.clientHeight));

    std::vector<const ElementRow*> rows;
    for (const ElementRow& row : table.elements)
        rows.push_back(&row);
    // Labels move ahead of controls while keeping table order within each group, so labels are
    // created first and thus stack beneath the controls.
    std::stable_partition(rows.begin(), rows.end(), [](const ElementRow* row) { return isLabel(row->kind); });
    for (const ElementRow* row : rows) {
        QWidget* element = makeControl(&window, *row);
        element->setObjectName(toQString(row->name));
        element->setGeometry(pixelRect(*row));
        element->setFont(fontFor(fontSpecFor(*row, table.windowFont)));
    }
    // Runs after every element exists, because it looks them up by name.
    chainTabOrder(window, table);
}

} // namespace velandra::ui
