#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QTextDocument;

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

// The RTF reader fills the document from RTF text; without one installed,
// the built-in reader (Rtf::Read) does.
using RtfReader = std::function<void(QTextDocument &, const QByteArray &)>;
void SetRtfReader(RtfReader reader);  // empty: the built-in reader

// The text of RTF without its control words, groups of fonts, colours,
// pictures and other destinations; paragraph marks become line breaks.
QString RtfPlainText(const QByteArray &rtf);

}  // namespace RichText
