/*
 * Builds the modal dialogs of the rich-text editor: paragraph format, symbol picker, table
 * properties and paragraph borders. Each constructor fills its fields from the current format it
 * is given, and after the dialog is accepted the caller reads the result through ChosenFormat,
 * ChosenSymbol/ChosenFamily or ChosenBorder. PointsBox and OkCancel are shared by all of them. The
 * colour buttons of the table and border dialogs show the colour chosen so far through a style
 * sheet, and open a QColorDialog through ShowModal.
 */
#include "editors/RichEditDialogs.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr qreal MaxIndent = 2000;  // points; wider than any page
// The symbol grid is this many columns wide; its row count follows from how many symbols the
// chosen font has.
constexpr int SymbolColumns = 16;
// The symbol grid: symbols at a readable size, in cells a little wider.
constexpr int SymbolPointSize = 14;
// With 16 columns the grid is at least 16 × 28 = 448 pixels wide.
constexpr int SymbolCellWidth = 28;
constexpr int SymbolGridMinHeight = 240;
// The largest table border and cell padding or spacing, in points.
constexpr int MaxTableBorder = 20;
constexpr int MaxCellGap = 100;

// Sets the range before the value, so QDoubleSpinBox clamps an out-of-range value: a left margin
// of 2500 pt shows as 2000 pt.
QDoubleSpinBox *PointsBox(QWidget *parent, qreal minimum, qreal maximum, qreal value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" pt"));
    box->setValue(value);
    return box;
}

// Indexed in the order of the Alignment combo box. Left and right carry AlignAbsolute, so they
// keep their side in right-to-left text.
const Qt::Alignment Alignments[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignHCenter,
                                    Qt::AlignRight | Qt::AlignAbsolute, Qt::AlignJustify};
// Indexed in the order of the Line spacing combo box; LineSpacingIndex looks values up here.
const int LineSpacings[] = {SingleLineSpacing, OneAndHalfLineSpacing, DoubleLineSpacing};

// Maps an alignment back to its combo index by testing the flags in turn; any alignment without
// the centre, right or justify bit, such as plain or leading left, shows as Left.
int AlignmentIndex(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return 1;
    if (alignment & Qt::AlignRight)
        return 2;
    if (alignment & Qt::AlignJustify)
        return 3;
    return 0;
}

// Only proportional line heights can match an entry. The height is rounded before the lookup, and
// a fixed height or an unlisted percentage shows as Single (index 0).
int LineSpacingIndex(const QTextBlockFormat &format)
{
    if (format.lineHeightType() != QTextBlockFormat::ProportionalHeight)
        return 0;
    const auto found = std::find(std::begin(LineSpacings), std::end(LineSpacings), qRound(format.lineHeight()));
    return found == std::end(LineSpacings) ? 0 : int(found - std::begin(LineSpacings));
}

// Latin, Greek, Cyrillic, punctuation, currency, letterlike, arrows,
// mathematical operators, box drawing and shapes.
const std::pair<char32_t, char32_t> SymbolRanges[] = {
    {0x21, 0x7E},     {0xA1, 0x17F},    {0x391, 0x3C9},   {0x401, 0x45F},   {0x2010, 0x2044},
    {0x20A0, 0x20BF}, {0x2100, 0x2138}, {0x2190, 0x21FF}, {0x2200, 0x22FF}, {0x2500, 0x25FF},
};

}  // namespace

// Wires OK to accept and Cancel to reject; the caller places the box in its layout.
QDialogButtonBox *OkCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// ---- TParagraphForm ----

TParagraphForm::TParagraphForm(const QTextBlockFormat &current, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TParagraphForm"));
    setWindowTitle(tr("Paragraph"));
    auto *layout = new QFormLayout(this);
    cmbAlignment = new QComboBox(this);
    cmbAlignment->addItems({tr("Left"), tr("Center"), tr("Right"), tr("Justify")});
    cmbAlignment->setCurrentIndex(AlignmentIndex(current.alignment()));
    seLeftIndent = PointsBox(this, 0, MaxIndent, current.leftMargin());
    seRightIndent = PointsBox(this, 0, MaxIndent, current.rightMargin());
    // A negative first line hangs out to the left of the paragraph.
    seFirstIndent = PointsBox(this, -MaxIndent, MaxIndent, current.textIndent());
    seSpaceBefore = PointsBox(this, 0, MaxIndent, current.topMargin());
    seSpaceAfter = PointsBox(this, 0, MaxIndent, current.bottomMargin());
    cmbLineSpacing = new QComboBox(this);
    cmbLineSpacing->addItems({tr("Single"), tr("1.5 lines"), tr("Double")});
    cmbLineSpacing->setCurrentIndex(LineSpacingIndex(current));
    layout->addRow(tr("&Alignment:"), cmbAlignment);
    layout->addRow(tr("&Left indent:"), seLeftIndent);
    layout->addRow(tr("&Right indent:"), seRightIndent);
    layout->addRow(tr("&First line:"), seFirstIndent);
    layout->addRow(tr("Space &before:"), seSpaceBefore);
    layout->addRow(tr("Space a&fter:"), seSpaceAfter);
    layout->addRow(tr("Line &spacing:"), cmbLineSpacing);
    layout->addRow(OkCancel(this));
}

QTextBlockFormat TParagraphForm::ChosenFormat() const
{
    // A fresh format holds only the fields of this dialog; the paragraph's other block properties
    // are not carried in it.
    QTextBlockFormat format;
    // currentIndex is -1 when nothing is selected; std::max keeps the array index at 0 instead of
    // reading before the array.
    format.setAlignment(Alignments[std::max(0, cmbAlignment->currentIndex())]);
    format.setLeftMargin(seLeftIndent->value());
    format.setRightMargin(seRightIndent->value());
    format.setTextIndent(seFirstIndent->value());
    format.setTopMargin(seSpaceBefore->value());
    format.setBottomMargin(seSpaceAfter->value());
    // The height is always stored as proportional, so a paragraph that had a fixed line height
    // gets a proportional one once this format is applied.
    format.setLineHeight(LineSpacings[std::max(0, cmbLineSpacing->currentIndex())],
                         QTextBlockFormat::ProportionalHeight);
    return format;
}

// ---- TSymbolForm ----

TSymbolForm::TSymbolForm(const QFont &font, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSymbolForm"));
    setWindowTitle(tr("Symbol"));
    auto *layout = new QVBoxLayout(this);
    cmbFont = new QFontComboBox(this);
    cmbFont->setCurrentFont(font);
    // The grid starts with no rows; cmbFontChange fills it.
    SymbolGrid = new QTableWidget(0, SymbolColumns, this);
    SymbolGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SymbolGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SymbolGrid->horizontalHeader()->hide();
    SymbolGrid->verticalHeader()->hide();
    SymbolGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    SymbolGrid->setMinimumSize(SymbolColumns * SymbolCellWidth, SymbolGridMinHeight);
    layout->addWidget(cmbFont);
    layout->addWidget(SymbolGrid);
    auto *buttons = OkCancel(this);
    layout->addWidget(buttons);
    connect(cmbFont, &QFontComboBox::currentFontChanged, this, Guarded([this] { cmbFontChange(); }));
    // A double-click accepts at once, with the clicked cell as the current one that ChosenSymbol
    // reads.
    connect(SymbolGrid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    // Fills the grid for the starting font; setCurrentFont ran before the connection, so it did
    // not trigger the slot.
    cmbFontChange();
}

void TSymbolForm::cmbFontChange()
{
    QFont font = cmbFont->currentFont();
    // The grid always shows symbols at 14 pt, whatever size the given font had.
    font.setPointSize(SymbolPointSize);
    const QFontMetrics metrics(font);
    SymbolGrid->clearContents();
    SymbolGrid->setFont(font);
    QStringList symbols;
    // Each range is inclusive at both ends, and only code points the font has a glyph for are
    // kept, so a font without Greek letters simply has fewer cells.
    for (const auto &[first, last] : SymbolRanges)
        for (char32_t code = first; code <= last; ++code)
            if (metrics.inFontUcs4(code))
                symbols.append(QString::fromUcs4(&code, 1));
    // Ceiling division: 100 symbols give (100 + 15) / 16 = 7 rows, the last holding 4 symbols.
    SymbolGrid->setRowCount(int((symbols.size() + SymbolColumns - 1) / SymbolColumns));
    for (int i = 0; i < symbols.size(); ++i) {
        auto *item = new QTableWidgetItem(symbols[i]);
        item->setTextAlignment(Qt::AlignCenter);
        // Symbols fill the grid row by row: symbol 17 goes to row 1, column 1.
        SymbolGrid->setItem(i / SymbolColumns, i % SymbolColumns, item);
    }
    // Selecting the first cell lets OK return a symbol without a click; a font with none of the
    // symbols leaves no current item, and ChosenSymbol then returns an empty string.
    if (!symbols.isEmpty())
        SymbolGrid->setCurrentCell(0, 0);
}

QString TSymbolForm::ChosenFamily() const
{
    return cmbFont->currentFont().family();
}

QString TSymbolForm::ChosenSymbol() const
{
    const QTableWidgetItem *item = SymbolGrid->currentItem();
    return item ? item->text() : QString();
}

// Matches the whole cell text and takes the first match; when nothing matches, the current cell
// stays as it was.
bool TSymbolForm::SelectSymbol(const QString &symbol)
{
    const QList<QTableWidgetItem *> found = SymbolGrid->findItems(symbol, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    SymbolGrid->setCurrentItem(found.constFirst());
    return true;
}

// ---- TTablePropertiesForm ----

TTablePropertiesForm::TTablePropertiesForm(const QTextTableFormat &current, QWidget *parent)
    : QDialog(parent), Format(current)
{
    setObjectName(QStringLiteral("TTablePropertiesForm"));
    setWindowTitle(tr("Table Properties"));
    auto *layout = new QFormLayout(this);
    // Border, padding and spacing are shown in points and bounded by MaxTableBorder and
    // MaxCellGap.
    seBorder = PointsBox(this, 0, MaxTableBorder, current.border());
    seCellPadding = PointsBox(this, 0, MaxCellGap, current.cellPadding());
    seCellSpacing = PointsBox(this, 0, MaxCellGap, current.cellSpacing());
    btnBackground = new QPushButton(tr("&Color..."), this);
    btnNoBackground = new QPushButton(tr("&None"), this);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(btnBackground);
    colorRow->addWidget(btnNoBackground);
    layout->addRow(tr("&Border width:"), seBorder);
    layout->addRow(tr("Cell &padding:"), seCellPadding);
    layout->addRow(tr("Cell &spacing:"), seCellSpacing);
    layout->addRow(tr("Bac&kground:"), colorRow);
    layout->addRow(OkCancel(this));
    connect(btnBackground, &QPushButton::clicked, this, Guarded([this] { btnBackgroundClick(); }));
    connect(btnNoBackground, &QPushButton::clicked, this, Guarded([this] { SetBackground({}); }));
    // A table without a background brush is shown as an invalid colour, which stands for "no
    // background" throughout this dialog.
    SetBackground(current.background().style() == Qt::NoBrush ? QColor() : current.background().color());
}

void TTablePropertiesForm::SetBackground(const QColor &color)
{
    Background = color;
    // The button shows the colour chosen so far.
    btnBackground->setStyleSheet(color.isValid() ? QStringLiteral("background-color: %1").arg(color.name())
                                                 : QString());
}

void TTablePropertiesForm::btnBackgroundClick()
{
    // When there is no background yet, the colour dialog starts at white.
    QColorDialog dialog(Background.isValid() ? Background : QColor(Qt::white), this);
    if (ShowModal(&dialog) == QDialog::Accepted)
        SetBackground(dialog.currentColor());
}

QTextTableFormat TTablePropertiesForm::ChosenFormat() const
{
    // Starts from the table's own format, so the properties this dialog does not show are kept.
    QTextTableFormat format = Format;
    format.setBorder(seBorder->value());
    // The border style is set to solid only for a border wider than zero; a zero width leaves the
    // style as it was.
    if (seBorder->value() > 0)
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(seCellPadding->value());
    format.setCellSpacing(seCellSpacing->value());
    // No background chosen clears the table's background instead of setting an invalid brush.
    if (Background.isValid())
        format.setBackground(Background);
    else
        format.clearBackground();
    return format;
}

// ---- TParagraphBorderForm ----

TParagraphBorderForm::TParagraphBorderForm(const RichText::ParagraphBorder &current, QWidget *parent) : QDialog(parent)
{
    using Side = RichText::ParagraphBorder::Side;
    setObjectName(QStringLiteral("TParagraphBorderForm"));
    setWindowTitle(tr("Paragraph Borders"));
    auto *layout = new QFormLayout(this);
    cbTop = new QCheckBox(tr("&Top"), this);
    cbBottom = new QCheckBox(tr("&Bottom"), this);
    cbLeft = new QCheckBox(tr("&Left"), this);
    cbRight = new QCheckBox(tr("&Right"), this);
    btnBox = new QPushButton(tr("Bo&x"), this);
    btnNone = new QPushButton(tr("&None"), this);
    auto *sides = new QHBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *>{cbTop, cbBottom, cbLeft, cbRight, btnBox, btnNone})
        sides->addWidget(widget);
    seWidth = new QSpinBox(this);
    // A current width outside 1 to MaxWidth is clamped into that range when shown.
    seWidth->setRange(1, RichText::ParagraphBorder::MaxWidth);
    seWidth->setSuffix(QStringLiteral(" px"));
    seWidth->setValue(current.Width);
    btnColor = new QPushButton(tr("&Color..."), this);
    layout->addRow(tr("Sides:"), sides);
    layout->addRow(tr("&Width:"), seWidth);
    layout->addRow(tr("Co&lor:"), btnColor);
    layout->addRow(OkCancel(this));
    connect(btnBox, &QPushButton::clicked, this, Guarded([this] { SetSides(Side::Box); }));
    // None only clears the check boxes; the width and colour stay as they are.
    connect(btnNone, &QPushButton::clicked, this, Guarded([this] { SetSides(0); }));
    connect(btnColor, &QPushButton::clicked, this, Guarded([this] { btnColorClick(); }));
    // A paragraph without a border is offered a box.
    SetSides(current.Sides ? current.Sides : int(Side::Box));
    SetColor(current.Color);
}

void TParagraphBorderForm::SetSides(int sides)
{
    using Side = RichText::ParagraphBorder::Side;
    // Each check box mirrors one bit of the sides mask, so Box checks all four.
    cbTop->setChecked(sides & Side::Top);
    cbBottom->setChecked(sides & Side::Bottom);
    cbLeft->setChecked(sides & Side::Left);
    cbRight->setChecked(sides & Side::Right);
}

void TParagraphBorderForm::SetColor(const QColor &color)
{
    Color = color;
    btnColor->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

void TParagraphBorderForm::btnColorClick()
{
    QColorDialog dialog(Color, this);
    if (ShowModal(&dialog) == QDialog::Accepted)
        SetColor(dialog.currentColor());
}

RichText::ParagraphBorder TParagraphBorderForm::ChosenBorder() const
{
    using Side = RichText::ParagraphBorder::Side;
    // A fresh border holding only sides, width and colour.
    RichText::ParagraphBorder border;
    // The checked sides are ORed back into a mask; with no box checked Sides is 0.
    border.Sides = (cbTop->isChecked() ? Side::Top : 0) | (cbBottom->isChecked() ? Side::Bottom : 0) |
                   (cbLeft->isChecked() ? Side::Left : 0) | (cbRight->isChecked() ? Side::Right : 0);
    border.Width = seWidth->value();
    border.Color = Color;
    return border;
}
