#pragma once
// A window described as data: its elements with kinds, names, texts, rectangles in twips,
// tab order and fonts. One generic frame builds every window from such a table.

#include <string_view>
#include <vector>

namespace velandra {
struct CalculatorDefinition;
}

namespace velandra::ui {

enum class ElementKind {
    HeadingLabel, // "Dati:", "Risultati:"
    FieldLabel,   // names the quantity of the box beside it
    UnitLabel,    // " [mA]", "[V]"
    NoteLabel,    // any other fixed text
    TitleLabel,   // the main window's red title
    InputBox,
    ResultBox,
    CalculateButton,
    DiagramBox,
    OptionButton, // the main window's sensor choices
};

// Sizes in pixels at 96 dpi (8.25 pt = 11 px, 12 pt = 16 px, 13.5 pt = 18 px), so every caption keeps
// fitting its rectangle whatever the screen's dpi; high-dpi scaling enlarges whole windows instead.
struct FontSpec {
    int pixelSize;
    bool bold;
};

inline constexpr FontSpec kRegularSmall{11, false};
inline constexpr FontSpec kSmallBold{11, true};
inline constexpr FontSpec kMediumBold{16, true};
inline constexpr FontSpec kLargeBold{18, true};

enum class FontRole {
    OfKind,     // the kind's own font
    Window,     // the window's own font
    SmallBold,  // 8.25 pt bold
    LargeBold,  // 13.5 pt bold
    MediumBold, // 12 pt bold
};

struct ElementRow {
    ElementKind kind;
    std::string_view name;        // objectName
    std::string_view text;        // caption, default text, or image resource for the diagram box
    int left, top, width, height; // twips, relative to the client area
    int tabIndex;
    FontRole font = FontRole::OfKind;
    // Input box, result box, field label: the calculator variable it shows or names; -1 otherwise.
    int shows = -1;
};

// Tip of a right-pointing arrow marker, in twips; its three lines follow from the tip.
struct ArrowTip {
    int x, y;
};

struct WindowTable {
    std::string_view name;         // "Form2"
    std::string_view caption;      // window title
    int clientWidth, clientHeight; // twips
    FontSpec windowFont;           // used by elements without a font of their own
    std::vector<ElementRow> elements;
    std::vector<ArrowTip> arrows;
    const CalculatorDefinition* calculator = nullptr; // none for the main window
};

inline constexpr int kTwipsPerPixel = 15;
constexpr int twipsToPixels(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

} // namespace velandra::ui
