#include "platform/richtext/Decorations.h"

#include "platform/richtext/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <limits>
#include <vector>

namespace RichText {
namespace {

constexpr int BorderSidesProperty = QTextFormat::UserProperty + 0x5201;
constexpr int BorderWidthProperty = BorderSidesProperty + 1;
constexpr int BorderColorProperty = BorderSidesProperty + 2;
constexpr qreal BorderGap = 2;     // between the text and its border
constexpr qreal Reach = 8;         // how far a border may stand outside its paragraph
constexpr qreal ScreenDpi = 96.0;  // what lengths in pixels are measured at
constexpr int TableGridGray = 192;

// The area a paragraph's lines take, without its margins' space around.
QRectF TextArea(const QTextDocument &document, const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return {};
    // The block's rectangle starts where its margins start; its lines
    // stand inside them, the first moved by the first-line indent.
    const QRectF area = document.documentLayout()->blockBoundingRect(block);
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const qreal textIndent = block.blockFormat().textIndent();
    const qreal left = std::min(first.x(), first.x() - textIndent);
    qreal right = first.x() + first.width();
    // Without wrapping a line is as wide as it likes: the border ends at
    // the page's edge.
    const qreal pageRight = document.documentLayout()->documentSize().width() - document.documentMargin() - area.left();
    right = std::min(right, std::max(pageRight, left + first.naturalTextWidth()));
    return QRectF(area.left() + left, area.top() + first.y(), right - left, last.y() + last.height() - first.y());
}

// Lengths are in screen pixels; a document laid out for a printer is in its
// dots, as Qt's own margins and borders are then.
qreal DeviceScale(const QTextDocument &document)
{
    const QPaintDevice *device = document.documentLayout()->paintDevice();
    return device ? device->logicalDpiY() / ScreenDpi : 1.0;
}

void PaintBorder(QPainter &painter, const QRectF &text, const ParagraphBorder &border, qreal scale)
{
    const qreal width = border.Width * scale;
    const qreal out = BorderGap * scale + width / 2;
    const QRectF edge = text.adjusted(-out, -out, out, out);
    painter.setPen(QPen(border.Color, width, Qt::SolidLine, Qt::SquareCap));
    if (border.Sides & ParagraphBorder::Top)
        painter.drawLine(edge.topLeft(), edge.topRight());
    if (border.Sides & ParagraphBorder::Bottom)
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
    if (border.Sides & ParagraphBorder::Left)
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
    if (border.Sides & ParagraphBorder::Right)
        painter.drawLine(edge.topRight(), edge.bottomRight());
}

// Whether nothing after this paragraph, which starts below the area, can
// stand in it: true outside tables, and in a table at the start of a row
// whose first cell's text sits at its top (later cells of the row start no
// higher, and later rows lower).
bool EndsTheArea(const QTextDocument &document, const QTextBlock &block)
{
    auto *table = qobject_cast<QTextTable *>(document.frameAt(block.position()));
    if (!table)
        return document.frameAt(block.position()) == document.rootFrame();
    if (table->parentFrame() != document.rootFrame())
        return false;  // the outer row's later cells may still rise above it
    const QTextTableCell cell = table->cellAt(block.position());
    const QTextCharFormat::VerticalAlignment alignment = cell.format().verticalAlignment();
    return cell.column() == 0 && block == cell.firstCursorPosition().block() &&
           (alignment == QTextCharFormat::AlignNormal || alignment == QTextCharFormat::AlignTop);
}

// Only the paragraphs on screen are looked at: from the one at the top of
// the area, back over the cells to its left in the same table row, down to
// the first paragraph below the area that nothing after can rise above.
void PaintParagraphBorders(QPainter &painter, const QTextDocument &document, const QRectF &clip)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const qreal scale = DeviceScale(document);
    const QRectF area = clip.adjusted(-Reach * scale, -Reach * scale, Reach * scale, Reach * scale);
    const int hit = layout->hitTest(QPointF(area.left(), area.top()), Qt::FuzzyHit);
    QTextBlock block = hit < 0 ? document.begin() : document.findBlock(hit);
    while (block.previous().isValid() && layout->blockBoundingRect(block.previous()).bottom() >= area.top())
        block = block.previous();
    for (; block.isValid(); block = block.next()) {
        const QRectF bounds = layout->blockBoundingRect(block);
        if (bounds.top() > area.bottom() && EndsTheArea(document, block))
            break;
        const ParagraphBorder border = BorderOf(block.blockFormat());
        if (border.Sides == 0 || !bounds.intersects(area))
            continue;
        const QRectF text = TextArea(document, block);
        if (!text.isNull())
            PaintBorder(painter, text, border, scale);
    }
}

struct CellBox {
    qreal Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// A cell's edges, where a border would stand: around its paragraphs, their
// margins and the cell's padding.
CellBox BoxOf(const QTextDocument &document, const QTextTable &table, const QTextTableCell &cell)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    const qreal padding = table.format().cellPadding();
    const auto pad = [&format, padding](QTextFormat::Property side) {
        return format.hasProperty(side) ? format.doubleProperty(side) : padding;
    };
    const QTextBlock first = cell.firstCursorPosition().block();
    const QTextBlock last = cell.lastCursorPosition().block();
    const QRectF top = layout->blockBoundingRect(first);
    const QRectF bottom = layout->blockBoundingRect(last);
    CellBox box;
    box.Left = top.left() - pad(QTextFormat::TableCellLeftPadding);
    box.Right = top.left() + first.blockFormat().rightMargin() + pad(QTextFormat::TableCellRightPadding);
    if (const QTextLayout *lines = first.layout(); lines && lines->lineCount() > 0) {
        const QTextLine line = lines->lineAt(lines->lineCount() - 1);
        box.Right += line.x() + line.width();
    }
    box.Top = top.top() - pad(QTextFormat::TableCellTopPadding);
    box.Bottom = bottom.bottom() + pad(QTextFormat::TableCellBottomPadding);
    return box;
}

// Rows are found by the top of their first cell, which grows with the row.
int FirstRowFrom(const QTextDocument &document, const QTextTable &table, qreal top)
{
    int low = 0, high = table.rows() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        const QTextTableCell cell = table.cellAt(middle, 0);
        if (document.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).top() <= top)
            low = middle;
        else
            high = middle - 1;
    }
    return std::max(0, low - 1);
}

void PaintGridOf(QPainter &painter, const QTextDocument &document, const QTextTable &table, const QRectF &clip)
{
    // A row's edges are those of its tallest cell, which fills it; cells
    // spanning rows only take part in the rows they end.
    const int columns = table.columns();
    std::vector<CellBox> boxes;
    const int firstRow = FirstRowFrom(document, table, clip.top());
    for (int row = firstRow; row < table.rows(); ++row) {
        qreal rowTop = std::numeric_limits<qreal>::max();
        qreal rowBottom = std::numeric_limits<qreal>::lowest();
        boxes.clear();
        for (int column = 0; column < columns; ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            const CellBox box = BoxOf(document, table, cell);
            if (cell.row() == row)
                rowTop = std::min(rowTop, box.Top);
            if (cell.row() + cell.rowSpan() - 1 == row)
                rowBottom = std::max(rowBottom, box.Bottom);
            if (cell.column() == column && cell.row() + cell.rowSpan() - 1 == row)
                boxes.push_back(box);
            column += cell.columnSpan() - 1;
        }
        if (rowTop > clip.bottom())
            break;
        for (const CellBox &box : boxes) {
            // A cell spanning rows began above: its own top holds.
            const qreal top = std::min(box.Top, rowTop);
            painter.drawRect(QRectF(box.Left, top, box.Right - box.Left, rowBottom - top));
        }
    }
}

// The tables the area shows, with every table nested in them: a key typed
// into a note with thousands of tables paints only what is on screen.
std::vector<QTextTable *> TablesShown(const QTextDocument &document, const QRectF &area)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const int from = layout->hitTest(area.topLeft(), Qt::FuzzyHit);
    const int to = layout->hitTest(area.bottomRight(), Qt::FuzzyHit);
    // The outermost frames are in the order of the text.
    const QList<QTextFrame *> outer = document.rootFrame()->childFrames();
    auto frame = std::lower_bound(outer.begin(), outer.end(), from,
                                  [](const QTextFrame *f, int position) { return f->lastPosition() < position; });
    std::vector<QTextTable *> tables;
    for (; frame != outer.end() && (to < 0 || (*frame)->firstPosition() <= to); ++frame) {
        const std::vector<QTextTable *> inside = TablesOf(*frame);
        tables.insert(tables.end(), inside.begin(), inside.end());
    }
    return tables;
}

void PaintTableGrids(QPainter &painter, const QTextDocument &document, const QRectF &clip)
{
    painter.setPen(QPen(TableGridColor(), 0));
    painter.setBrush(Qt::NoBrush);
    for (const QTextTable *table : TablesShown(document, clip)) {
        if (table->format().border() <= 0)
            PaintGridOf(painter, document, *table, clip);
    }
}

}  // namespace

ParagraphBorder BorderOf(const QTextBlockFormat &format)
{
    ParagraphBorder border;
    border.Sides = format.intProperty(BorderSidesProperty) & ParagraphBorder::Box;
    if (border.Sides == 0)
        return {};
    border.Width = std::clamp(format.intProperty(BorderWidthProperty), 1, ParagraphBorder::MaxWidth);
    if (format.hasProperty(BorderColorProperty))
        border.Color = format.colorProperty(BorderColorProperty);
    return border;
}

void SetBorder(QTextBlockFormat &format, const ParagraphBorder &border)
{
    if ((border.Sides & ParagraphBorder::Box) == 0) {
        for (const int property : {BorderSidesProperty, BorderWidthProperty, BorderColorProperty})
            format.clearProperty(property);
        return;
    }
    format.setProperty(BorderSidesProperty, border.Sides & ParagraphBorder::Box);
    format.setProperty(BorderWidthProperty, std::clamp(border.Width, 1, ParagraphBorder::MaxWidth));
    format.setProperty(BorderColorProperty, QColor(border.Color.rgb()));
}

qreal BorderReach(const ParagraphBorder &border)
{
    return BorderGap + border.Width;
}

void FollowChange(DecorationsPresent &present, const QTextDocument &document, int from, int added)
{
    const int to = from + std::max(added, 0);
    // A change over the whole text leaves nothing of what was there.
    if (from == 0 && to >= document.characterCount() - 1)
        present = {false, false};
    const QTextBlock first = document.findBlock(from);
    QTextBlock last = document.findBlock(to);
    if (!last.isValid())
        last = document.lastBlock();
    for (QTextBlock block = first; block.isValid() && !present.Borders; block = block.next()) {
        present.Borders = BorderOf(block.blockFormat()).Sides != 0;
        if (block == last)
            break;
    }
    if (present.BorderlessTables)
        return;
    const auto borderless = [](const QTextTable *table) { return table && table->format().border() <= 0; };
    if (first == last) {
        // Within one paragraph: only the tables around it can have changed.
        for (QTextFrame *frame = document.frameAt(from); frame && !present.BorderlessTables;
             frame = frame->parentFrame())
            present.BorderlessTables = borderless(qobject_cast<QTextTable *>(frame));
        return;
    }
    for (const QTextTable *table : TablesOf(document)) {
        if (table->firstPosition() <= to && table->lastPosition() >= from && borderless(table)) {
            present.BorderlessTables = true;
            return;
        }
    }
}

void PaintDecorations(QPainter &painter, const QTextDocument &document, const QRectF &clip, bool tableGrid,
                      const DecorationsPresent &present)
{
    const bool grid = tableGrid && present.BorderlessTables;
    if (!grid && !present.Borders)
        return;
    painter.save();
    if (grid)
        PaintTableGrids(painter, document, clip);
    if (present.Borders)
        PaintParagraphBorders(painter, document, clip);
    painter.restore();
}

void PaintPage(QPainter &painter, const QTextDocument &document, int page)
{
    const QSizeF size = document.pageSize();
    const QRectF view(0, page * size.height(), size.width(), size.height());
    painter.save();
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    // Black on paper, whatever the desktop's text colour.
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    PaintDecorations(painter, document, view, false);
    painter.restore();
}

QColor TableGridColor()
{
    return QColor(TableGridGray, TableGridGray, TableGridGray);
}

}  // namespace RichText
