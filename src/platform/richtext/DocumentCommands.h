#pragma once

#include "platform/richtext/Decorations.h"

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>

class QByteArray;
class QImage;
class QTextDocument;
class QTextTable;

// The note editor's commands on its document. Each works through a text
// cursor, the editor's caret and selection, and the plain values the editor
// asked the user for; none needs a widget. Where the caret moves (into a new
// table, past an insertion), the cursor passed is left where typing goes on.
namespace RichText {

constexpr int MaxFontSize = 1638;  // points
constexpr qreal IndentStep = 24;   // points per indent step
constexpr int MaxIndentSteps = 200;

// ---- character formats ----
// Each gives the change to merge into the selection (or into the text typed
// next), judged from the format at the caret.

enum class CharStyle { Bold, Italic, Underline, Strikeout, AllCaps, Overline };
// Turns the style off where the caret has it, on where it has not.
QTextCharFormat StyleToggled(CharStyle style, const QTextCharFormat &caret);
// One whole point up or down from the caret's size rounded, within 1 to
// MaxFontSize.
QTextCharFormat GrownOnePoint(const QTextCharFormat &caret);
QTextCharFormat ShrunkOnePoint(const QTextCharFormat &caret);
// The caret's size times factor, rounded to whole points within 1 to
// MaxFontSize.
QTextCharFormat SizeScaled(const QTextCharFormat &caret, qreal factor);

// ---- paragraphs ----

// Moves the caret's paragraph format by steps of IndentStep, never left of
// the margin nor beyond MaxIndentSteps steps, onto the selected paragraphs.
void Indent(QTextCursor &cursor, int steps);
// Makes the selected paragraphs a list of style; when the caret's list has
// that style already, takes them out of it instead.
void ToggleList(QTextCursor &cursor, QTextListFormat::Style style);
// A list of style; ListStyleUndefined takes the selected paragraphs out of
// the caret's list.
void SetListStyle(QTextCursor &cursor, QTextListFormat::Style style);
// Proportional line height, in percent, of every selected paragraph.
void SetLineSpacing(QTextCursor &cursor, int percent);
void SetParagraphBackground(QTextCursor &cursor, const QColor &color);
// Borders every selected paragraph, each keeping the rest of its format, with
// room on the bordered sides.
void SetParagraphBorder(QTextCursor &cursor, const ParagraphBorder &border);
// A new paragraph at the caret that starts a page; RemovePageBreak lets the
// selected paragraphs flow again.
void InsertPageBreak(QTextCursor &cursor);
void RemovePageBreak(QTextCursor &cursor);

// ---- insertions ----

// Links the selection to target, or without one inserts target as a link;
// spaces in it are written %20. An empty target does nothing: false.
bool InsertHyperlink(QTextCursor &cursor, QString target);
// A table with a thin solid border; the cursor goes into its first cell.
QTextTable *InsertTable(QTextCursor &cursor, int rows, int columns);
// The picture goes into the note with its data, so the stored note keeps it;
// InsertPicture sets its shown size to its own. False, inserting nothing,
// when it cannot be encoded.
bool InsertPicture(QTextCursor &cursor, const QImage &image);
bool PastePicture(QTextCursor &cursor, const QImage &image);
// RTF text read and inserted at the cursor with its formats.
void InsertRtf(QTextCursor &cursor, const QByteArray &rtf);
// A character in the font family chosen for it, in the caret's other formats.
void InsertSymbol(QTextCursor &cursor, const QString &symbol, const QString &family);
// A horizontal line: an empty paragraph of its own between the text before
// the caret and the text after it.
void InsertHorizontalLine(QTextCursor &cursor);
// Every occurrence of find, as one step of undo.
void ReplaceAll(QTextDocument &document, const QString &find, const QString &replacement);

// ---- tables ----
// Each does nothing outside a table.

void InsertColumnLeft(QTextCursor &cursor);
void InsertColumnRight(QTextCursor &cursor);
void InsertRowAbove(QTextCursor &cursor);
void InsertRowBelow(QTextCursor &cursor);
// The cells a command works on: the selected ones, or the caret's cell.
struct CellRange {
    int FirstRow = 0, Rows = 1, FirstColumn = 0, Columns = 1;
};
CellRange SelectedCells(const QTextCursor &cursor, QTextTable *table);
// Merges the selected cells; a caret in one cell merges nothing.
void MergeCells(QTextCursor &cursor);
// Every merged cell of the selection goes back to single cells.
void SplitCells(QTextCursor &cursor);
// Deleting every row or every column takes the table away.
void DeleteRows(QTextCursor &cursor);
void DeleteColumns(QTextCursor &cursor);
void DeleteTable(QTextCursor &cursor);
// A solid border of one pixel on the sides named, the others as they were;
// none named takes every border away.
void SetCellBorders(QTextCursor &cursor, bool left, bool right, bool top, bool bottom);
void SetCellVAlign(QTextCursor &cursor, QTextCharFormat::VerticalAlignment alignment);
// Selects the caret's rows, columns or both (the whole table); false outside
// a table.
bool SelectCells(QTextCursor &cursor, bool wholeRows, bool wholeColumns);
// Selects the text of the caret's cell; false outside a table.
bool SelectCell(QTextCursor &cursor);

// ---- fill and background ----

// Fill colours the selected cells in a table and the selected paragraphs
// elsewhere; FillColorAt is the colour the caret's cell or paragraph has.
QColor FillColorAt(const QTextCursor &cursor);
void FillSelection(QTextCursor &cursor, const QColor &color);
// The note's own background; invalid when it has none.
QColor NoteBackground(const QTextDocument &document);
void SetNoteBackground(QTextDocument &document, const QColor &color);
// Empties the note into the default formats on a plain background, as one
// step of undo; the cursor where typing starts.
QTextCursor ClearNote(QTextDocument &document);

// ---- objects ----

// A table, a horizontal line or a picture at the caret: what has properties.
bool IsObjectAt(const QTextCursor &caret);
// The picture just before or after the caret, selected; null when neither
// side holds one.
QTextCursor PictureAt(const QTextCursor &caret);

}  // namespace RichText
