/*
 * Carries out the note editor's commands on a QTextDocument through a QTextCursor: character
 * format changes, paragraph formats, insertions, table editing, fills and object lookup. Character
 * commands build a fresh format holding only the changed property, which the caller merges so
 * nothing else in the selection changes. Table commands share SelectedCells, which turns either a
 * selection spanning cells or the caret's cell into a CellRange, and ChangeSelectedCells walks
 * that range. Edits made of several steps sit between beginEditBlock and endEditBlock so undo
 * takes them back as one step.
 */
#include "platform/richtext/DocumentCommands.h"
#include "platform/richtext/NoteFile.h"
#include "platform/richtext/Rtf.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <functional>

namespace RichText {

namespace {

// Width of a horizontal rule, as a percentage of the line width.
constexpr int FullWidthPercent = 100;

}  // namespace

// ---- character formats ----

QTextCharFormat StyleToggled(CharStyle style, const QTextCharFormat &caret)
{
    // Starts empty so that merging it into the selection touches only the toggled property.
    QTextCharFormat format;
    const QFont font = caret.font();
    switch (style) {
    case CharStyle::Bold:
        // Any weight at or above Bold counts as bold, so Black text toggles to Normal rather than
        // to Bold.
        format.setFontWeight(caret.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
        break;
    case CharStyle::Italic:
        format.setFontItalic(!caret.fontItalic());
        break;
    case CharStyle::Underline:
        format.setFontUnderline(!caret.fontUnderline());
        break;
    case CharStyle::Strikeout:
        format.setFontStrikeOut(!font.strikeOut());
        break;
    case CharStyle::AllCaps:
        format.setFontCapitalization(font.capitalization() == QFont::AllUppercase ? QFont::MixedCase
                                                                                  : QFont::AllUppercase);
        break;
    case CharStyle::Overline:
        format.setFontOverline(!font.overline());
        break;
    }
    return format;
}

QTextCharFormat GrownOnePoint(const QTextCharFormat &caret)
{
    QTextCharFormat format;
    // qRound first, so 11.6 pt becomes 12 and then 13; at MaxFontSize (1638) the size stays 1638.
    format.setFontPointSize(std::min<qreal>(MaxFontSize, qRound(caret.font().pointSizeF()) + 1));
    return format;
}

QTextCharFormat ShrunkOnePoint(const QTextCharFormat &caret)
{
    QTextCharFormat format;
    // 1.4 pt rounds to 1, and 1 - 1 = 0 is raised back to 1.
    format.setFontPointSize(std::max<qreal>(1, qRound(caret.font().pointSizeF()) - 1));
    return format;
}

QTextCharFormat SizeScaled(const QTextCharFormat &caret, qreal factor)
{
    QTextCharFormat format;
    const qreal size = caret.font().pointSizeF() * factor;
    // 11 pt times 1.5 is 16.5, which qRound makes 17; a factor of 0 gives 0, which the clamp
    // raises to 1.
    format.setFontPointSize(std::clamp<qreal>(qRound(size), 1, MaxFontSize));
    return format;
}

// ---- paragraphs ----

void Indent(QTextCursor &cursor, int steps)
{
    QTextBlockFormat format = cursor.blockFormat();
    // Leaving the margin at 30 with steps -2 gives -18, which is clamped to 0; the top is 200 * 24
    // = 4800. setBlockFormat gives every selected paragraph this whole format, which is the caret
    // paragraph's format with the new margin.
    format.setLeftMargin(std::clamp(format.leftMargin() + steps * IndentStep, 0.0, MaxIndentSteps * IndentStep));
    cursor.setBlockFormat(format);
}

void ToggleList(QTextCursor &cursor, QTextListFormat::Style style)
{
    QTextList *list = cursor.currentList();
    // The caret's list must already have the requested style; a list of another style falls
    // through to createList.
    if (list && list->format().style() == style) {
        // A second press takes the paragraphs out of the list.
        QTextBlockFormat plain = cursor.blockFormat();
        // An object index of -1 ties the format to no list, and indent 0 drops the list's
        // indentation.
        plain.setObjectIndex(-1);
        plain.setIndent(0);
        // Walks from the end because list->remove shrinks the list and shifts the later item
        // indexes.
        for (int i = list->count() - 1; i >= 0; --i) {
            const QTextBlock block = list->item(i);
            // Skips paragraphs outside the selection. With a selection from 10 to 20, a paragraph
            // at 20 is kept, while one at 5 of length 5 ends at 10 and is skipped.
            if (block.position() > cursor.selectionEnd() ||
                block.position() + block.length() <= cursor.selectionStart())
                continue;
            list->remove(block);
            // Each paragraph taken out gets the caret paragraph's format without the list, not its
            // own.
            QTextCursor(block).setBlockFormat(plain);
        }
        return;
    }
    QTextListFormat format;
    format.setStyle(style);
    // createList makes a new list of this style out of the selected paragraphs.
    cursor.createList(format);
}

void SetListStyle(QTextCursor &cursor, QTextListFormat::Style style)
{
    if (style == QTextListFormat::ListStyleUndefined) {
        // Asking again for the list's own style takes ToggleList down its removal branch; outside
        // a list nothing happens.
        if (QTextList *list = cursor.currentList())
            ToggleList(cursor, list->format().style());
        return;
    }
    QTextListFormat format;
    format.setStyle(style);
    // A new list is made even when the paragraphs are already in a list of another style.
    cursor.createList(format);
}

void SetLineSpacing(QTextCursor &cursor, int percent)
{
    QTextBlockFormat format;
    // ProportionalHeight is in percent, so 150 spaces lines at one and a half times their height;
    // the merge keeps every other property.
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

void SetParagraphBackground(QTextCursor &cursor, const QColor &color)
{
    QTextBlockFormat format;
    format.setBackground(color);
    cursor.mergeBlockFormat(format);
}

void SetParagraphBorder(QTextCursor &cursor, const ParagraphBorder &border)
{
    // Each paragraph keeps the rest of its format: a border cannot be
    // cleared by merging.
    QTextDocument *document = cursor.document();
    // The paragraph holding the selection's end is where the loop stops.
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    cursor.beginEditBlock();
    // block.isValid ends the walk at the end of the document in case last is never met.
    for (QTextBlock block = document->findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        SetBorder(format, border);
        // Room on the bordered sides, so the lines keep clear of the
        // paragraphs next to it and of the page's edge.
        const qreal room = BorderReach(border) + 1;
        using Side = ParagraphBorder::Side;
        // Margins only grow: a margin already wider than room stays as it is, and removing a
        // border leaves the margins it added.
        if (border.Sides & Side::Top)
            format.setTopMargin(std::max(format.topMargin(), room));
        if (border.Sides & Side::Bottom)
            format.setBottomMargin(std::max(format.bottomMargin(), room));
        if (border.Sides & Side::Left)
            format.setLeftMargin(std::max(format.leftMargin(), room));
        if (border.Sides & Side::Right)
            format.setRightMargin(std::max(format.rightMargin(), room));
        // setBlockFormat replaces the paragraph's whole format with the edited copy.
        QTextCursor(block).setBlockFormat(format);
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}

void InsertPageBreak(QTextCursor &cursor)
{
    QTextBlockFormat format = cursor.blockFormat();
    // insertBlock moves the text after the caret into a new paragraph with this format. That
    // paragraph keeps the caret paragraph's other properties and starts a page.
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(format);
}

void RemovePageBreak(QTextCursor &cursor)
{
    QTextBlockFormat format;
    // Merged, so only the page break policy of each selected paragraph changes.
    format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    cursor.mergeBlockFormat(format);
}

// ---- insertions ----

bool InsertHyperlink(QTextCursor &cursor, QString target)
{
    if (target.trimmed().isEmpty())
        return false;
    // Spaces would end the address wherever it is read back.
    target = target.trimmed().replace(QLatin1Char(' '), QStringLiteral("%20"));
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(target);
    format.setForeground(QColor(Qt::darkGreen));
    format.setFontUnderline(true);
    // With a selection the link is merged over its existing formats; without one the target itself
    // becomes the link text.
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    else
        cursor.insertText(target, format);
    return true;
}

QTextTable *InsertTable(QTextCursor &cursor, int rows, int columns)
{
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    // Collapsed borders with no cell spacing let neighbouring cells share one line.
    format.setBorderCollapse(true);
    QTextTable *table = cursor.insertTable(rows, columns, format);
    // Moves the caller's cursor into the new table so typing goes on in its first cell.
    cursor = table->cellAt(0, 0).firstCursorPosition();
    return table;
}

namespace {

// The picture travels inside its name, so the stored note keeps it.
bool InsertImage(QTextCursor &cursor, const QImage &image, bool ownSize)
{
    // An empty name, from a null image or from PictureDataUrl, leaves the document untouched.
    const QString name = image.isNull() ? QString() : PictureDataUrl(image);
    if (name.isEmpty())
        return false;
    // Registering the image under the same URL as the format's name lets the document show it
    // without loading anything.
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    // Without a width and a height, the layout shows the picture at the image's own size.
    if (ownSize) {
        format.setWidth(image.width());
        format.setHeight(image.height());
    }
    cursor.insertImage(format);
    return true;
}

}  // namespace

bool InsertPicture(QTextCursor &cursor, const QImage &image)
{
    return InsertImage(cursor, image, true);
}

bool PastePicture(QTextCursor &cursor, const QImage &image)
{
    return InsertImage(cursor, image, false);
}

void InsertRtf(QTextCursor &cursor, const QByteArray &rtf)
{
    QTextDocument pasted;
    // The RTF is read into a separate document so it can be inserted whole as a fragment, keeping
    // its formats.
    Rtf::Read(pasted, rtf);
    cursor.insertFragment(QTextDocumentFragment(&pasted));
}

void InsertSymbol(QTextCursor &cursor, const QString &symbol, const QString &family)
{
    QTextCharFormat format = cursor.charFormat();
    // Only the font family is replaced; size, colour and the caret's other formats are kept.
    format.setFontFamilies({family});
    cursor.insertText(symbol, format);
}

void InsertHorizontalLine(QTextCursor &cursor)
{
    cursor.beginEditBlock();
    const QTextBlockFormat original = cursor.blockFormat();
    // Mid-paragraph, "abc|def" first splits into "abc" and "def", so the text before the caret
    // keeps its paragraph.
    if (cursor.positionInBlock() > 0)
        cursor.insertBlock(original);
    // The second break leaves an empty paragraph between the two halves, and the caret starts the
    // following paragraph.
    cursor.insertBlock(original);
    QTextBlockFormat rule;
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                     QTextLength(QTextLength::PercentageLength, FullWidthPercent));
    // The empty paragraph gets a fresh format holding only the rule, so none of the caret
    // paragraph's properties carry over.
    QTextCursor(cursor.block().previous()).setBlockFormat(rule);
    cursor.endEditBlock();
}

void ReplaceAll(QTextDocument &document, const QString &find, const QString &replacement)
{
    QTextCursor edit(&document);
    // The separate cursor's edit block makes every replacement one undo step.
    edit.beginEditBlock();
    // With no flags, find ignores case. Each search starts where the last replacement ended, so a
    // replacement containing find is not matched again.
    for (QTextCursor found = document.find(find); !found.isNull(); found = document.find(find, found))
        found.insertText(replacement);
    edit.endEditBlock();
}

// ---- tables ----

void InsertColumnLeft(QTextCursor &cursor)
{
    if (QTextTable *table = cursor.currentTable())
        table->insertColumns(table->cellAt(cursor).column(), 1);
}

void InsertColumnRight(QTextCursor &cursor)
{
    if (QTextTable *table = cursor.currentTable())
        table->insertColumns(table->cellAt(cursor).column() + 1, 1);
}

void InsertRowAbove(QTextCursor &cursor)
{
    if (QTextTable *table = cursor.currentTable())
        table->insertRows(table->cellAt(cursor).row(), 1);
}

void InsertRowBelow(QTextCursor &cursor)
{
    if (QTextTable *table = cursor.currentTable())
        table->insertRows(table->cellAt(cursor).row() + 1, 1);
}

CellRange SelectedCells(const QTextCursor &cursor, QTextTable *table)
{
    CellRange range;
    // A selection across cells is reported as a rectangle of the grid.
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&range.FirstRow, &range.Rows, &range.FirstColumn, &range.Columns);
    } else {
        const QTextTableCell cell = table->cellAt(cursor);
        range.FirstRow = cell.row();
        range.FirstColumn = cell.column();
        // A cell spanning two columns from column 3 gives FirstColumn 3 and Columns 2.
        range.Rows = cell.rowSpan();
        range.Columns = cell.columnSpan();
    }
    return range;
}

namespace {

// Changes every selected cell, or the caret's cell.
void ChangeSelectedCells(const QTextCursor &cursor, QTextTable *table,
                         const std::function<void(QTextTableCell &)> &change)
{
    const CellRange range = SelectedCells(cursor, table);
    for (int row = range.FirstRow; row < range.FirstRow + range.Rows; ++row) {
        for (int column = range.FirstColumn; column < range.FirstColumn + range.Columns; ++column) {
            // Inside a merged cell, cellAt gives the same cell at every grid position it covers,
            // so change runs on that cell once per position.
            QTextTableCell cell = table->cellAt(row, column);
            change(cell);
        }
    }
}

}  // namespace

void MergeCells(QTextCursor &cursor)
{
    // Only a selection across cells has anything to merge.
    if (QTextTable *table = cursor.currentTable(); table && cursor.hasComplexSelection())
        table->mergeCells(cursor);
}

void SplitCells(QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return;
    const CellRange range = SelectedCells(cursor, table);
    for (int row = range.FirstRow; row < range.FirstRow + range.Rows; ++row) {
        for (int column = range.FirstColumn; column < range.FirstColumn + range.Columns; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // Splits only at a merged cell's top-left position, so each merged cell is split once;
            // at its other positions the cell's row or column differs.
            if (cell.row() == row && cell.column() == column && (cell.rowSpan() > 1 || cell.columnSpan() > 1))
                table->splitCell(row, column, 1, 1);
        }
    }
}

void DeleteRows(QTextCursor &cursor)
{
    if (QTextTable *table = cursor.currentTable()) {
        const CellRange range = SelectedCells(cursor, table);
        // Removing every row takes the table out of the document, which is what DeleteTable relies
        // on.
        table->removeRows(range.FirstRow, range.Rows);
    }
}

void DeleteColumns(QTextCursor &cursor)
{
    if (QTextTable *table = cursor.currentTable()) {
        const CellRange range = SelectedCells(cursor, table);
        table->removeColumns(range.FirstColumn, range.Columns);
    }
}

void DeleteTable(QTextCursor &cursor)
{
    if (QTextTable *table = cursor.currentTable())
        table->removeRows(0, table->rows());
}

void SetCellBorders(QTextCursor &cursor, bool left, bool right, bool top, bool bottom)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return;
    const bool none = !(left || right || top || bottom);
    // With none named every width becomes 0. Otherwise named sides become 1 and the rest keep
    // their width: left only gives a left border of 1 and leaves the others as they were.
    auto width = [none](bool on, qreal old) { return none ? 0.0 : (on ? 1.0 : old); };
    ChangeSelectedCells(cursor, table, [&](QTextTableCell &cell) {
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setLeftBorder(width(left, format.leftBorder()));
        format.setRightBorder(width(right, format.rightBorder()));
        format.setTopBorder(width(top, format.topBorder()));
        format.setBottomBorder(width(bottom, format.bottomBorder()));
        // All four edges get the solid style, including those kept or set to 0.
        for (auto edge : {QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellRightBorderStyle,
                          QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellBottomBorderStyle})
            format.setProperty(edge, QTextFrameFormat::BorderStyle_Solid);
        cell.setFormat(format);
    });
}

void SetCellVAlign(QTextCursor &cursor, QTextCharFormat::VerticalAlignment alignment)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return;
    ChangeSelectedCells(cursor, table, [alignment](QTextTableCell &cell) {
        // The cell's format is a character format here, and its vertical alignment places the
        // cell's content.
        QTextCharFormat format = cell.format();
        format.setVerticalAlignment(alignment);
        cell.setFormat(format);
    });
}

bool SelectCells(QTextCursor &cursor, bool wholeRows, bool wholeColumns)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    CellRange range = SelectedCells(cursor, table);
    // A caret in cell (2,1) of a 4-by-3 table with wholeRows selects row 2, columns 0 to 2; with
    // both flags it selects the whole table.
    if (wholeRows) {
        range.FirstColumn = 0;
        range.Columns = table->columns();
    }
    if (wholeColumns) {
        range.FirstRow = 0;
        range.Rows = table->rows();
    }
    // An anchor in the first cell and a position at the end of the last cell give a selection
    // across cells covering the rectangle.
    QTextCursor selection = table->cellAt(range.FirstRow, range.FirstColumn).firstCursorPosition();
    selection.setPosition(table->cellAt(range.FirstRow + range.Rows - 1, range.FirstColumn + range.Columns - 1)
                              .lastCursorPosition()
                              .position(),
                          QTextCursor::KeepAnchor);
    cursor = selection;
    return true;
}

bool SelectCell(QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    const QTextTableCell cell = table->cellAt(cursor);
    QTextCursor selection = cell.firstCursorPosition();
    // A selection within one cell stays a plain text selection of that cell.
    selection.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    cursor = selection;
    return true;
}

// ---- fill and background ----

QColor FillColorAt(const QTextCursor &cursor)
{
    if (QTextTable *table = cursor.currentTable())
        return table->cellAt(cursor).format().background().color();
    return cursor.blockFormat().background().color();
}

void FillSelection(QTextCursor &cursor, const QColor &color)
{
    QTextTable *table = cursor.currentTable();
    if (!table) {
        SetParagraphBackground(cursor, color);
        return;
    }
    ChangeSelectedCells(cursor, table, [&color](QTextTableCell &cell) {
        QTextCharFormat format = cell.format();
        format.setBackground(color);
        cell.setFormat(format);
    });
}

QColor NoteBackground(const QTextDocument &document)
{
    const QBrush background = document.rootFrame()->frameFormat().background();
    // NoBrush gives an invalid colour, so no background differs from any colour.
    return background.style() == Qt::NoBrush ? QColor() : background.color();
}

void SetNoteBackground(QTextDocument &document, const QColor &color)
{
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    format.setBackground(color);
    document.rootFrame()->setFrameFormat(format);
}

QTextCursor ClearNote(QTextDocument &document)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    // Removing everything still leaves one empty paragraph, whose formats are then reset.
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    // Without this reset, typing would take on the formats of the removed text.
    cursor.setCharFormat(QTextCharFormat());
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    // The note's own background goes too, as part of the same undo step.
    root.clearBackground();
    document.rootFrame()->setFrameFormat(root);
    cursor.endEditBlock();
    return cursor;
}

// ---- objects ----

QTextCursor PictureAt(const QTextCursor &caret)
{
    QTextCursor picture = caret;
    picture.clearSelection();
    // At the start of a paragraph the caret's format is the next character's,
    // and the character before it is the paragraph break.
    if (!caret.atBlockStart() && caret.charFormat().isImageFormat()) {
        // Anchored at the caret and moved one character back, so the picture before the caret is
        // selected.
        picture.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        return picture;
    }
    picture.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    // Otherwise tries the character after the caret; a null cursor means neither side holds a
    // picture.
    return picture.charFormat().isImageFormat() ? picture : QTextCursor();
}

bool IsObjectAt(const QTextCursor &caret)
{
    // Any caret position inside a table, in any cell, counts as an object.
    if (caret.currentTable())
        return true;
    if (caret.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        return true;
    return !PictureAt(caret).isNull();
}

}  // namespace RichText
