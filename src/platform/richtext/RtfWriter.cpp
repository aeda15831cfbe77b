/*
 * Turns a QTextDocument into RTF bytes through the one-shot Writer, which Rtf::Write creates and
 * runs. Writer first scans every block to number fonts, colours and lists. It then writes the body
 * into a separate buffer, because cell fills, paragraph backgrounds and borders can still add
 * colours while the body is written. Only after that are the font, colour and list tables written
 * as the header, with the body appended after them. Body writing walks frames recursively: a table
 * goes row by row, each cell's blocks become paragraphs, and each block emits its paragraph words
 * followed by one group per run, picture or hyperlink. The shared Fonts, Colors and ListNumbers
 * tables map values to the indices that the body's control words use.
 */
#include "platform/richtext/Rtf.h"

#include "platform/richtext/Decorations.h"
#include "platform/richtext/RtfCharacters.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace Rtf {
namespace {

constexpr double TwipsPerPixel = 15.0;  // 1440 twips and 96 pixels to the inch
// Each list level indents by this much, so level index 2 puts its text at 1080 twips with the mark
// hanging 360 to the left.
constexpr int ListIndentTwips = 360;
// Total width shared equally by columns without fixed widths; 3 such columns get 3000 twips each.
constexpr int DefaultTableWidthTwips = 9000;
constexpr int RtfDefaultHalfPoints = 24;   // what readers assume without \fs
constexpr int MaxHalfPoints = 3276;        // 1638 points, the largest size the editors offer
constexpr qreal HalfPointsPerPixel = 1.5;  // 96 pixels and 72 points to the inch
constexpr int MinColumnTwips = 15;         // one pixel
// Upper bound for cell border widths in twips; a 20 px border (300 twips) is written as 255.
constexpr int MaxBorderTwips = 255;
constexpr int WholePercent = 100;
constexpr int SingleLineTwips = 240;  // \sl of single spacing with \slmult1
// Bytes per line of picture data, so each line holds 128 hex digits.
constexpr int PictureHexBytesPerLine = 64;

// Pixels to twips, rounded; for example, 10 px gives 150.
int Twips(qreal pixels)
{
    return qRound(pixels * TwipsPerPixel);
}

QByteArray Number(qint64 value)
{
    return QByteArray::number(value);
}

// The first entry of the families list wins over the single family property. With neither set the
// result is an empty string, which FontIndex maps to font 0.
QString Family(const QTextCharFormat &format)
{
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (!families.isEmpty())
        return families.first();
    return format.hasProperty(QTextFormat::FontFamily) ? format.stringProperty(QTextFormat::FontFamily) : QString();
}

// Character size in half points, or 0 when the format leaves it to the
// document.
int HalfPoints(const QTextCharFormat &format)
{
    // Point size wins over pixel size. For example, 10.5 pt gives 21 and 16 px gives 24, and both
    // are kept within 2..MaxHalfPoints.
    if (format.hasProperty(QTextFormat::FontPointSize))
        return std::clamp(qRound(format.fontPointSize() * 2), 2, MaxHalfPoints);
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return std::clamp(qRound(format.intProperty(QTextFormat::FontPixelSize) * HalfPointsPerPixel), 2,
                          MaxHalfPoints);
    return 0;
}

// Qt's generic names ("Sans Serif") mean nothing to other programs: the
// font they stand for here is written instead.
QString RealFamily(const QString &family)
{
    static const QStringList generic{
        QStringLiteral("sans serif"), QStringLiteral("sans-serif"), QStringLiteral("sans"),
        QStringLiteral("serif"),      QStringLiteral("monospace"),  QStringLiteral("mono"),
        QStringLiteral("system-ui"),  QStringLiteral("cursive"),    QStringLiteral("fantasy")};
    // A generic name is replaced only when it is not also an installed family, and then by the
    // family Qt actually matches for it.
    if (!generic.contains(family.toLower()) || QFontDatabase::hasFamily(family))
        return family;
    return QFontInfo(QFont(family)).family();
}

// Size of the document's default font. Unlike HalfPoints, it falls back to RTF's 24 when the font
// has neither a point nor a pixel size.
int HalfPointsOf(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return std::clamp(qRound(font.pointSizeF() * 2), 2, MaxHalfPoints);
    if (font.pixelSize() > 0)
        return std::clamp(qRound(font.pixelSize() * HalfPointsPerPixel), 2, MaxHalfPoints);
    return RtfDefaultHalfPoints;
}

// RTF \levelnfc codes: 0 is decimal, 1 and 2 are upper and lower Roman, and 3 and 4 are upper and
// lower letters. All bullet styles share BulletNfc, and styles not listed are numbered as decimal.
int Nfc(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListUpperRoman:
        return 1;
    case QTextListFormat::ListLowerRoman:
        return 2;
    case QTextListFormat::ListUpperAlpha:
        return 3;
    case QTextListFormat::ListLowerAlpha:
        return 4;
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return RtfCharacters::BulletNfc;
    default:
        return 0;
    }
}

// The character a bullet level shows; disc and any unlisted style use the plain bullet.
char16_t BulletMark(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListCircle:
        return RtfCharacters::WhiteBullet;
    case QTextListFormat::ListSquare:
        return RtfCharacters::SmallSquare;
    default:
        return RtfCharacters::Bullet;
    }
}

// Holds the document and the tables built during Write; Write returns Out as built and never
// clears Out or the tables.
class Writer {
public:
    explicit Writer(const QTextDocument &document) : Document(document) {}

    QByteArray Write()
    {
        // Must run before the body is written, so that every list has a number before paragraphs
        // write \ls, and Fonts[0] is the default family.
        CollectTables();
        QByteArray body;
        // Out is swapped with an empty buffer so the body is written on its own. Writing the body
        // can add colours that the colour table below must list.
        std::swap(Out, body);
        WriteFrame(Document.rootFrame(), false);
        std::swap(Out, body);
        Out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
        WriteFontTable();
        WriteColorTable();
        WriteListTables();
        Out += "\\viewkind4\n";
        WriteBackground();
        Out += body;
        Out += "}\n";
        return Out;
    }

private:
    // Fonts, colours and lists are numbered before the text refers to them.
    void CollectTables()
    {
        // Entry 0 is always the document's default family, which is why FontIndex searches only
        // after it.
        Fonts.push_back(RealFamily(Document.defaultFont().family()));
        // Readers take text without \fs as 12 points; another default size
        // goes on every such run.
        if (const int halfPoints = HalfPointsOf(Document.defaultFont()); halfPoints != RtfDefaultHalfPoints)
            DefaultHalfPoints = halfPoints;
        // Lists are numbered 1, 2, and so on in the order their first block appears; ListOrder
        // keeps that order for the list table.
        for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
            if (QTextList *list = block.textList(); list && !ListNumbers.count(list)) {
                ListNumbers[list] = int(ListNumbers.size()) + 1;
                ListOrder.push_back(list);
            }
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                // Called only for its side effect: registering every run family and run colour
                // before any table is written.
                FontIndex(Family(format));
                if (format.hasProperty(QTextFormat::ForegroundBrush))
                    ColorIndex(format.foreground().color());
                if (format.hasProperty(QTextFormat::BackgroundBrush))
                    ColorIndex(format.background().color());
            }
        }
    }

    // Index of a family in the font table, added when it is new; an empty name means font 0.
    // Because the search skips entry 0, a run that names the default family explicitly gets its
    // own entry.
    int FontIndex(const QString &name)
    {
        if (name.isEmpty())
            return 0;
        const QString family = RealFamily(name);
        const auto found = std::find(Fonts.begin() + 1, Fonts.end(), family);
        if (found != Fonts.end())
            return int(found - Fonts.begin());
        Fonts.push_back(family);
        return int(Fonts.size()) - 1;
    }

    // Indices are 1-based because the table's first slot is the auto colour. QColor::rgb forces
    // full alpha, so colours that differ only in alpha share an entry. The first colour added
    // returns 1, and a second distinct one returns 2.
    int ColorIndex(const QColor &color)
    {
        const QRgb rgb = color.rgb();
        const auto found = std::find(Colors.begin(), Colors.end(), rgb);
        if (found != Colors.end())
            return int(found - Colors.begin()) + 1;
        Colors.push_back(rgb);
        return int(Colors.size());
    }

    void WriteFontTable()
    {
        Out += "{\\fonttbl";
        for (size_t i = 0; i < Fonts.size(); ++i) {
            QString name = Fonts[i];
            // A semicolon inside the name would end the font entry early.
            name.remove(QLatin1Char(';'));
            Out += "{\\f" + Number(qint64(i)) + "\\fnil\\fcharset0 " + RtfCharacters::EscapedText(name) + ";}";
        }
        Out += "}\n";
    }

    void WriteColorTable()
    {
        // The leading ';' is entry 0, the auto colour, which ColorIndex's 1-based numbers skip.
        Out += "{\\colortbl ;";
        for (const QRgb rgb : Colors)
            Out += "\\red" + Number(qRed(rgb)) + "\\green" + Number(qGreen(rgb)) + "\\blue" + Number(qBlue(rgb)) + ";";
        Out += "}\n";
    }

    void WriteListTables()
    {
        if (ListOrder.empty())
            return;
        Out += "{\\*\\listtable";
        for (QTextList *list : ListOrder) {
            const QTextListFormat format = list->format();
            const int nfc = Nfc(format.style());
            Out += "{\\list\\listtemplateid" + Number(ListNumbers[list]);
            // One level is written per indent step up to the list's own, from 1 to 9. This defines
            // the \ilvl that WriteParagraphFormat derives from the same indent.
            for (int level = 0; level < std::clamp(format.indent(), 1, 9); ++level) {
                Out += "{\\listlevel\\levelnfc" + Number(nfc) + "\\levelnfcn" + Number(nfc) +
                       "\\leveljc0\\levelfollow0\\levelstartat1";
                // A bullet level's text is one fixed character with no number placeholders. A
                // numbered level's text has length 2: the placeholder for this level (\'0N)
                // followed by a dot, with \levelnumbers marking position 1 as the number.
                if (nfc == RtfCharacters::BulletNfc)
                    Out += "{\\leveltext\\'01" +
                           RtfCharacters::EscapedText(QString(QChar(BulletMark(format.style())))) +
                           ";}{\\levelnumbers;}";
                else
                    Out += "{\\leveltext\\'02\\'0" + Number(level) + ".;}{\\levelnumbers\\'01;}";
                // Hanging indent: the mark starts 360 twips left of the text, so level 0 text sits
                // at 360 and level 1 text at 720.
                Out += "\\fi-" + Number(ListIndentTwips) + "\\li" + Number(qint64(ListIndentTwips) * (level + 1)) + "}";
            }
            Out += "\\listid" + Number(ListNumbers[list]) + "}";
        }
        // Each list gets one override whose \ls number equals its \listid, and that is the number
        // paragraphs refer to.
        Out += "}\n{\\*\\listoverridetable";
        for (QTextList *list : ListOrder)
            Out += "{\\listoverride\\listid" + Number(ListNumbers[list]) + "\\listoverridecount0\\ls" +
                   Number(ListNumbers[list]) + "}";
        Out += "}\n";
    }

    // The page's colour as word processors keep it: a filled shape behind
    // the text, shown because \viewbksp says so.
    void WriteBackground()
    {
        const QTextFrameFormat format = Document.rootFrame()->frameFormat();
        if (!format.hasProperty(QTextFormat::BackgroundBrush) || format.background().style() == Qt::NoBrush)
            return;
        const QColor color = format.background().color();
        // Shape colours are packed with red in the low byte, then green, then blue; pure red gives
        // 255 and pure blue gives 16711680.
        const qint64 fill = color.red() | (color.green() << 8) | (color.blue() << 16);
        Out += "\\viewbksp1{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv " + Number(fill) +
               "}}{\\sp{\\sn fFilled}{\\sv 1}}}}}\n";
    }

    // Body.

    void WriteFrame(QTextFrame *frame, bool inTable)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                auto *table = qobject_cast<QTextTable *>(child);
                // When inTable is set, a nested table's contents are walked as an ordinary frame
                // rather than as rows.
                if (table && !inTable)
                    WriteTable(table);
                else
                    WriteFrame(child, inTable);
            } else {
                // Blocks lying directly in a frame end their paragraph with \par.
                WriteBlock(it.currentBlock(), inTable, "\\par\n");
            }
        }
    }

    void WriteTable(QTextTable *table)
    {
        const QTextTableFormat format = table->format();
        const QList<QTextLength> widths = format.columnWidthConstraints();
        const int columns = table->columns();
        // RTF has no table object, so each row restates its cell definitions, ending in \cellx
        // right edges, before the cell contents.
        for (int row = 0; row < table->rows(); ++row) {
            Out += "\\trowd\\trgaph108";
            // Right edge of the current cell in twips, accumulated across the row.
            int edge = 0;
            for (int column = 0; column < columns; ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                Out += MergeWords(cell, row, column);
                if (const std::optional<QColor> fill = BackgroundOf(cell.format()))
                    Out += "\\clcbpat" + Number(ColorIndex(*fill));
                Out += CellBorderWords(format, cell.format().toTableCellFormat());
                // Fixed widths are used only when there is exactly one constraint per column.
                // Otherwise, and for any non-fixed constraint, a column takes an equal share: 4
                // columns give edges 2250, 4500, 6750 and 9000.
                const bool fixed = widths.size() == columns && widths[column].type() == QTextLength::FixedLength;
                edge += fixed ? std::max(Twips(widths[column].rawValue()), MinColumnTwips)
                              : DefaultTableWidthTwips / columns;
                Out += "\\cellx" + Number(edge);
            }
            Out += "\n";
            // Contents follow all the definitions, with one WriteCell per grid position, covered
            // positions included.
            for (int column = 0; column < columns; ++column)
                WriteCell(table->cellAt(row, column), row, column);
            Out += "\\row\n";
        }
        // Resets paragraph properties so that the next paragraph is not read as still inside the
        // table.
        Out += "\\pard\n";
    }

    // A cell's own border on each side, else the table's.
    static QByteArray CellBorderWords(const QTextTableFormat &table, const QTextTableCellFormat &cell)
    {
        const std::pair<QTextFormat::Property, const char *> sides[] = {
            {QTextFormat::TableCellTopBorder, "\\clbrdrt"},
            {QTextFormat::TableCellLeftBorder, "\\clbrdrl"},
            {QTextFormat::TableCellBottomBorder, "\\clbrdrb"},
            {QTextFormat::TableCellRightBorder, "\\clbrdrr"}};
        QByteArray words;
        for (const auto &[side, word] : sides) {
            // A cell's own width for a side overrides the table's border width, and a width of
            // zero or less writes nothing for that side. For example, 1 px becomes \brdrw15, and
            // the result is clamped to 1..255 twips.
            const qreal width = cell.hasProperty(side) ? cell.doubleProperty(side) : table.border();
            if (width > 0)
                words += word + QByteArray("\\brdrs\\brdrw") + Number(std::clamp(Twips(width), 1, MaxBorderTwips));
        }
        return words;
    }

    // For a covered position, cellAt returns the spanning cell, whose row and column are those of
    // its top-left position. The top-left position gets the first-of-merge marks, while positions
    // below or to the right get \clvmrg or \clmrg. For example, a 2x2 span at (0,0) writes
    // \clvmgf\clmgf at (0,0) and \clvmrg\clmrg at (1,1).
    static QByteArray MergeWords(const QTextTableCell &cell, int row, int column)
    {
        QByteArray words;
        if (cell.row() == row && cell.column() == column) {
            if (cell.rowSpan() > 1)
                words += "\\clvmgf";
            if (cell.columnSpan() > 1)
                words += "\\clmgf";
            return words;
        }
        if (cell.row() != row)
            words += "\\clvmrg";
        if (cell.column() != column)
            words += "\\clmrg";
        return words;
    }

    // Cells that a span covers are written empty, so that every row keeps
    // its columns.
    void WriteCell(const QTextTableCell &cell, int row, int column)
    {
        if (cell.row() != row || cell.column() != column) {
            Out += "\\pard\\intbl\\cell\n";
            return;
        }
        // Blocks of frames nested in the cell, such as inner tables, are flattened into plain
        // paragraphs of this cell.
        std::vector<QTextBlock> blocks;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                // Collects blocks from the frame's first cursor position up to its last position.
                for (QTextBlock block = child->firstCursorPosition().block();
                     block.isValid() && block.position() <= child->lastPosition(); block = block.next())
                    blocks.push_back(block);
            } else {
                blocks.push_back(it.currentBlock());
            }
        }
        for (size_t i = 0; i < blocks.size(); ++i)
            WriteBlock(blocks[i], true, i + 1 < blocks.size() ? "\\par\n" : "\\cell\n");
        // A cell without blocks still needs \cell so the row keeps its column count.
        if (blocks.empty())
            Out += "\\pard\\intbl\\cell\n";
    }

    void WriteBlock(const QTextBlock &block, bool inTable, const char *end)
    {
        // \pard drops the previous paragraph's properties, which RTF would otherwise carry
        // forward.
        Out += "\\pard";
        if (inTable)
            Out += "\\intbl";
        WriteParagraphFormat(block);
        WriteRuns(block);  // each run is a group of its own: no delimiter needed
        Out += end;
    }

    void WriteParagraphFormat(const QTextBlock &block)
    {
        const QTextBlockFormat format = block.blockFormat();
        const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
        // Centre is checked before justify, and justify before right; left is RTF's default and
        // writes nothing.
        if (alignment & Qt::AlignHCenter)
            Out += "\\qc";
        else if (alignment & Qt::AlignJustify)
            Out += "\\qj";
        else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
            Out += "\\qr";
        QTextList *list = block.textList();
        if (list) {
            // The list format's indent, clamped to 1..9, picks the level, and \ilvl is 0-based.
            // Indent 2 gives \ilvl1\fi-360\li720, matching level 1 of the list table.
            const int level = std::clamp(list->format().indent(), 1, 9);
            Out += "\\ls" + Number(ListNumbers[list]) + "\\ilvl" + Number(level - 1) + "\\fi-" +
                   Number(ListIndentTwips) + "\\li" + Number(qint64(ListIndentTwips) * level);
        } else {
            // Outside lists, block indent counts in indentWidth steps. For example, margin 0,
            // indent 1 and an indentWidth of 40 px give 40 px, written as \li600.
            const qreal left = format.leftMargin() + format.indent() * Document.indentWidth();
            if (left != 0)
                Out += "\\li" + Number(Twips(left));
            if (format.textIndent() != 0)
                Out += "\\fi" + Number(Twips(format.textIndent()));
        }
        if (format.rightMargin() != 0)
            Out += "\\ri" + Number(Twips(format.rightMargin()));
        if (format.topMargin() != 0)
            Out += "\\sb" + Number(Twips(format.topMargin()));
        if (format.bottomMargin() != 0)
            Out += "\\sa" + Number(Twips(format.bottomMargin()));
        WriteLineSpacing(format);
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            Out += "\\pagebb";
        if (const std::optional<QColor> fill = BackgroundOf(format))
            Out += "\\cbpat" + Number(ColorIndex(*fill));
        WriteBorder(format);
        if (list)
            WriteListText(list, block);
    }

    // A horizontal line is an empty paragraph with a border below, as word
    // processors make a line typed as dashes.
    void WriteBorder(const QTextBlockFormat &format)
    {
        RichText::ParagraphBorder border = RichText::BorderOf(format);
        // A horizontal ruler forces a grey border on the bottom side only, replacing any sides
        // BorderOf returned.
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            border.Sides = RichText::ParagraphBorder::Bottom;
            border.Color = QColor(128, 128, 128);
        }
        if (border.Sides == 0)
            return;
        // The border width is in pixels, and multiplying by 15 gives twips; \brsp30 leaves 30
        // twips between the border and the text. One style string serves every side that is drawn.
        const QByteArray style = "\\brdrs\\brdrw" + Number(qint64(border.Width) * 15) + "\\brsp30\\brdrcf" +
                                 Number(ColorIndex(border.Color));
        using Side = RichText::ParagraphBorder::Side;
        for (const auto &[side, word] : {std::pair{Side::Top, "\\brdrt"}, std::pair{Side::Left, "\\brdrl"},
                                         std::pair{Side::Bottom, "\\brdrb"}, std::pair{Side::Right, "\\brdrr"}}) {
            if (border.Sides & side)
                Out += word + style;
        }
    }

    static std::optional<QColor> BackgroundOf(const QTextFormat &format)
    {
        // A brush with no fill style counts as no background even when the property is set.
        if (!format.hasProperty(QTextFormat::BackgroundBrush) || format.background().style() == Qt::NoBrush)
            return std::nullopt;
        return format.background().color();
    }

    void WriteLineSpacing(const QTextBlockFormat &format)
    {
        const qreal height = format.lineHeight();
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // The percentage scales the 240-twip single line, so 150 gives \sl360\slmult1; 100 is
            // single spacing and writes nothing.
            if (height > 0 && height != WholePercent)
                Out += "\\sl" + Number(qRound(height * SingleLineTwips / WholePercent)) + "\\slmult1";
            break;
        case QTextBlockFormat::MinimumHeight:
            // A positive \sl with \slmult0 is an at-least height in twips.
            if (height > 0)
                Out += "\\sl" + Number(Twips(height)) + "\\slmult0";
            break;
        case QTextBlockFormat::FixedHeight:
            // A negative \sl means exactly this height.
            if (height > 0)
                Out += "\\sl-" + Number(Twips(height)) + "\\slmult0";
            break;
        default:
            break;
        }
    }

    // The list mark as text, for readers that do not know list tables.
    void WriteListText(QTextList *list, const QTextBlock &block)
    {
        const int nfc = Nfc(list->format().style());
        // When Nfc returns 23, the bullet character is used; otherwise the mark is the item text
        // QTextList gives this block.
        const QString mark = nfc == 23 ? QString(QChar(BulletMark(list->format().style()))) : list->itemText(block);
        // Readers that use the list table ignore the \listtext group.
        Out += "{\\listtext " + RtfCharacters::EscapedText(mark) + "\\tab}";
    }

    void WriteRuns(const QTextBlock &block)
    {
        // Href of the hyperlink field currently open, or empty when none is open.
        QString openHref;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            // Adjacent fragments with the same href stay in one field. A change first closes the
            // open field with three braces (the fldrslt inner group, fldrslt and field), then
            // opens the next.
            if (href != openHref) {
                if (!openHref.isEmpty())
                    Out += "}}}";
                // A double quote would end the quoted HYPERLINK argument, so it is
                // percent-encoded.
                if (!href.isEmpty())
                    Out += "{\\field{\\*\\fldinst{HYPERLINK \"" +
                           RtfCharacters::EscapedText(QString(href).replace(QLatin1Char('"'), QLatin1String("%22"))) +
                           "\"}}{\\fldrslt{";
                openHref = href;
            }
            if (format.isImageFormat())
                WritePicture(format.toImageFormat());
            else
                WriteRun(format, fragment.text());
        }
        // A field still open at the block's end is closed here, so no field spans a paragraph
        // mark.
        if (!openHref.isEmpty())
            Out += "}}}";
    }

    void WriteRun(const QTextCharFormat &format, const QString &text)
    {
        QByteArray props;
        // Font 0 is the default and needs no \f.
        if (const int font = FontIndex(Family(format)))
            props += "\\f" + Number(font);
        // Uses the format's own size, else the document default when that differs from 24 half
        // points. When both are 0, no \fs is written.
        if (const int halfPoints = HalfPoints(format) ? HalfPoints(format) : DefaultHalfPoints)
            props += "\\fs" + Number(halfPoints);
        if (format.fontWeight() >= QFont::DemiBold)
            props += "\\b";
        if (format.fontItalic())
            props += "\\i";
        if (format.fontUnderline())
            props += "\\ul";
        if (format.fontStrikeOut())
            props += "\\strike";
        if (format.fontCapitalization() == QFont::AllUppercase)
            props += "\\caps";
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            props += "\\cf" + Number(ColorIndex(format.foreground().color()));
        // \highlight takes a colour-table index, as \cf does.
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            props += "\\highlight" + Number(ColorIndex(format.background().color()));
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            props += "\\super";
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            props += "\\sub";
        // Each run is its own group, so its character properties end with it. The space only
        // separates the last control word from the text.
        Out += '{';
        if (!props.isEmpty())
            Out += props + ' ';
        Out += RtfCharacters::EscapedText(text);
        Out += '}';
    }

    void WritePicture(const QTextImageFormat &format)
    {
        // A picture whose image cannot be loaded writes nothing.
        const QImage image = ImageOf(format.name());
        if (image.isNull())
            return;
        // The picture type is PNG unless EmbeddedBytes finds a JPEG data URL.
        QByteArray blip = "\\pngblip";
        QByteArray bytes = EmbeddedBytes(format.name(), blip);
        // Without embedded bytes, the loaded image is encoded as PNG; if that also fails, the
        // picture is skipped.
        if (bytes.isEmpty() && !EncodePng(image, bytes))
            return;
        // The display size falls back to the natural pixel size; a 100 px wide image gives
        // \picwgoal1500.
        const qreal width = format.width() > 0 ? format.width() : image.width();
        const qreal height = format.height() > 0 ? format.height() : image.height();
        // \picw and \pich carry the bitmap's pixel size, while the goals carry its display size in
        // twips.
        Out += "{\\pict" + blip + "\\picw" + Number(image.width()) + "\\pich" + Number(image.height()) + "\\picwgoal" +
               Number(Twips(width)) + "\\pichgoal" + Number(Twips(height)) + "\n";
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            Out += RtfCharacters::Hex(static_cast<unsigned char>(bytes[i]));
            // A newline follows every 64 bytes; readers skip newlines inside the hex data.
            if (i % PictureHexBytesPerLine == PictureHexBytesPerLine - 1)
                Out += '\n';
        }
        Out += "}";
    }

    // The bytes of a PNG or JPEG picture named by a data URL, written as
    // they are rather than encoded again.
    static QByteArray EmbeddedBytes(const QString &name, QByteArray &blip)
    {
        // Matches only base64 data URLs with exactly these prefixes, and blip is written through
        // the reference only on a match.
        for (const auto &[prefix, word] :
             {std::pair{"data:image/png;base64,", "\\pngblip"}, std::pair{"data:image/jpeg;base64,", "\\jpegblip"}}) {
            if (name.startsWith(QLatin1String(prefix))) {
                blip = word;
                return QByteArray::fromBase64(name.mid(qsizetype(strlen(prefix))).toLatin1());
            }
        }
        return {};
    }

    static bool EncodePng(const QImage &image, QByteArray &png)
    {
        // The buffer writes straight into png.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // When the first save fails, the buffer is rewound and png emptied so that no partial
        // output remains before the ARGB32 retry.
        if (image.save(&buffer, "PNG"))
            return true;
        // Formats PNG cannot hold, such as bitmaps without a palette.
        buffer.seek(0);
        png.clear();
        return image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    }

    QImage ImageOf(const QString &name) const
    {
        // The resource may come back as an image, a pixmap or encoded bytes; anything else gives a
        // null image.
        const QVariant resource = Document.resource(QTextDocument::ImageResource, QUrl(name));
        if (resource.canConvert<QImage>())
            return resource.value<QImage>();
        if (resource.canConvert<QPixmap>())
            return resource.value<QPixmap>().toImage();
        if (resource.canConvert<QByteArray>())
            return QImage::fromData(resource.toByteArray());
        return {};
    }

    const QTextDocument &Document;
    QByteArray Out;
    // Family names by font number; entry 0 is the document default.
    std::vector<QString> Fonts;
    int DefaultHalfPoints = 0;  // 0: RTF's own default
    // Colour table entries; element i here is colour number i + 1.
    std::vector<QRgb> Colors;
    // Each list's number, counted from 1, used both as its \listid and as its \ls.
    std::map<QTextList *, int> ListNumbers;
    std::vector<QTextList *> ListOrder;
};

}  // namespace

// Creates one Writer per call, so tables never carry over from one document to the next.
QByteArray Write(const QTextDocument &document)
{
    return Writer(document).Write();
}

}  // namespace Rtf
