#pragma once

#include "platform/richtext/Decorations.h"

#include <QColor>
#include <QDialog>
#include <QTextBlockFormat>
#include <QTextTableFormat>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// OK and Cancel for a small dialog, closing it with accept and reject.
QDialogButtonBox *OkCancel(QDialog *dialog);

// Proportional line heights of the line spacing commands, in percent.
constexpr int SingleLineSpacing = 100;
constexpr int OneAndHalfLineSpacing = 150;
constexpr int DoubleLineSpacing = 200;

// Alignment, indents, spacing and line spacing of the selected paragraphs.
class TParagraphForm : public QDialog {
    Q_OBJECT
public:
    TParagraphForm(const QTextBlockFormat &current, QWidget *parent);
    // Every value the form shows, ready to merge into each paragraph.
    QTextBlockFormat ChosenFormat() const;

    QComboBox *cmbAlignment, *cmbLineSpacing;
    QDoubleSpinBox *seLeftIndent, *seRightIndent, *seFirstIndent, *seSpaceBefore, *seSpaceAfter;
};

// A grid of the characters a font has in the commonly used ranges; the one
// chosen goes into the note in that font.
class TSymbolForm : public QDialog {
    Q_OBJECT
public:
    TSymbolForm(const QFont &font, QWidget *parent);
    QString ChosenFamily() const;
    // The character of the grid's current cell; empty when none is chosen.
    QString ChosenSymbol() const;
    // Selects the cell of symbol; false when the font's grid lacks it.
    bool SelectSymbol(const QString &symbol);

    QFontComboBox *cmbFont;
    QTableWidget *SymbolGrid;

private:
    void cmbFontChange();
};

// Border width, cell padding, cell spacing and background of one table.
class TTablePropertiesForm : public QDialog {
    Q_OBJECT
public:
    TTablePropertiesForm(const QTextTableFormat &current, QWidget *parent);
    QTextTableFormat ChosenFormat() const;
    // An invalid colour leaves the table without a background.
    void SetBackground(const QColor &color);

    QDoubleSpinBox *seBorder, *seCellPadding, *seCellSpacing;
    QPushButton *btnBackground, *btnNoBackground;

private:
    void btnBackgroundClick();
    QTextTableFormat Format;
    QColor Background;
};

// The border of the selected paragraphs: its sides, width and colour.
class TParagraphBorderForm : public QDialog {
    Q_OBJECT
public:
    TParagraphBorderForm(const RichText::ParagraphBorder &current, QWidget *parent);
    // No side ticked: no border.
    RichText::ParagraphBorder ChosenBorder() const;
    void SetColor(const QColor &color);

    QCheckBox *cbTop, *cbBottom, *cbLeft, *cbRight;
    QPushButton *btnBox, *btnNone, *btnColor;
    QSpinBox *seWidth;

private:
    void btnColorClick();
    void SetSides(int sides);
    QColor Color;
};
