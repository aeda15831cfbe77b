#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTextCursor;
class QTextDocument;
class QTextDocumentFragment;
class QTextTable;
class QTextFrame;

// How notes are kept in the database: the Qt rich-text HTML of the document,
// UTF-8. Imports store RTF and plain text as well, so loading recognises
// those too.
namespace RichText {

enum class Format { Empty, Html, Rtf, PlainText };

// What a stored value holds, judged by its beginning.
Format DetectFormat(const QByteArray &value);

QByteArray SaveDocument(const QTextDocument &document);
// Replaces the document's content; a value that cannot be read leaves the
// document holding what could be made of it, never an error.
void LoadDocument(QTextDocument &document, const QByteArray &value);

// As LoadDocument, for a document an editor shows. Qt lays a paragraph out
// as a whole, and where it finds no place to break a line its time grows with
// the square of the paragraph's length: a note of one long line would freeze
// the editor. Very long paragraphs are held as pieces of about a thousand
// characters, marked so that SaveDocument joins them again: the stored text
// stays as it was.
constexpr int LongParagraph = 16384;  // characters; longer ones are cut
void LoadDocumentShown(QTextDocument &document, const QByteArray &value);
// Inserts a fragment at the cursor as LoadDocumentShown loads a note, its
// very long paragraphs in pieces; false, inserting nothing, when it has none.
bool InsertFragmentShown(QTextCursor &cursor, const QTextDocumentFragment &fragment);
// A copy of a document so loaded with its pieces joined again, for whatever
// writes the note out; null when it holds no pieces.
std::unique_ptr<QTextDocument> JoinedPieces(const QTextDocument &document);

// A file opened as a note, judged by what it holds rather than by its name:
// RTF, HTML (or text in a file named as a web page) in the character set it
// declares, or text, UTF-8 when valid, else Windows-1252. Content that is not
// text, such as a picture, is refused: false, and the document is left as it
// was.
bool LoadFile(QTextDocument &document, const QByteArray &bytes, bool namedAsWebPage);

// The RTF reader fills the document from RTF text; without one installed,
// the built-in reader (Rtf::Read) does.
using RtfReader = std::function<void(QTextDocument &, const QByteArray &)>;
void SetRtfReader(RtfReader reader);  // empty: the built-in reader

// Every table of the document, or of the frame and in it, nested ones after
// the table holding them.
std::vector<QTextTable *> TablesOf(const QTextDocument &document);
std::vector<QTextTable *> TablesOf(QTextFrame *frame);

// The text of RTF without its control words, groups of fonts, colours,
// pictures and other destinations; paragraph marks become line breaks.
QString RtfPlainText(const QByteArray &rtf);

}  // namespace RichText
