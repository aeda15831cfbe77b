/*
 * Checks how a stored tree font record becomes a QFont, comes back from one, and is put on a tree
 * widget. ToQFont reads the record's name, size or height, style flags and pitch into a font.
 * TreeFontFromQFont takes that font plus a record as a second argument, and the result must equal
 * the record, colour and charset included. ApplyTreeFont sets the widget's font and the palette's
 * text and base colours from stored colour values, and these may be plain colours or system
 * colours.
 */
#include "platform/theme/TreeFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTreeWidget>

TEST(ThemeFontTest, DefaultsKeepTheStoredNameAndUseTheSize)
{
    // A default-built record must give an 8-point font with every style flag off, and the family
    // must be the stored name even where the system lacks that face.
    const TTreeFont stored;
    const QFont font = ToQFont(stored);
    EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(font.pointSize(), 8);
    EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());
    // Where Tahoma is missing, matching still finds a font to draw with.
    EXPECT_FALSE(QFontInfo(font).family().isEmpty());
}

TEST(ThemeFontTest, SizeDecidesOverHeight)
{
    TTreeFont stored;
    // Both fields are set, and Size wins: the Height of -40 is ignored and the font is 12 points.
    stored.Height = -40;
    stored.Size = 12;
    EXPECT_EQ(ToQFont(stored).pointSize(), 12);
}

TEST(ThemeFontTest, HeightServesWhenNoSizeIsStored)
{
    TTreeFont stored;
    // With Size at 0 the Height is used instead, so -15 becomes a pixel size of 15 with the sign
    // dropped.
    stored.Size = 0;
    stored.Height = -15;
    EXPECT_EQ(ToQFont(stored).pixelSize(), 15);
}

TEST(ThemeFontTest, StyleFlagsAndFixedPitch)
{
    TTreeFont stored;
    stored.Name = QStringLiteral("Courier New");
    // Fixed pitch must set both fixedPitch and the Monospace style hint, and the flags left false
    // must stay off.
    stored.Pitch = fpFixed;
    stored.Bold = true;
    stored.StrikeOut = true;
    const QFont font = ToQFont(stored);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_FALSE(font.underline());
    EXPECT_TRUE(font.strikeOut());
    // Asks the font matching for a monospaced face where the name is missing.
    EXPECT_TRUE(font.fixedPitch());
    EXPECT_EQ(font.styleHint(), QFont::Monospace);
}

TEST(ThemeFontTest, FontDialogChoiceRoundTrips)
{
    TTreeFont chosen;
    chosen.Name = QStringLiteral("DejaVu Sans");
    chosen.Size = 12;
    chosen.Height = -16;
    chosen.Italic = true;
    chosen.Underline = true;
    chosen.Color = 0x0000FF;
    chosen.Charset = 204;
    chosen.Pitch = fpFixed;
    // Each record goes to a QFont and is read back, with that same record passed as the second
    // argument, and must compare equal; the default record is checked alongside one with every
    // field changed.
    for (const TTreeFont &stored : {TTreeFont(), chosen})
        EXPECT_TRUE(TreeFontFromQFont(ToQFont(stored), stored) == stored) << stored.Name.toStdString();
}

TEST(ThemeFontTest, TreeTakesFontColourAndBackground)
{
    QTreeWidget tree;
    TTreeFont stored;
    // 0x0000FF holds its colour in the low byte, which comes out as red (255, 0, 0); the
    // background 0xC0C0C0 comes out as (192, 192, 192).
    stored.Color = 0x0000FF;
    ApplyTreeFont(&tree, stored, 0xC0C0C0);
    EXPECT_EQ(tree.palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(tree.palette().color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_EQ(tree.font().pointSize(), 8);

    // Back to the system colours: the earlier plain colours must not stick.
    stored.Color = clWindowText;
    ApplyTreeFont(&tree, stored, clWindow);
    const QPalette system = QApplication::palette(&tree);
    EXPECT_EQ(tree.palette().color(QPalette::Text), system.color(QPalette::WindowText));
    EXPECT_EQ(tree.palette().color(QPalette::Base), system.color(QPalette::Base));
}
