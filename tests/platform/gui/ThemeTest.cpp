/*
 * Tests the theme layer. ColorFromVcl turns a stored integer colour into a QColor: plain values
 * are read as bytes with red lowest, and system values are looked up in a given palette.
 * ColorToVcl turns plain colours back into the same integers. ApplyTheme switches the
 * application's style and palette by name and returns false, changing nothing, for a name it does
 * not know. The fixture applies "Default" after each test, so no theme leaks into the next one.
 */
#include "platform/theme/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStyle>

namespace {

// A palette in which every role we map has a colour of its own.
QPalette DistinctPalette()
{
    // Each mapped role gets a red value of its own, from 1 to 8, so a role mapped to the wrong
    // system colour shows up as the wrong number.
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(1, 0, 0));
    palette.setColor(QPalette::Base, QColor(2, 0, 0));
    palette.setColor(QPalette::Button, QColor(3, 0, 0));
    palette.setColor(QPalette::Highlight, QColor(4, 0, 0));
    palette.setColor(QPalette::HighlightedText, QColor(5, 0, 0));
    // Grey text is taken from the Disabled group's Text role, not from an active role.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(6, 0, 0));
    palette.setColor(QPalette::ButtonText, QColor(7, 0, 0));
    palette.setColor(QPalette::ToolTipBase, QColor(8, 0, 0));
    return palette;
}

// One stored value and the colour ColorFromVcl must give for it.
struct TColorCase {
    int Value;
    QColor Expected;
};

}  // namespace

TEST(ThemeColorTest, StoredValuesMapToColours)
{
    // 0x123456 traces to (0x56, 0x34, 0x12): the lowest byte is red and the third byte is blue. A
    // system offset past the mapped ones and a negative value such as -1 both fall back to black.
    const TColorCase cases[] = {
        {clBlack, QColor(0, 0, 0)},
        {clWhite, QColor(255, 255, 255)},
        {0x0000FF, QColor(255, 0, 0)},  // red is the low byte
        {0x00FF00, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {0x123456, QColor(0x56, 0x34, 0x12)},
        {clWindowText, QColor(1, 0, 0)},
        {clWindow, QColor(2, 0, 0)},
        {clBtnFace, QColor(3, 0, 0)},
        {clHighlight, QColor(4, 0, 0)},
        {clHighlightText, QColor(5, 0, 0)},
        {clGrayText, QColor(6, 0, 0)},
        {clSystemColor + 18, QColor(7, 0, 0)},  // button text
        {clSystemColor + 24, QColor(8, 0, 0)},  // tooltip background
        {clSystemColor + 25, QColor(0, 0, 0)},  // no such system colour
        {-1, QColor(0, 0, 0)},
    };
    const QPalette palette = DistinctPalette();
    for (const TColorCase &c : cases)
        EXPECT_EQ(ColorFromVcl(c.Value, palette), c.Expected) << std::hex << c.Value;
}

TEST(ThemeColorTest, StoredDefaultsAreTheExpectedConstants)
{
    // Pins the constant values themselves, so a stored setting keeps its meaning; 16777215 must
    // read as white even with an empty palette.
    EXPECT_EQ(clWindowText, -2147483640);
    EXPECT_EQ(ColorFromVcl(16777215, QPalette()), QColor(Qt::white));
}

TEST(ThemeColorTest, PlainColoursRoundTrip)
{
    // Only plain values are round-tripped, because system values turn into whatever colour the
    // palette holds.
    for (int value : {clBlack, clWhite, 0x0000FF, 0x123456, 0xC0C0C0})
        EXPECT_EQ(ColorToVcl(ColorFromVcl(value, QPalette())), value) << std::hex << value;
}

class ThemeTest : public ::testing::Test {
protected:
    // ApplyTheme changes the style and palette for the whole application, so each test ends back
    // on the default theme.
    void TearDown() override { ApplyTheme(QStringLiteral("Default")); }
};

TEST_F(ThemeTest, UnknownNameChangesNothing)
{
    ApplyTheme(QStringLiteral("Default"));
    // QPointer turns null if a theme change destroys the style, so the comparison below cannot
    // touch a dangling pointer.
    QPointer<QStyle> style = QApplication::style();
    const QPalette palette = QApplication::palette();

    EXPECT_FALSE(ApplyTheme(QStringLiteral("NoSuchTheme")));
    // An empty name is refused just like an unknown one.
    EXPECT_FALSE(ApplyTheme(QString()));

    EXPECT_EQ(QApplication::style(), style.data());
    EXPECT_EQ(QApplication::palette(), palette);
}

TEST_F(ThemeTest, EveryOfferedNameApplies)
{
    for (const QString &name : ThemeNames())
        EXPECT_TRUE(ApplyTheme(name)) << name.toStdString();
}

TEST_F(ThemeTest, NamedThemeUsesFusionAndItsSelectionColour)
{
    ASSERT_TRUE(ApplyTheme(QStringLiteral("Office2003")));
    // Named themes run on the fusion style; the two themes' highlight colours must differ, which
    // shows each theme sets its own palette.
    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));
    const QColor office2003Selection = QApplication::palette().color(QPalette::Highlight);

    ASSERT_TRUE(ApplyTheme(QStringLiteral("Aluminum")));
    EXPECT_NE(QApplication::palette().color(QPalette::Highlight), office2003Selection);
}

TEST_F(ThemeTest, DefaultReturnsToThePlatformLook)
{
    // Applied first so the baseline is the platform look, whatever an earlier test did.
    ApplyTheme(QStringLiteral("Default"));
    const QString styleName = QApplication::style()->name();
    const QPalette palette = QApplication::palette();

    ASSERT_TRUE(ApplyTheme(QStringLiteral("Stripes")));
    // Makes sure the other theme really changed the palette, otherwise the return to the default
    // below would prove nothing.
    ASSERT_NE(QApplication::palette(), palette);
    ASSERT_TRUE(ApplyTheme(QStringLiteral("Default")));

    EXPECT_EQ(QApplication::style()->name(), styleName);
    EXPECT_EQ(QApplication::palette(), palette);
}
