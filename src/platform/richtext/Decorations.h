#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QTextBlockFormat;
class QTextDocument;

// What notes show that Qt's text engine neither keeps nor draws: borders
// around paragraphs, and on screen a light grid over tables without
// borders. A paragraph's border rides on its block format as properties of
// this program's own; the note editor draws it over the laid-out text.
namespace RichText {

struct ParagraphBorder {
    enum Side { Top = 1, Bottom = 2, Left = 4, Right = 8, Box = Top | Bottom | Left | Right };
    int Sides = 0;  // none: no border
    int Width = 1;  // pixels, 1 to MaxWidth
    QColor Color = QColor(0, 0, 0);

    static constexpr int MaxWidth = 4;
    bool operator==(const ParagraphBorder &) const = default;
};

ParagraphBorder BorderOf(const QTextBlockFormat &format);
// A border without sides clears the paragraph's border.
void SetBorder(QTextBlockFormat &format, const ParagraphBorder &border);
// How far a border stands out from its paragraph's text, in pixels.
qreal BorderReach(const ParagraphBorder &border);

// Which decorations a document may hold. Kept up as the document changes,
// it spares a note without any a walk through its layout on every paint.
// It errs only towards "may": a border or table removed still counts until
// the whole text is replaced.
struct DecorationsPresent {
    bool Borders = true;
    bool BorderlessTables = true;
};

// Takes in a change of the document's text or formats, as its
// contentsChange signal tells it: added characters from position from.
void FollowChange(DecorationsPresent &present, const QTextDocument &document, int from, int added);

// Draws the paragraph borders, and with tableGrid the grid of borderless
// tables, that meet clip; painter and clip are in document coordinates.
void PaintDecorations(QPainter &painter, const QTextDocument &document, const QRectF &clip, bool tableGrid,
                      const DecorationsPresent &present = {});

// Page page (from 0) of a document laid out in pages, with its paragraph
// borders, at the painter's origin.
void PaintPage(QPainter &painter, const QTextDocument &document, int page);

// The colour of the grid shown over tables without borders.
QColor TableGridColor();

}  // namespace RichText
