#pragma once

#include "platform/theme/Theme.h"

#include <QFont>
#include <QString>

class QWidget;

// Pitch values as the settings file stores them.
enum TFontPitch { fpDefault = 0, fpVariable = 1, fpFixed = 2 };

// Tahoma 8 as the stored heights were taken: a character height of 11 pixels.
constexpr int DefaultTreeFontHeight = -11;

// The item tree's font as the settings file keeps it, with the values the
// tree starts with. Height is in pixels (negative: the character height
// without internal leading), Size in points; Size is applied after Height,
// so the size decides whenever it is set. Charset is kept only so that it
// is written back unchanged: Qt picks glyphs by script on its own.
struct TTreeFont {
    int Charset = 1;
    int Color = clWindowText;
    int Height = DefaultTreeFontHeight;
    QString Name = QStringLiteral("Tahoma");
    int Pitch = fpDefault;
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const TTreeFont &) const = default;
};

// The family name is kept as stored even where that font is not installed;
// Qt's font matching then picks the nearest one installed.
QFont ToQFont(const TTreeFont &font);
// The font dialog's choice as the record to store; Charset and Color are
// not part of a QFont and are taken from base.
TTreeFont TreeFontFromQFont(const QFont &font, const TTreeFont &base);
// Font, text colour and background of the tree (or any item view).
void ApplyTreeFont(QWidget *tree, const TTreeFont &font, int backgroundColor);
