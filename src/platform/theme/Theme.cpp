#include "platform/theme/Theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <iterator>

namespace {

// Palette role of each system colour number the settings can hold.
struct TSystemColor {
    int Number;
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

const TSystemColor SystemColors[] = {
    {0, QPalette::Active, QPalette::Button},            // scroll bar
    {1, QPalette::Active, QPalette::Window},            // desktop
    {2, QPalette::Active, QPalette::Highlight},         // active caption
    {3, QPalette::Active, QPalette::Mid},               // inactive caption
    {4, QPalette::Active, QPalette::Window},            // menu
    {5, QPalette::Active, QPalette::Base},              // window
    {6, QPalette::Active, QPalette::Shadow},            // window frame
    {7, QPalette::Active, QPalette::WindowText},        // menu text
    {8, QPalette::Active, QPalette::WindowText},        // window text
    {9, QPalette::Active, QPalette::HighlightedText},   // caption text
    {10, QPalette::Active, QPalette::Button},           // active border
    {11, QPalette::Active, QPalette::Button},           // inactive border
    {12, QPalette::Active, QPalette::Dark},             // application work space
    {13, QPalette::Active, QPalette::Highlight},        // highlight
    {14, QPalette::Active, QPalette::HighlightedText},  // highlight text
    {15, QPalette::Active, QPalette::Button},           // button face
    {16, QPalette::Active, QPalette::Dark},             // button shadow
    {17, QPalette::Disabled, QPalette::Text},           // grey text
    {18, QPalette::Active, QPalette::ButtonText},       // button text
    {19, QPalette::Disabled, QPalette::WindowText},     // inactive caption text
    {20, QPalette::Active, QPalette::Light},            // button highlight
    {21, QPalette::Active, QPalette::Shadow},           // 3-D dark shadow
    {22, QPalette::Active, QPalette::Midlight},         // 3-D light
    {23, QPalette::Active, QPalette::ToolTipText},      // info text
    {24, QPalette::Active, QPalette::ToolTipBase},      // info background
    {26, QPalette::Active, QPalette::Link},             // hot light
    {27, QPalette::Active, QPalette::Highlight},        // active caption gradient
    {28, QPalette::Active, QPalette::Mid},              // inactive caption gradient
    {29, QPalette::Active, QPalette::Highlight},        // menu highlight
    {30, QPalette::Active, QPalette::Window},           // menu bar
};

// A theme is Fusion with three colours: the face of bars and buttons, the
// selection and the selected text. "Default" has none of its own.
struct TTheme {
    const char *Name;
    QRgb Face;
    QRgb Selection;
    QRgb SelectedText;
};

const char *const DefaultThemeName = "Default";

const TTheme Themes[] = {
    {"OfficeXP", 0xF0EEE8, 0xC1D2EE, 0x000000}, {"Office2003", 0xD6E6FB, 0xFFD38F, 0x000000},
    {"Aluminum", 0xD4D4D4, 0x6E8BAA, 0xFFFFFF}, {"Athen", 0xE9E6D9, 0xA8C0E0, 0x000000},
    {"Stripes", 0xECE9D8, 0x316AC5, 0xFFFFFF},  {"Striped", 0xE5E5E5, 0x4A6EA9, 0xFFFFFF},
    {"Whidbey", 0xEEEEE5, 0xC1D2EE, 0x000000},  {"Professional", 0xE3EFFF, 0xFFE6A0, 0x000000},
    {"Eos", 0xE0E4EA, 0x7C95B8, 0xFFFFFF},      {"Xito", 0xEBEBEB, 0x5B86C6, 0xFFFFFF},
};

// The style and palette the platform gave the application, kept from the
// first switch so that "Default" can return to them.
struct TPlatformLook {
    QString StyleName;
    QPalette Palette;
};

const TPlatformLook &PlatformLook()
{
    static const TPlatformLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

void SetStyle(const QString &name)
{
    if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(name));
}

QPalette ThemePalette(const TTheme &theme)
{
    QPalette palette(QColor::fromRgb(theme.Face), QColor::fromRgb(theme.Face));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor::fromRgb(theme.Selection));
    palette.setColor(QPalette::HighlightedText, QColor::fromRgb(theme.SelectedText));
    return palette;
}

}  // namespace

QColor ColorFromVcl(int value, const QPalette &palette)
{
    if (value >= 0)
        return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    const int number = value & 0xFF;
    const auto found = std::find_if(std::begin(SystemColors), std::end(SystemColors),
                                    [number](const TSystemColor &c) { return c.Number == number; });
    // An unknown system colour reads as black, as the system answers it.
    return found == std::end(SystemColors) ? QColor(Qt::black) : palette.color(found->Group, found->Role);
}

int ColorToVcl(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QStringList ThemeNames()
{
    QStringList names{QString::fromLatin1(DefaultThemeName)};
    for (const TTheme &theme : Themes)
        names.append(QString::fromLatin1(theme.Name));
    return names;
}

bool ApplyTheme(const QString &name)
{
    const TPlatformLook &platform = PlatformLook();
    if (name == QLatin1String(DefaultThemeName)) {
        SetStyle(platform.StyleName);
        QApplication::setPalette(platform.Palette);
        return true;
    }
    const auto found = std::find_if(std::begin(Themes), std::end(Themes),
                                    [&name](const TTheme &t) { return name == QLatin1String(t.Name); });
    if (found == std::end(Themes))
        return false;
    SetStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(ThemePalette(*found));
    return true;
}
