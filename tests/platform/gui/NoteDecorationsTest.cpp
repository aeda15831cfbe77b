// What the note editor draws itself: paragraph borders where the paragraph
// stands, and the grid of tables without borders while it is shown.
#include "platform/forms/DBControls.h"
#include "platform/richtext/Decorations.h"
#include "platform/richtext/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

namespace {

using Border = RichText::ParagraphBorder;

// How many pixels of the shown editor have exactly this colour.
int PixelsOf(TDBRichEdit &editor, const QColor &color)
{
    // Converting to RGB32 makes every scanline an array of QRgb, so the cast that follows is
    // valid. Masking with 0xFFFFFF then compares colour only, ignoring alpha.
    const QImage image = editor.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xFFFFFF) == (color.rgb() & 0xFFFFFF) ? 1 : 0;
    }
    return count;
}

// Whether this colour stands in the rectangle's row of pixels at y, between
// its left and right edges.
bool LineOf(const QImage &image, const QColor &color, int y, int left, int right)
{
    int count = 0;
    for (int x = left; x <= right; ++x)
        count += image.pixelColor(x, y) == color ? 1 : 0;
    // A row counts as a line once three quarters of its span matches, which leaves room for
    // antialiased ends or glyphs crossing it. For example, left 12 and right 388 need 376*3/4 =
    // 282 matching pixels out of 377.
    return count >= (right - left) * 3 / 4;
}

// The fixture owns one editor. SetUp gives it a 400 x 300 size and a fixed font, so block
// positions come out the same on every run.
class NoteDecorationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Editor.resize(400, 300);
        Editor.document()->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    }

    // The border goes on a new block inserted with that format, so it marks the new paragraph and
    // not the one the cursor stood in.
    void Bordered(QTextCursor &cursor, const QString &text, const Border &border)
    {
        QTextBlockFormat format;
        RichText::SetBorder(format, border);
        cursor.insertBlock(format);
        cursor.insertText(text);
    }

    TDBRichEdit Editor;
};

}  // namespace

TEST_F(NoteDecorationsTest, ParagraphBordersAreDrawnOnTheSidesTheyHave)
{
    const QColor red(220, 0, 0);
    QTextCursor cursor(Editor.document());
    cursor.insertText(QStringLiteral("plain paragraph above"));
    // The middle paragraph gets a red border on its top and bottom sides, 2 pixels wide.
    Bordered(cursor, QStringLiteral("a bordered paragraph"), {Border::Top | Border::Bottom, 2, red});
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("plain paragraph below"));
    const QImage image = Editor.viewport()->grab().toImage();
    // Block rectangles are in document coordinates; with nothing scrolled they match the viewport.
    const QRectF block =
        Editor.document()->documentLayout()->blockBoundingRect(Editor.document()->findBlockByNumber(1));
    // A line of red just above and just below the paragraph, along it; none
    // down its sides.
    bool above = false, below = false;
    // Searches the six rows up to the block's top edge. The 2-pixel inset at each end keeps
    // corners out of the row test.
    for (int y = int(block.top()) - 6; y <= int(block.top()); ++y)
        above = above || LineOf(image, red, y, int(block.left()) + 2, int(block.right()) - 2);
    for (int y = int(block.bottom()); y <= int(block.bottom()) + 6; ++y)
        below = below || LineOf(image, red, y, int(block.left()) + 2, int(block.right()) - 2);
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
    int side = 0;
    for (int y = int(block.top()) + 2; y < int(block.bottom()) - 2; ++y)
        side += image.pixelColor(int(block.left()) - 2, y) == red ? 1 : 0;
    EXPECT_EQ(side, 0);

    // A box draws all four; taking the border away draws none.
    QTextBlockFormat format = Editor.document()->findBlockByNumber(1).blockFormat();
    RichText::SetBorder(format, {Border::Box, 1, red});
    QTextCursor(Editor.document()->findBlockByNumber(1)).setBlockFormat(format);
    const int boxed = PixelsOf(Editor, red);
    // At width 1, the top and bottom lines alone give roughly twice the block width in red pixels.
    // More than that needs the sides to be drawn too.
    EXPECT_GT(boxed, 2 * int(block.width()));
    // An empty Border removes the border, so no red pixels may remain.
    RichText::SetBorder(format, {});
    QTextCursor(Editor.document()->findBlockByNumber(1)).setBlockFormat(format);
    EXPECT_EQ(PixelsOf(Editor, red), 0);
}

TEST_F(NoteDecorationsTest, BordersOfParagraphsScrolledIntoViewAreDrawnWhereTheyStand)
{
    const QColor blue(0, 0, 230);
    QTextCursor cursor(Editor.document());
    cursor.insertText(QStringLiteral("first"));
    for (int i = 0; i < 60; ++i) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("filler line %1").arg(i));
    }
    // Sixty-one paragraphs above push this one below the 300-pixel viewport, so nothing blue shows
    // before scrolling.
    Bordered(cursor, QStringLiteral("far down"), {Border::Box, 1, blue});
    EXPECT_EQ(PixelsOf(Editor, blue), 0);
    Editor.verticalScrollBar()->setValue(Editor.verticalScrollBar()->maximum());
    const QImage image = Editor.viewport()->grab().toImage();
    // Shifting by the scroll value turns the document rectangle into viewport coordinates, where
    // the grab was taken.
    const QRectF block = Editor.document()
                             ->documentLayout()
                             ->blockBoundingRect(Editor.document()->lastBlock())
                             .translated(0, -Editor.verticalScrollBar()->value());
    bool above = false;
    for (int y = int(block.top()) - 5; y <= int(block.top()); ++y)
        above = above || LineOf(image, blue, y, int(block.left()) + 2, int(block.right()) - 2);
    EXPECT_TRUE(above);
}

TEST_F(NoteDecorationsTest, TablesWithoutBordersShowTheGridOnlyWhileItIsShown)
{
    const QColor grid = RichText::TableGridColor();
    struct Case {
        const char *Name;
        qreal TableBorder;
        bool Shown;
        bool GridExpected;
    };
    // Each case pairs a table border width and the editor's grid setting with whether
    // grid-coloured lines should appear.
    const Case cases[] = {
        {"borderless, grid shown", 0, true, true},
        {"borderless, grid hidden", 0, false, false},
        {"bordered table draws its own", 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Clearing the document before each case leaves only that case's table to draw.
        Editor.document()->clear();
        QTextCursor cursor(Editor.document());
        cursor.insertText(QStringLiteral("above"));
        QTextTableFormat format;
        format.setBorder(c.TableBorder);
        format.setBorderBrush(QColor(0, 0, 0));
        format.setCellSpacing(0);
        format.setCellPadding(4);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QTextTable *table = cursor.insertTable(3, 3, format);
        table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("middle"));
        // The last row's first two cells are merged, so the grid also has to cope with a spanning
        // cell.
        table->mergeCells(2, 0, 1, 2);
        Editor.SetTableGridShown(c.Shown);
        const QImage image = Editor.viewport()->grab().toImage();
        // The grid runs between the rows: a grey line across the table
        // between the middle cell's text and the first row.
        const QRectF middle =
            Editor.document()->documentLayout()->blockBoundingRect(table->cellAt(1, 1).firstCursorPosition().block());
        bool line = false;
        // With no cell spacing and 4 pixels of padding, the line between rows falls within six
        // rows above the middle cell's text. Scanning from 10 to width minus 10 demands it run
        // across the table.
        for (int y = int(middle.top()) - 6; y <= int(middle.top()); ++y)
            line = line || LineOf(image, grid, y, 10, Editor.viewport()->width() - 10);
        EXPECT_EQ(line, c.GridExpected);
    }
}

// Only the tables on screen are looked at when painting; those scrolled into
// view, and tables inside their cells, still show their grid.
TEST_F(NoteDecorationsTest, GridsOfTablesScrolledIntoViewAndOfTablesInTheirCellsAreDrawn)
{
    const QColor grid = RichText::TableGridColor();
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(4);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextCursor cursor(Editor.document());
    cursor.insertText(QStringLiteral("first"));
    for (int i = 0; i < 40; ++i) {
        // Forty one-row borderless tables, each followed by text, push the nested table below the
        // first screen.
        cursor.insertTable(1, 2, format);
        // insertTable leaves the cursor inside the new table's first cell, so moving to End places
        // the filler text after the table.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("filler %1").arg(i));
    }
    QTextTable *outer = cursor.insertTable(2, 2, format);
    QTextCursor inCell = outer->cellAt(1, 0).firstCursorPosition();
    QTextTableFormat innerFormat = format;
    innerFormat.setWidth(QTextLength(QTextLength::PercentageLength, 50));
    // The inner table is half as wide as the outer cell it stands in.
    QTextTable *inner = inCell.insertTable(2, 1, innerFormat);
    inner->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("inner"));
    Editor.SetTableGridShown(true);
    Editor.viewport()->grab();  // lays the editor out: its scroll bar learns the document's height
    Editor.verticalScrollBar()->setValue(Editor.verticalScrollBar()->maximum());
    const QImage image = Editor.viewport()->grab().toImage();
    // The scroll offset shifts each document rectangle into the viewport image's coordinates.
    const int scrolled = Editor.verticalScrollBar()->value();
    const auto gridAbove = [&](const QTextTable *table, int row, int left, int right) {
        const QRectF text = Editor.document()
                                ->documentLayout()
                                ->blockBoundingRect(table->cellAt(row, 0).firstCursorPosition().block())
                                .translated(0, -scrolled);
        bool line = false;
        for (int y = int(text.top()) - 6; y <= int(text.top()); ++y)
            line = line || LineOf(image, grid, y, left, right);
        return line;
    };
    const int width = Editor.viewport()->width();
    EXPECT_TRUE(gridAbove(outer, 1, 10, width - 10));
    // The inner table's rows are split by a line half as wide as the page.
    EXPECT_TRUE(gridAbove(inner, 1, 14, width / 4));
}

TEST_F(NoteDecorationsTest, BordersOfParagraphsInTableCellsAreDrawn)
{
    const QColor green(0, 150, 0);
    QTextCursor cursor(Editor.document());
    cursor.insertText(QStringLiteral("above"));
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellPadding(6);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextTable *table = cursor.insertTable(2, 2, format);
    // A tall first cell, and the bordered paragraph in the cell beside it.
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("one\ntwo\nthree\nfour"));
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    QTextBlockFormat bordered;
    RichText::SetBorder(bordered, {Border::Box, 1, green});
    cell.setBlockFormat(bordered);
    cell.insertText(QStringLiteral("boxed"));
    // With the grid hidden, the only lines drawn in the cell are the paragraph's own border.
    Editor.SetTableGridShown(false);
    const QImage image = Editor.viewport()->grab().toImage();
    const QRectF block = Editor.document()->documentLayout()->blockBoundingRect(cell.block());
    bool above = false;
    for (int y = int(block.top()) - 5; y <= int(block.top()); ++y)
        above = above || LineOf(image, green, y, int(block.left()) + 2, int(block.right()) - 2);
    EXPECT_TRUE(above);
}

TEST(NotePagesTest, PrintedPagesCarryTheParagraphBordersOfTheirOwnParagraphs)
{
    const QColor red(220, 0, 0);
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    // Each page is 300 x 200. Twenty-one plain lines ahead of the boxed paragraph are expected to
    // push it past the first page.
    document.setPageSize(QSizeF(300, 200));
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("first"));
    for (int i = 0; i < 20; ++i) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("line %1").arg(i));
    }
    QTextBlockFormat bordered;
    RichText::SetBorder(bordered, {Border::Box, 2, red});
    cursor.insertBlock(bordered);
    cursor.insertText(QStringLiteral("boxed"));
    ASSERT_GE(document.pageCount(), 2);
    const QRectF block = document.documentLayout()->blockBoundingRect(document.lastBlock());
    // Pages stack 200 units tall in document coordinates, so a block whose top is at 450 falls on
    // page 2.
    const int page = int(block.top() / 200);
    ASSERT_GT(page, 0);
    const auto redPixels = [&](int index) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // PaintPage draws only the given page onto the white image; the lambda then counts its red
        // pixels.
        RichText::PaintPage(painter, document, index);
        painter.end();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == red ? 1 : 0;
        return count;
    };
    // Only the boxed paragraph's page shows red, and it shows more red than the top and bottom
    // lines alone would give. The first page shows none.
    EXPECT_GT(redPixels(page), 2 * int(block.width()));
    EXPECT_EQ(redPixels(0), 0);
}

TEST_F(NoteDecorationsTest, CopyAndPasteKeepParagraphBorders)
{
    const Border border{Border::Left | Border::Bottom, 3, QColor(0, 0, 200)};
    QTextCursor cursor(Editor.document());
    cursor.insertText(QStringLiteral("plain"));
    Bordered(cursor, QStringLiteral("bordered"), border);
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("end"));
    // Whole paragraphs, their ends included, as a word processor copies
    // paragraph formats.
    QTextCursor selection(Editor.document()->findBlockByNumber(0));
    // Keeping the anchor while moving two blocks on selects "plain" and "bordered" together with
    // their paragraph ends.
    selection.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
    Editor.setTextCursor(selection);
    Editor.copy();
    QTextCursor end(Editor.document());
    end.movePosition(QTextCursor::End);
    // Pasting goes into a new empty block, so the pasted paragraphs become blocks 3 and 4 and an
    // empty block follows. The trailing newline in the expected text comes from that empty block.
    end.insertBlock(QTextBlockFormat());
    Editor.setTextCursor(end);
    Editor.paste();
    ASSERT_EQ(Editor.toPlainText(), QStringLiteral("plain\nbordered\nend\nplain\nbordered\n"));
    // The pasted plain paragraph keeps no border, while the pasted second paragraph keeps exactly
    // the copied one.
    EXPECT_EQ(RichText::BorderOf(Editor.document()->findBlockByNumber(3).blockFormat()), Border());
    EXPECT_EQ(RichText::BorderOf(Editor.document()->findBlockByNumber(4).blockFormat()), border);
}

// The editor keeps track of which decorations the note holds so as to skip
// looking for them; borders and borderless tables that come after the note
// is shown, by editing, undo or loading another note, are drawn all the same.
TEST_F(NoteDecorationsTest, DecorationsThatComeAfterTheNoteIsShownAreDrawn)
{
    const QColor red(220, 0, 0);
    const QColor grid = RichText::TableGridColor();
    QTextCursor cursor(Editor.document());
    cursor.insertText(QStringLiteral("a paragraph that gets a border"));
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderBrush(QColor(0, 0, 0));
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The table starts with a border of 1, so the grid must not appear even though it is switched
    // on.
    QTextTable *table = cursor.insertTable(3, 2, format);
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("cell"));
    Editor.SetTableGridShown(true);
    EXPECT_EQ(PixelsOf(Editor, red), 0);
    EXPECT_EQ(PixelsOf(Editor, grid), 0);

    QTextBlockFormat bordered;
    RichText::SetBorder(bordered, {Border::Box, 2, red});
    // A cursor at the document's start merges the border into the first paragraph only.
    QTextCursor(Editor.document()).mergeBlockFormat(bordered);
    EXPECT_GT(PixelsOf(Editor, red), 0) << "a border given to a paragraph";

    format.setBorder(0);
    // Setting the border to 0 turns the existing table borderless, so its grid must now be drawn.
    table->setFormat(format);
    EXPECT_GT(PixelsOf(Editor, grid), 0) << "a table whose border was taken away";

    // The first undo restores the table's border, hiding the grid. The second removes the
    // paragraph border, and redo gives that border back.
    Editor.document()->undo();
    EXPECT_EQ(PixelsOf(Editor, grid), 0);
    Editor.document()->undo();
    EXPECT_EQ(PixelsOf(Editor, red), 0);
    Editor.document()->redo();
    EXPECT_GT(PixelsOf(Editor, red), 0) << "a border given back by redo";

    // Another note replaces the whole text: first one without decorations,
    // then one with a border.
    QTextDocument plain;
    plain.setPlainText(QStringLiteral("plain note"));
    // Saving another document and loading it replaces the editor's whole text. The border-free
    // note leaves nothing red to draw.
    RichText::LoadDocument(*Editor.document(), RichText::SaveDocument(plain));
    EXPECT_EQ(PixelsOf(Editor, red), 0);
    QTextDocument boxed;
    QTextCursor(&boxed).insertText(QStringLiteral("boxed note"));
    QTextCursor(&boxed).mergeBlockFormat(bordered);
    RichText::LoadDocument(*Editor.document(), RichText::SaveDocument(boxed));
    EXPECT_GT(PixelsOf(Editor, red), 0) << "a border in a note loaded later";
}
