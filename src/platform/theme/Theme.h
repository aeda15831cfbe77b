#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

// Colours as the settings file stores them: plain colours are 0x00BBGGRR,
// negative values name a system colour (0x80000000 + its number), which we
// take from the palette in force.
constexpr int clSystemColor = int(0x80000000u);
constexpr int clWindowText = clSystemColor + 8;
constexpr int clWindow = clSystemColor + 5;
constexpr int clBtnFace = clSystemColor + 15;
constexpr int clHighlight = clSystemColor + 13;
constexpr int clHighlightText = clSystemColor + 14;
constexpr int clGrayText = clSystemColor + 17;
constexpr int clBlack = 0x000000;
constexpr int clWhite = 0xFFFFFF;

QColor ColorFromVcl(int value, const QPalette &palette);
// Always a plain colour: a palette colour cannot be told back into its role.
int ColorToVcl(const QColor &color);

// Toolbar and menu themes by their stored names, in the order the options
// dialog offers them; "Default" is the platform's own style.
QStringList ThemeNames();
// Switches the application's style and palette to the named theme. A name
// we do not know changes nothing and answers false; the caller keeps the
// name all the same.
bool ApplyTheme(const QString &name);
